import { useRef, useState } from 'preact/hooks';
import type { JSX } from 'preact';
import { errorText } from './bridge';

/// One input of a form: its key in the record, its Czech label and how it is typed.
export interface Field {
    key: string;
    label: string;
    kind?: 'text' | 'password' | 'date' | 'area' | 'select' | 'check';
    options?: [string, string][];
    required?: boolean;
    wide?: boolean;
}

export type Values = Record<string, unknown>;

let nextFieldId = 1;

/// Draws the fields of a table over the values, with a label for every input.
export function FieldGrid(props: { fields: Field[]; values: Values; onChange: (key: string, value: unknown) => void }) {
    const prefix = useRef(`f${nextFieldId++}-`).current;
    return (
        <div class="grid">
            {props.fields.map((field) => {
                const id = prefix + field.key;
                const value = props.values[field.key];
                const text = value === null || value === undefined ? '' : String(value);
                const set = (event: JSX.TargetedEvent<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>) =>
                    props.onChange(field.key, event.currentTarget.value);
                let input: JSX.Element;
                if (field.kind === 'area') input = <textarea id={id} name={field.key} value={text} onInput={set} rows={4} />;
                else if (field.kind === 'select')
                    input = (
                        <select id={id} name={field.key} value={text} onChange={set}>
                            {(field.options ?? []).map(([code, label]) => <option value={code}>{label}</option>)}
                        </select>
                    );
                else if (field.kind === 'check')
                    input = (
                        <input id={id} name={field.key} type="checkbox" checked={Boolean(value)}
                            onChange={(event) => props.onChange(field.key, event.currentTarget.checked)} />
                    );
                else
                    input = (
                        <input id={id} name={field.key} type={field.kind ?? 'text'} value={text} onInput={set}
                            required={field.required} autocomplete="off" />
                    );
                return (
                    <div class={field.wide || field.kind === 'area' ? 'cell wide' : 'cell'}>
                        <label for={id}>{field.label}{field.required ? ' *' : ''}</label>
                        {input}
                    </div>
                );
            })}
        </div>
    );
}

/// Runs a save once however often it is asked while it runs, and keeps its error text for the form.
export function useSave() {
    const [busy, setBusy] = useState(false);
    const [error, setError] = useState('');
    const running = useRef(false);
    async function run<T>(action: () => Promise<T>): Promise<T | undefined> {
        if (running.current) return undefined;
        running.current = true;
        setBusy(true);
        setError('');
        try {
            return await action();
        } catch (failure) {
            setError(errorText(failure));
            return undefined;
        } finally {
            running.current = false;
            setBusy(false);
        }
    }
    return { busy, error, setError, run };
}

export function ErrorLine(props: { text: string }) {
    return props.text ? <p class="error" role="alert">{props.text}</p> : null;
}

