import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { invoke, refusalKind, refusedFields } from '../../common/bridge';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { lineValuesRefused, valueRefused } from '../../common/refusal_marks';
import { ErrorLine, Form, useSave } from '../../common/form';
import { useUnsaved } from '../../common/unsaved';
import type { BatchDetail, BatchDocument } from './billing_values';
import {
    documentText, readDocument, recomputedPoints, secondaryDiagnoses, takesItems, takesProcedures,
    type DocumentErrors, type DocumentInput, type DocumentText, type HeaderText, type ItemText, type ProcedureText,
} from './document_check';

const headerFields: [keyof HeaderText, string][] = [
    ['insuredNumber', 'Číslo pojištěnce'], ['primaryDiagnosis', 'Hlavní diagnóza'], ['icp', 'IČP'], ['specialtyCode', 'Odbornost'],
    ['variableSymbol', 'Variabilní symbol'], ['requesterIcp', 'IČP žadatele'], ['requesterSpecialty', 'Odbornost žadatele'],
    ['requestDate', 'Datum požadavku'],
];
const procedureFields: [keyof ProcedureText, string, string][] = [
    ['date', 'Datum', '80px'], ['code', 'Kód', '52px'], ['count', 'Počet', '40px'], ['points', 'Body', '56px'], ['diagnosis', 'Dg.', '48px'],
    ['specialty', 'Odb.', '36px'], ['insuredNumber', 'Č. pojištěnce', '92px'], ['quadrant', 'Kv.', '28px'], ['tooth', 'Zub', '28px'],
];
const itemFields: [keyof ItemText, string, string][] = [
    ['date', 'Datum', '80px'], ['groupCode', 'Sk.', '28px'], ['itemCode', 'Kód', '70px'], ['quantity', 'Množství', '60px'],
    ['reimbursementKc', 'Kč', '70px'], ['increasedReimbursement', 'Zvýš.', '32px'], ['diagnosis', 'Dg.', '48px'], ['quadrant', 'Kv.', '28px'], ['tooth', 'Zub', '28px'],
];

/// A stored document as the editor sends it back; none where it does not pass the editor's own checks.
const inputOf = (document: BatchDocument) => readDocument(document, documentText(document)).input;

// Where the editor marks a field or a list that another workstation changed meanwhile.
const markPlace = (key: string) => key === 'procedures' ? 'procedures.elsewhere' : key === 'zulpItems' ? 'items.elsewhere' : `header.${key}`;
// The editor's key of each list's lines, which a line's field is marked by: „items.2.quantity“.
const linePrefix: Record<string, string> = { procedures: 'procedures', zulpItems: 'items' };
const listMark: Record<string, string> = {
    procedures: 'Řádky výkonů mezitím změnila jiná stanice; co nyní obsahují, říká hlášení u tlačítka Uložit doklad.',
    zulpItems: 'Řádky položek mezitím změnila jiná stanice; co nyní obsahují, říká hlášení u tlačítka Uložit doklad.',
};

/// The whole document rewritten from the last detail: every header field and every V, G and L line goes back, and the
/// widths of the insurer's file are checked before the save.
export function DocumentEditor(props: { document: BatchDocument; warning: string; onSaved: (detail: BatchDetail) => void; onRemove: () => void }) {
    const session = useSession();
    const [text, setText] = useState<DocumentText>(() => documentText(props.document));
    const [errors, setErrors] = useState<DocumentErrors>({});
    const [dirty, setDirty] = useState(false);
    const release = useUnsaved(dirty);
    const save = useSave('Seznam dokladů dávky');
    // What the save compares with: the document as opened, or as stored when a save was refused over it.
    const basis = useBasis<DocumentInput | null>(inputOf(props.document), props.document);
    // Every change builds on the latest text, not on the one drawn last: keys typed faster than the page draws count.
    const latest = useRef(text);
    const change = (next: DocumentText) => {
        latest.current = next;
        setText(next);
        setDirty(true);
    };
    const setHeader = (key: keyof HeaderText, value: string) => change({ ...latest.current, header: { ...latest.current.header, [key]: value } });
    const setProcedure = (index: number, line: ProcedureText) =>
        change({ ...latest.current, procedures: latest.current.procedures.map((l, i) => (i === index ? line : l)) });
    const setItem = (index: number, line: ItemText) => change({ ...latest.current, items: latest.current.items.map((l, i) => (i === index ? line : l)) });

    function onProcedure(index: number, key: keyof ProcedureText, value: string) {
        const line = { ...latest.current.procedures[index]!, [key]: value };
        // Points are stored as sent: a new count is priced by the points of one performance.
        if (key === 'count' && /^\d+$/.test(value.trim())) line.points = String(recomputedPoints(line.unitPoints, Number(value)));
        setProcedure(index, line);
    }
    /// A new code takes its points from the procedure codebook, when it is there.
    async function priceCode(index: number) {
        const line = latest.current.procedures[index]!;
        const code = line.code.trim();
        if (!code || code === props.document.procedures.find((p) => p.id === line.id)?.code.trim()) return;
        const found = await invoke('search_visit_procedures_codebook', { workplaceId: session.workplaceId, query: code, limit: 5 }).catch(() => null);
        const hit = found?.rows.find((row) => row.code.trim() === code);
        const unit = hit ? Number(hit.col2.replace(',', '.')) : NaN;
        if (!Number.isFinite(unit)) return;
        const count = Number(line.count) || 1;
        setProcedure(index, { ...latest.current.procedures[index]!, unitPoints: unit, points: String(recomputedPoints(unit, count)) });
    }

    const submit = () =>
        save.run(async () => {
            const result = readDocument(props.document, latest.current);
            setErrors(result.errors);
            if (!result.input) throw result.errors.document ?? 'Opravte označená pole.';
            const edited = result.input;
            // Sent beside what the form read: the program keeps what another workstation stored in the fields and lines
            // left alone, and refuses a change of the same field or line, or of a document gone meanwhile.
            const opened = basis.current;
            const send = (read: DocumentInput | null) => invoke('update_billing_document', { input: edited, read: read ?? undefined });
            // A value refused in a line is marked at its field there. A line that another workstation changed, or a
            // value refused where the refusal does not say at which line, is marked at its list, whose refusal beside
            // the button says what it holds.
            const mark = (marks: Record<string, string>, failure: unknown) => {
                const lists = new Set(refusedFields(failure).filter((field) => field.key.includes('.')).map((field) => field.key.split('.')[0]!));
                const atLines: Record<string, string> = {};
                const sentLines = { procedures: latest.current.procedures.map((line) => ({ id: line.id, code: line.code })),
                    zulpItems: latest.current.items.map((line) => ({ id: line.id, code: line.itemCode })) };
                for (const [list, lines] of Object.entries(sentLines)) {
                    const refused = lineValuesRefused(failure, list, lines, (line) => line.id, (line) => line.code.trim() !== '');
                    for (const at of refused) if (at.index !== null) atLines[`${linePrefix[list]}.${at.index}.${at.field}`] = valueRefused;
                    if (refused.length && refused.every(({ index }) => index !== null)) lists.delete(list);
                }
                const listText = (list: string) => (refusalKind(failure) === 'valueRefused' ? valueRefused : listMark[list]!);
                setErrors({ ...Object.fromEntries(Object.entries(marks).map(([key, text]) => [markPlace(key), listMark[key] ?? text])),
                    ...Object.fromEntries([...lists].filter((list) => list in listMark).map((list) => [markPlace(list), listText(list)])), ...atLines });
            };
            const detail = await saveAsRead(opened ? basis as { current: DocumentInput } : null, send, mark);
            setDirty(false);
            release();
            props.onSaved(detail);
        });

    const secondary = secondaryDiagnoses(text.header.secondaryDiagnoses, text.header.primaryDiagnosis);
    const field = (id: string, label: string, value: string, onInput: (value: string) => void, extra: JSX.HTMLAttributes<HTMLInputElement> = {}) => (
        <input id={id} name={id} aria-label={label} value={value} aria-invalid={errors[id] ? true : undefined} title={errors[id] ?? label}
            onInput={(event) => onInput(event.currentTarget.value)} {...extra} />
    );
    const lineErrors = (prefix: string) => Object.entries(errors).filter(([key]) => key.startsWith(prefix)).map(([, text]) => text);
    const procedures = takesProcedures(props.document);
    const items = takesItems(props.document);

    return (
        <Form id="document-form" locked={save.busy} onSave={submit}>
            {props.warning && <p class="warning">{props.warning.trim()}</p>}
            <div class="grid" style={{ gridTemplateColumns: 'repeat(2, minmax(0, 1fr))' }}>
                {headerFields.map(([key, label]) => (
                    <div class="cell">
                        <label for={`header.${key}`}>{label}</label>
                        {field(`header.${key}`, label, text.header[key], (value) => setHeader(key, value), key === 'requestDate' ? { placeholder: 'dd.mm.rrrr' } : {})}
                        {errors[`header.${key}`] && <span class="field-error">{errors[`header.${key}`]}</span>}
                    </div>
                ))}
                <div class="cell wide">
                    <label for="header.secondaryDiagnoses">Vedlejší diagnózy</label>
                    {field('header.secondaryDiagnoses', 'Vedlejší diagnózy', text.header.secondaryDiagnoses, (value) => setHeader('secondaryDiagnoses', value))}
                    <span class="hint" id="dropped-diagnoses">
                        Uloží se: {secondary.kept.join(', ') || 'žádná'}
                        {secondary.dropped.length > 0 && ` · vypustí se: ${secondary.dropped.map((d) => `${d.code} (${d.why})`).join(', ')}`}
                    </span>
                    {errors['header.secondaryDiagnoses'] && <span class="field-error">{errors['header.secondaryDiagnoses']}</span>}
                </div>
            </div>
            {procedures && (
                <fieldset class="lines" id="document-form-procedures">
                    <legend>Výkony (V)</legend>
                    <LineTable fields={procedureFields} rows={text.procedures} prefix="procedures" field={field}
                        onInput={onProcedure} onBlur={(index, key) => key === 'code' && void priceCode(index)}
                        onDelete={(index) => change({ ...latest.current, procedures: latest.current.procedures.filter((_, i) => i !== index) })} />
                    {lineErrors('procedures.').map((line) => <p class="field-error">{line}</p>)}
                    <button type="button" class="quiet" id="add-procedure-line" onClick={() => change({ ...text, procedures: [...text.procedures, {
                        id: null, date: text.procedures[text.procedures.length - 1]?.date ?? '', code: '', count: '1', specialty: '', points: '0', diagnosis: text.header.primaryDiagnosis,
                        insuredNumber: '', quadrant: '', tooth: '', unitPoints: 0,
                    }] })}>+ řádek výkonu</button>
                </fieldset>
            )}
            {items && (
                <fieldset class="lines" id="document-form-items">
                    <legend>Položky (L)</legend>
                    <LineTable fields={itemFields} rows={text.items} prefix="items" field={field}
                        onInput={(index, key, value) => setItem(index, { ...latest.current.items[index]!, [key]: value })}
                        onDelete={(index) => change({ ...latest.current, items: latest.current.items.filter((_, i) => i !== index) })} />
                    {lineErrors('items.').map((line) => <p class="field-error">{line}</p>)}
                    <button type="button" class="quiet" id="add-item-line" onClick={() => change({ ...text, items: [...text.items, {
                        id: null, date: text.items[text.items.length - 1]?.date ?? '', groupCode: '1', itemCode: '', quantity: '1', reimbursementKc: '0',
                        increasedReimbursement: '', diagnosis: text.header.primaryDiagnosis, quadrant: '', tooth: '',
                    }] })}>+ řádek položky</button>
                </fieldset>
            )}
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-document" disabled={save.busy}>Uložit doklad</button>
                <button type="button" class="danger" id="editor-remove-document" onClick={props.onRemove}>Odebrat doklad z dávky…</button>
            </div>
        </Form>
    );
}

function LineTable<T extends object>(props: {
    fields: [keyof T & string, string, string][]; rows: T[]; prefix: string;
    field: (id: string, label: string, value: string, onInput: (value: string) => void, extra?: JSX.HTMLAttributes<HTMLInputElement>) => JSX.Element;
    onInput: (index: number, key: keyof T & string, value: string) => void;
    onBlur?: (index: number, key: keyof T & string) => void;
    onDelete: (index: number) => void;
}) {
    return (
        <table class="data line-table">
            <thead><tr>{props.fields.map(([, label, width]) => <th style={{ width }}>{label}</th>)}<th style={{ width: '28px' }} /></tr></thead>
            <tbody>
                {props.rows.map((row, index) => (
                    <tr>
                        {/* A narrow panel scrolls the lines in their box; it never cuts a value short. */}
                        {props.fields.map(([key, label, width]) => (
                            <td>{props.field(`${props.prefix}.${index}.${key}`, `${label}, řádek ${index + 1}`, String(row[key] ?? ''),
                                (value) => props.onInput(index, key, value), { onBlur: () => props.onBlur?.(index, key), style: { minWidth: `calc(${width} - 4px)` } })}</td>
                        ))}
                        <td><button type="button" class="quiet" aria-label={`Smazat řádek ${index + 1}`} onClick={() => props.onDelete(index)}>✕</button></td>
                    </tr>
                ))}
            </tbody>
        </table>
    );
}
