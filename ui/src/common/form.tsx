import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ComponentChildren, JSX } from 'preact';
import { errorText } from './bridge';
import { parseDate, parseTime, showDate, type Parsed } from './dates';
import { bringAboveStickyBars, bringIntoView, padAboveSaveBars, uncoverAboveBar, wholeInView } from './focus_in_view';
import { isNumberColumn, lengthRefusal, numberRefusal, textRefusal, type Column } from './limits';
import { parseDecimal, parseWhole, showDecimal } from './numbers';
import { withDetail } from './outside_causes';
import { useUnsaved } from './unsaved';
import { useInView } from './focus_in_view';
import { isChangedElsewhere, isDeletedElsewhere, listsStale } from './fresh_row';
import { goneRefusal, inGoneRecord, isGone, pressedWithin, recordGone, useRecordGone } from './gone';
import { useLater } from './later';
import { ask } from './question';

/// One input of a form: its key in the record, its Czech label, how it is typed and checked.
export interface Field {
    key: string;
    label: string;
    /// date: typed d.m.yyyy, sent ISO; decimal: typed with a comma, sent as a text with a point; whole: an integer.
    kind?: 'text' | 'password' | 'date' | 'time' | 'decimal' | 'whole' | 'area' | 'select' | 'check';
    options?: [string, string][];
    required?: boolean;
    wide?: boolean;
    readOnly?: boolean;
    /// The column the value is saved into: its length, range and places are the field's limits. Null for a value
    /// that no column keeps as typed (a search, a path, a password, a value the program works out from it).
    column?: Column | null;
    /// A limit of its own, narrower than the column's (a file's or a paper's width), or where no column keeps the value.
    maxLength?: number;
    /// Only above zero (decimal and whole).
    positive?: boolean;
    min?: number;
    max?: number;
    placeholder?: string;
    /// A further check of the typed text; its answer is the field's error.
    check?: (text: string, values: Values) => string | null;
    /// Shown under the field: what an empty value means, a format.
    hint?: string;
}

export type Values = Record<string, unknown>;

/// A date field's check that it does not come before another date field of the form, named in the refusal.
export const notBefore = (otherKey: string, otherLabel: string) => (text: string, values: Values) => {
    const mine = parseDate(text);
    const other = parseDate(String(values[otherKey] ?? ''));
    return mine.ok && other.ok && mine.value < other.value ? `Datum nesmí být dřívější než ${otherLabel}.` : null;
};
export type Errors = Record<string, string>;

const asText = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/// Stored values as the fields show them: dates dd.mm.yyyy, decimals with a comma.
export function shownValues(fields: Field[], row: object): Values {
    const stored = row as Values;
    const shown: Values = { ...stored };
    for (const field of fields) {
        const value = stored[field.key];
        if (field.kind === 'date') shown[field.key] = showDate(asText(value));
        else if (field.kind === 'decimal') shown[field.key] = showDecimal(value as string);
    }
    return shown;
}

/// Checks every field and gives the values as the program takes them, or the errors by key.
export function readFields(fields: Field[], values: Values): { values: Values; errors: Errors } {
    const out: Values = { ...values };
    const errors: Errors = {};
    for (const field of fields) {
        if (field.readOnly || field.kind === 'check' || field.kind === 'select') continue;
        const text = asText(values[field.key]).trim();
        if (!text) {
            if (field.required) errors[field.key] = `Vyplňte pole „${field.label}“.`;
            else if (field.kind === 'date' || field.kind === 'time' || field.kind === 'decimal' || field.kind === 'whole') out[field.key] = '';
            continue;
        }
        let parsed: Parsed = { ok: true, value: field.kind === 'area' || field.kind === 'password' ? asText(values[field.key]) : text };
        if (field.kind === 'date') parsed = parseDate(text);
        else if (field.kind === 'time') parsed = parseTime(text);
        else if (field.kind === 'decimal') parsed = parseDecimal(text, { positive: field.positive });
        else if (field.kind === 'whole') parsed = parseWhole(text, { min: field.positive ? 1 : field.min, max: field.max });
        if (!parsed.ok) {
            errors[field.key] = parsed.error;
            continue;
        }
        // A number as typed: a whole number's parsed value is rounded beyond 2^53.
        const checked = field.kind === 'whole' ? text : parsed.value;
        const beyond = (field.maxLength ? lengthRefusal(checked, field.maxLength) : null)
            ?? (field.column ? isNumberColumn(field.column) ? numberRefusal(checked, field.column) : textRefusal(checked, field.column) : null);
        if (beyond) {
            errors[field.key] = beyond;
            continue;
        }
        const further = field.check?.(text, values);
        if (further) errors[field.key] = further;
        else out[field.key] = field.kind === 'whole' ? Number(parsed.value) : parsed.value;
    }
    return { values: out, errors };
}

/// A form's typed values over its stored record, with its errors and whether anything changed.
export function useFormState(fields: Field[], stored: object) {
    const [values, setValues] = useState<Values>(() => shownValues(fields, stored));
    // The values as they are now, ahead of the next drawing, and the fields that the person typed into since the form
    // was last given a record: a reply to work begun in an earlier drawing (a save, a send) compares with both.
    const live = useRef(values);
    const typed = useRef(new Set<string>());
    const show = (next: Values) => {
        live.current = next;
        setValues(next);
    };
    const [errors, setErrors] = useState<Errors>({});
    const [dirty, setDirty] = useState(false);
    // Typing kept after a save asks before it is left, like any other: a form that closes once saved stays open over it,
    // given the record as stored (its panel's `done`).
    const release = useUnsaved(dirty);
    // A form with nothing unsaved shows the record as stored now: after a save the next one starts from what was
    // stored, another station's change included. Taken in the drawing that brought the record, before any key can
    // reach a field: taken after the next frame, it would wipe what the person typed meanwhile.
    const shown = shownValues(fields, stored);
    const storedKey = JSON.stringify(shown);
    const applied = useRef(storedKey);
    // The fields typed while a save ran, once it stored the rest: the form stays unsaved over them alone, and takes every
    // other field from each record it is given, its save's answer and the lists read again after it.
    const kept = useRef<Set<string> | null>(null);
    useLayoutEffect(() => {
        if (applied.current === storedKey || (dirty && !kept.current)) return;
        applied.current = storedKey;
        const out = { ...shown };
        for (const key of kept.current ?? []) out[key] = live.current[key];
        typed.current = new Set(kept.current);
        show(out);
        // The marks of a refusal stay at the fields typed, which still hold what was refused.
        const still = kept.current;
        setErrors((now) => (still ? Object.fromEntries(Object.entries(now).filter(([key]) => still.has(key))) : {}));
    }, [storedKey, dirty]);
    // What the person typed since the drawing that began the work whose answer came: the form's values in that
    // drawing are this closure's.
    const typedSince = () => new Set([...typed.current].filter((key) => asText(live.current[key]) !== asText(values[key])));
    // Done with what the work stored: unsaved only over what was typed since it began, and let go at once where nothing
    // was, so that the panel closes.
    const settle = (since: Set<string>) => {
        typed.current = since;
        kept.current = since.size ? since : null;
        setDirty(since.size > 0);
        if (!since.size) release();
    };
    return {
        values,
        errors,
        dirty,
        /// Whether the form takes a record that it is given: clean, or unsaved only over what was typed while its save
        /// ran. What its next save compares with follows the record exactly then.
        follows: !dirty || kept.current !== null,
        set(key: string, value: unknown) {
            typed.current.add(key);
            kept.current?.add(key);
            show({ ...live.current, [key]: value });
            setErrors(({ [key]: _, ...rest }) => rest);
            setDirty(true);
        },
        /// Values that the screen fills in itself; a date is written as the page writes dates, whatever its form.
        setMany(changes: Values) {
            const dates = fields.filter((field) => field.kind === 'date' && field.key in changes);
            for (const key of Object.keys(changes)) {
                typed.current.add(key);
                kept.current?.add(key);
            }
            show({ ...live.current, ...changes, ...Object.fromEntries(dates.map((field) => [field.key, showDate(asText(changes[field.key]))])) });
            setDirty(true);
        },
        /// The values as the program takes them, or null with every error shown; the typed values stay.
        read(): Values | null {
            const result = readFields(fields, values);
            setErrors(result.errors);
            return Object.keys(result.errors).length ? null : result.values;
        },
        showErrors: setErrors,
        /// After a refusal over another workstation's change: the fields that the person did not type take what each
        /// record given next holds, the lists beside read again, so that the form shows what saving again keeps.
        followStored() {
            kept.current = new Set(typed.current);
        },
        /// The work begun in this drawing stored what the form showed then; the record that it stored comes as the form
        /// is given it. What the person typed since that drawing, while the work ran, stays as typed and unsaved.
        saved() {
            settle(typedSince());
        },
        /// Shows the record that the work begun in this drawing stored or got, but what the person typed since.
        reset(next: object) {
            applied.current = storedKey;
            const since = typedSince();
            const out = shownValues(fields, next);
            for (const key of since) out[key] = live.current[key];
            show(out);
            setErrors({});
            settle(since);
        },
    };
}

let nextFieldId = 1;

/// Draws the fields of a table over the values, with a label for every input and its error beside it.
export function FieldGrid(props: {
    fields: Field[]; values: Values; errors?: Errors; onChange: (key: string, value: unknown) => void; columns?: number;
}) {
    const prefix = useRef(`f${nextFieldId++}-`).current;
    return (
        <div class="grid" style={props.columns ? { gridTemplateColumns: `repeat(${props.columns}, minmax(0, 1fr))` } : undefined}>
            {props.fields.map((field) => {
                const id = prefix + field.key;
                const value = props.values[field.key];
                const error = props.errors?.[field.key];
                const text = asText(value);
                const set = (event: JSX.TargetedEvent<HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement>) =>
                    props.onChange(field.key, event.currentTarget.value);
                const common = {
                    id, name: field.key, 'aria-invalid': error ? true : undefined,
                    'aria-describedby': error || field.hint ? `${id}-note` : undefined, disabled: field.readOnly,
                };
                let input: JSX.Element;
                if (field.kind === 'area')
                    input = <textarea {...common} value={text} onInput={set} rows={4} />;
                else if (field.kind === 'select')
                    input = (
                        <select {...common} value={text} onChange={set}>
                            {(field.options ?? []).map(([code, label]) => <option value={code}>{label}</option>)}
                        </select>
                    );
                else if (field.kind === 'check')
                    input = <input {...common} type="checkbox" checked={Boolean(value)}
                        onChange={(event) => props.onChange(field.key, event.currentTarget.checked)} />;
                else
                    input = (
                        <input {...common} type={field.kind === 'password' ? 'password' : 'text'} value={text} onInput={set}
                            autocomplete={field.kind === 'password' ? 'new-password' : 'off'}
                            inputMode={field.kind === 'decimal' ? 'decimal' : field.kind === 'whole' ? 'numeric' : undefined}
                            placeholder={field.placeholder ?? (field.kind === 'date' ? 'dd.mm.rrrr' : field.kind === 'time' ? 'hh:mm' : undefined)} />
                    );
                return (
                    <div class={`cell${field.wide || field.kind === 'area' ? ' wide' : ''}${field.kind === 'check' ? ' inline' : ''}`}>
                        <label for={id}>{field.label}{field.required ? ' *' : ''}</label>
                        {input}
                        {(error || field.hint) && <span id={`${id}-note`} class={error ? 'field-error' : 'hint'}>{error || field.hint}</span>}
                    </div>
                );
            })}
        </div>
    );
}

// The form whose save runs now, for a save asked for by a key outside it.
let savingForm: HTMLFormElement | null = null;

// Where the person last worked: a form, and the panel that holds it. A button pressed there may be disabled while its
// work runs, which drops the focus to the page's body; Ctrl+Enter then still saves that form. A press or the focus
// anywhere else forgets it.
let lastWorked: { form: HTMLFormElement; place: HTMLElement } | null = null;

/// Saves the form that a panel holds, on Ctrl+Enter from a part of the panel that lies outside the form; a form shown
/// only to be read, without its button, is not saved.
export function saveFormIn(panel: HTMLElement) {
    const form = lastWorked && panel.contains(lastWorked.form) ? lastWorked.form : panel.querySelector<HTMLFormElement>('form.keyed');
    if (!form?.querySelector('button[type="submit"]')) return false;
    form.requestSubmit();
    return true;
}

/// Keeps a part of a form from taking typing while `locked`, and shows so (`locked` on it): its fields stay where they
/// are, the focus too, but read only; a choice, a box, a hit of a picker or a button of a line changes nothing.
export function useLock(part: { current: HTMLElement | null }, locked: boolean) {
    useLayoutEffect(() => {
        const element = part.current;
        if (!element || !locked) return;
        const fields = [...element.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>('input, textarea')].filter((field) => !field.readOnly);
        for (const field of fields) field.readOnly = true;
        element.classList.add('locked');
        const still = (event: Event) => {
            const target = event.target as HTMLElement;
            const choice = target instanceof HTMLSelectElement || (target instanceof HTMLInputElement && ['checkbox', 'radio'].includes(target.type))
                || (target instanceof HTMLButtonElement && target.type !== 'submit') || Boolean(target.closest?.('[role=option]'));
            if (!choice || (event instanceof KeyboardEvent && ['Tab', 'Escape'].includes(event.key))) return;
            event.preventDefault();
            event.stopPropagation();
        };
        for (const name of ['mousedown', 'click', 'keydown', 'change']) element.addEventListener(name, still, true);
        return () => {
            for (const field of fields) field.readOnly = false;
            element.classList.remove('locked');
            for (const name of ['mousedown', 'click', 'keydown', 'change']) element.removeEventListener(name, still, true);
        };
    }, [locked]);
}

/// A form that only its button or Ctrl+Enter saves: Enter in a field or a picker never does, and the browser's own
/// checks and bubbles stay off. Ctrl+Enter saves from anywhere in the form or its panel, also once a button pressed
/// there has given up the focus. Its save buttons name the key. A short dialog that only sets a password or connects
/// (`enterSaves`) saves on Enter as a login does. When `onSave` hands back its promise, the form answers a refusal
/// where the person looks once it has settled: the first marked field takes the focus above the button bar, and the
/// focus never falls to the page's body.
/// `part`: the form of a part of the record that the panel around it shows, whose refusal of a part gone is its own.
/// `locked`: a form that cannot keep what is typed while its save is on its way takes no typing meanwhile (`useLock`).
export function Form(props: {
    id?: string; class?: string; part?: boolean; enterSaves?: boolean; locked?: boolean; onSave: () => unknown; children: ComponentChildren;
}) {
    const form = useRef<HTMLFormElement>(null);
    useLock(form, Boolean(props.locked));
    const later = useLater();
    const gone = useRecordGone(form, undefined, props.part);
    const save = () => {
        // A record gone is saved no more, neither by its button nor by a key.
        if (inGoneRecord(form.current)) return;
        savingForm = form.current;
        let done: unknown;
        try {
            done = props.onSave();
        } finally {
            savingForm = null;
        }
        // After the settled save has been drawn.
        void Promise.resolve(done).finally(() => later(() => showRefusal(form.current)));
    };
    const saveRef = useRef(save);
    saveRef.current = save;
    useEffect(() => {
        const element = form.current;
        if (!element) return;
        const forget = (event: Event) => {
            if (lastWorked?.form === element && !lastWorked.place.contains(event.target as Node | null)) lastWorked = null;
        };
        const onKey = (event: KeyboardEvent) => {
            const now = document.activeElement;
            if (event.key !== 'Enter' || !event.ctrlKey || event.defaultPrevented || (now && now !== document.body)) return;
            if (lastWorked?.form !== element || !element.isConnected || element.closest('[inert]')) return;
            event.preventDefault();
            saveRef.current();
        };
        document.addEventListener('mousedown', forget, true);
        document.addEventListener('focusin', forget, true);
        document.addEventListener('keydown', onKey);
        return () => {
            document.removeEventListener('mousedown', forget, true);
            document.removeEventListener('focusin', forget, true);
            document.removeEventListener('keydown', onKey);
            if (lastWorked?.form === element) lastWorked = null;
        };
    }, []);
    // After every drawing: the bar may have come, gone or grown.
    useLayoutEffect(() => (form.current ? padAboveSaveBars(form.current) : undefined));
    useLayoutEffect(() => {
        const element = form.current;
        if (!element) return;
        if (!props.enterSaves)
            for (const button of element.querySelectorAll('button[type="submit"]')) button.setAttribute('aria-keyshortcuts', 'Control+Enter');
    });
    return (
        <form ref={form} id={props.id} noValidate aria-busy={props.locked ? true : undefined}
            class={[props.enterSaves ? '' : 'keyed', props.class ?? '', gone ? 'record-gone' : '', props.locked ? 'locked' : ''].join(' ').trim() || undefined}
            onSubmit={(event) => { event.preventDefault(); save(); }}
            onFocusIn={() => {
                const element = form.current;
                if (element) lastWorked = { form: element, place: element.closest<HTMLElement>('.workspace') ?? element };
            }}
            onKeyDown={(event) => {
                if (event.key !== 'Enter' || event.defaultPrevented) return;
                const target = event.target as HTMLElement;
                if (event.ctrlKey) {
                    event.preventDefault();
                    save();
                } else if (target instanceof HTMLInputElement && !props.enterSaves) event.preventDefault();
            }}>
            {props.children}
        </form>
    );
}

const lostFocus = () => !document.activeElement || document.activeElement === document.body || !document.activeElement.isConnected;

/// The form's button, or the way out of a form that can no longer save: its own, or its panel's.
const buttonOf = (form: HTMLFormElement) => (inGoneRecord(form) ? null : form.querySelector<HTMLElement>('button[type="submit"]:not([disabled])'))
    ?? form.querySelector<HTMLElement>('[data-leaves]') ?? form.closest('.workspace')?.querySelector<HTMLElement>('[data-leaves]');

function showRefusal(form: HTMLFormElement | null) {
    if (!form?.isConnected) return;
    const field = form.querySelector<HTMLElement>('[aria-invalid="true"]:not([disabled])');
    const line = form.querySelector<HTMLElement>('.error[role="alert"]');
    if (field) {
        // A refused field in a closed group opens it: a field not drawn neither shows nor takes the focus.
        for (let group = field.closest('details'); group; group = group.parentElement?.closest('details') ?? null) group.open = true;
        // With its label above it and its error under it, also where the error is a row of its own, as a line's is.
        const shown = field.closest<HTMLElement>('.cell, tr') ?? field;
        const said = document.getElementById(field.getAttribute('aria-describedby') ?? '');
        shown.scrollIntoView?.({ block: 'nearest' });
        if (said && !shown.contains(said)) said.scrollIntoView?.({ block: 'nearest' });
        bringAboveStickyBars(said && !shown.contains(said) ? said : shown);
        // A field that another workstation changed, or a line that it deleted: what to do and that nothing was saved
        // stand beside the button, in view with the field where both fit, and in its stead where they do not.
        const failure = refusals.get(form);
        if (line && (isChangedElsewhere(failure) || isDeletedElsewhere(failure))) {
            bringIntoView(line);
            // A button bar that does not stay in view follows the refusal.
            form.querySelector('button[type="submit"]')?.scrollIntoView?.({ block: 'nearest' });
            if (!wholeInView(field)) {
                if (lostFocus()) buttonOf(form)?.focus({ preventScroll: true });
                return;
            }
        } else if (line) {
            // Any other refusal beside the button too, where both fit, the field's label still in view.
            uncoverAboveBar(line, shown);
        }
        field.focus({ preventScroll: true });
        return;
    }
    // A refusal of no one field, or a save done: the focus stays in the form, at its button, as the button was
    // disabled while the save ran.
    line?.scrollIntoView?.({ block: 'nearest' });
    if (lostFocus()) buttonOf(form)?.focus({ preventScroll: true });
}

// The last refusal of each form's save, which says how the form answers it where the person looks.
const refusals = new WeakMap<HTMLFormElement, unknown>();

/// Runs an action once however often it is asked while it runs, and keeps its error text for the form.
/// A question asked on behalf of a run.
export type Asker = (text: string, labels?: { yes?: string; no?: string }) => Promise<boolean>;

/// `list` names what shows the saved record („Seznam poplatků“, „Diář“): where the record was deleted at
/// another workstation, the refusal says so, the form or panel pressed in offers nothing more on it, and the lists are
/// read again without it, while the form keeps what was typed.
export function useSave(list?: string) {
    const later = useLater();
    const [busy, setBusy] = useState(false);
    const [error, setErrorText] = useState('');
    // The refusal that the error says, whose kind and fields the screen acts on; none for a text of the screen's own.
    const [refused, setRefused] = useState<unknown>(null);
    const setError = (text: string, failure: unknown = null) => {
        setErrorText(text);
        setRefused(failure);
    };
    const [startedAt, setStartedAt] = useState(0);
    const running = useRef(false);
    async function run<T>(action: () => Promise<T>): Promise<T | undefined> {
        if (running.current) return undefined;
        // The form or panel of the press: a refusal that says its record is gone leaves it nothing to offer.
        const from = pressedWithin(savingForm);
        const within = savingForm;
        running.current = true;
        setBusy(true);
        setStartedAt(Date.now());
        setError('');
        if (within) refusals.delete(within);
        try {
            return await action();
        } catch (failure) {
            const gone = isGone(failure);
            if (within) refusals.set(within, failure);
            setError(gone ? goneRefusal(failure, list) : errorText(failure), failure);
            if (gone) {
                recordGone(from);
                // The lists beside may still show the record gone. Once they are read again, a focus that went with
                // the row's buttons goes to the list where the press lay, so that a key still leads somewhere.
                const area = from?.closest<HTMLElement>('.area-main, .list-screen') ?? null;
                void listsStale().then(() => later(() => {
                    const now = document.activeElement as HTMLButtonElement | null;
                    if (!lostFocus() && !now?.disabled) return;
                    // An empty list has no rows to move in; it is then the list's box that holds the focus. The diary's
                    // days are a grid.
                    const list = area?.querySelector<HTMLElement>('[role=listbox]') ?? area?.querySelector<HTMLElement>('.data-list')
                        ?? area?.querySelector<HTMLElement>('[role=grid]');
                    if (list && list.tabIndex < 0 && !list.hasAttribute('tabindex')) list.tabIndex = -1;
                    list?.focus({ preventScroll: true });
                }));
            }
            return undefined;
        } finally {
            running.current = false;
            setBusy(false);
        }
    }
    /// What a run waits for from the person (a question, a file dialog): meanwhile nothing works, so the busy mark is
    /// hidden, and it counts from the answer. The run stays one, so a second press meanwhile starts nothing.
    async function person<T>(waiting: Promise<T>): Promise<T> {
        setStartedAt(0);
        try {
            return await waiting;
        } finally {
            setStartedAt(Date.now());
        }
    }
    const askWithin: Asker = (text, labels) => person(ask(text, labels));
    return { busy, error, refused, startedAt, setError, run, ask: askWithin, person };
}

export function ErrorLine(props: { text: string }) {
    // A refusal answers a press: it is seen even when it appears below what the box shows.
    const line = useInView<HTMLParagraphElement>(props.text);
    if (!props.text) return null;
    const { said, detail } = withDetail(props.text);
    return <p class="error" role="alert" ref={line}>{said}{detail && <> <span class="refusal-detail">Podrobnosti: {detail}</span></>}</p>;
}
