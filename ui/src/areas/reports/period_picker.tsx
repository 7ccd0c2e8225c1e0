import type { ComponentChildren } from 'preact';
import { useState } from 'preact/hooks';
import { showDate } from '../../common/dates';
import { FieldGrid, Form, type Field, type Values } from '../../common/form';
import { presets, readPeriod, type Period } from './periods';

const fields: Field[] = [
    { key: 'from', label: 'Od', kind: 'date', required: true },
    { key: 'to', label: 'Do', kind: 'date', required: true },
];

/// Two dates or a preset, checked before anything is asked of the program; `Show` runs the report.
export function PeriodPicker(props: {
    id: string; initial: Period; busy: boolean; maxDays?: number; onShow: (period: Period) => void; children?: ComponentChildren;
}) {
    const [values, setValues] = useState<Values>({ from: showDate(props.initial.from), to: showDate(props.initial.to) });
    const [error, setError] = useState('');
    const show = (typed: Values) => {
        const read = readPeriod(String(typed.from ?? ''), String(typed.to ?? ''), props.maxDays);
        if ('error' in read) return setError(read.error);
        setError('');
        props.onShow(read.period);
    };
    return (
        <Form id={props.id} class="period" onSave={() => show(values)}>
            <div class="period-fields">
                <FieldGrid fields={fields} values={values} onChange={(key, value) => setValues((now) => ({ ...now, [key]: value }))} columns={2} />
                {props.children}
                <button type="submit" disabled={props.busy}>Zobrazit</button>
            </div>
            <div class="presets" role="group" aria-label="Období">
                {presets().map(([label, period]) => (
                    <button type="button" class="quiet" onClick={() => {
                        const next = { from: showDate(period.from), to: showDate(period.to) };
                        setValues(next);
                        show(next);
                    }}>{label}</button>
                ))}
            </div>
            {error && <p class="error" role="alert">{error}</p>}
        </Form>
    );
}
