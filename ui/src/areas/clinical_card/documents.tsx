import { useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { showDate, today } from '../../common/dates';
import { saveAsRead, useBasis } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field, type Values } from '../../common/form';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { usePanel, Workspace } from '../../common/workspace';
import './documents.css';

type Document = PatientAreaProps['card']['documents'][number];
type Content = Reply<'get_patient_document_content'>;

export const documentFields: Field[] = [
    { key: 'name', column: 'dokumenty.nazev', label: 'Název', required: true },
    { key: 'docType', column: 'dokumenty.typ_dokumentu', label: 'Typ', hint: 'Prázdný: podle přípony souboru.', maxLength: 20 },
    { key: 'date', label: 'Datum', kind: 'date', required: true },
    { key: 'description', column: 'dokumenty.popis', label: 'Popis', kind: 'area' },
];

const kib = (bytes: number) => (bytes >= 1048576 ? `${(bytes / 1048576).toFixed(1).replace('.', ',')} MB` : `${Math.ceil(bytes / 1024)} kB`);
const fileOf = (path: string) => path.split(/[\\/]/).pop() ?? path;

const columns: Column<Document>[] = [
    { key: 'date', label: 'Datum', width: '100px', value: (row) => showDate(row.date) },
    { key: 'name', label: 'Název', width: '2fr', value: (row) => row.name },
    { key: 'type', label: 'Typ', width: '70px', value: (row) => row.docType },
    { key: 'file', label: 'Soubor', width: '1.5fr', value: (row) => fileOf(row.filePath) },
    { key: 'size', label: 'Velikost', width: '90px', align: 'right', value: (row) => row.fileSize, render: (row) => (row.hasBinary ? kib(row.fileSize) : 'bez obsahu') },
];

/// Reads a picked file whole as a data URL, as the save takes it.
export function readFile(file: File): Promise<string> {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject('Soubor nelze přečíst.');
        reader.readAsDataURL(file);
    });
}

/// The patient's documents: their content is fetched only when shown, as it travels whole.
export function Documents({ card, reload, readOnly }: PatientAreaProps) {
    const panel = usePanel<Values>();
    const editing = panel.open;
    const [chosen, setChosen] = useState<Document | null>(null);
    const [content, setContent] = useState<Content | null>(null);
    const act = useSave('Seznam dokumentů');
    // Another document opened over the form takes its place: what was typed there goes only on a yes.
    const choose = (next: Values) => panel.replace(next);
    const current = chosen && card.documents.find((row) => row.id === chosen.id);
    const show = (row: Document) =>
        act.run(async () => {
            setContent(null);
            setContent(await invoke('get_patient_document_content', { documentId: row.id }));
        });
    const open = (row: Document) =>
        act.run(async () => {
            await invoke('open_patient_document_os', { documentId: row.id });
            notify(`Dokument ${row.name} předán systémovému programu.`);
        });
    const remove = (row: Document) =>
        act.run(async () => {
            if (!(await act.ask(`Smazat dokument ${row.name} i s jeho obsahem?`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            const removed = await invoke('delete_patient_document', { documentId: row.id, patientId: card.anamnesis.id });
            if (!removed) notify('Dokument mezitím smazala jiná stanice; nic dalšího se nesmazalo. Seznam dokumentů je načten znovu.', 'warning');
            else notify('Dokument smazán.');
            setChosen(null);
            setContent(null);
            await reload();
        });
    return (
        <div class="area-with-panel" id="documents">
            <div class="area-main">
                {!readOnly && <div class="actions"><button type="button" id="add-document" onClick={() => choose({ date: today() })}>Nahrát dokument</button></div>}
                <DataList id="document-list" label="Dokumenty" rows={card.documents} columns={columns} rowKey={(row) => row.id}
                    empty="Pacient nemá žádné dokumenty." selected={current ?? null}
                    onSelect={(row) => { setChosen(row); if (content?.id !== row.id) setContent(null); }} onOpen={(row) => void show(row)} />
                {current && (
                    <div class="actions" id="document-actions">
                        <button type="button" id="show-document" disabled={act.busy} onClick={() => void show(current)}>Zobrazit</button>
                        <button type="button" id="open-document" disabled={act.busy} onClick={() => void open(current)}>Otevřít v systémovém programu</button>
                        {!readOnly && <button type="button" id="edit-document" onClick={() => choose({ ...current })}>Upravit</button>}
                        {!readOnly && <button type="button" class="danger" id="delete-document" disabled={act.busy} onClick={() => void remove(current)}>Smazat</button>}
                        <BusyMark busy={act.busy} startedAt={act.startedAt} label="Dokument" />
                    </div>
                )}
                <ErrorLine text={act.error} />
                {content && current && content.id === current.id && <DocumentView content={content} />}
            </div>
            {editing && (
                <Workspace panel={panel} title={editing.id ? 'Upravit dokument' : 'Nahrát dokument'} onClose={() => panel.show(null)}>
                    <DocumentForm key={panel.key} stored={editing} patientId={card.anamnesis.id}
                        onDone={async (row) => {
                            if (panel.opened.still()) setContent(null);
                            panel.opened.done(row as Values | undefined);
                            await reload();
                        }} />
                </Workspace>
            )}
        </div>
    );
}

/// Images as images, text as text; HTML and SVG only in a frame that runs no script; the rest in the system program.
export function DocumentView({ content }: { content: Content }) {
    const mime = content.mimeType.split(';')[0]!.trim().toLowerCase();
    const url = `data:${mime};base64,${content.contentBase64}`;
    let body;
    if (mime === 'text/html' || mime === 'image/svg+xml')
        // An empty sandbox: no script, no form, no navigation of the page; the page's own policy holds inside too.
        body = <iframe class="document-frame" id="document-frame" sandbox="" srcdoc={decodeText(content.contentBase64)} title={content.name} />;
    else if (mime.startsWith('image/')) body = <img class="document-image" src={url} alt={content.name} />;
    else if (mime.startsWith('text/')) body = <pre class="document-text">{decodeText(content.contentBase64)}</pre>;
    else body = <p class="muted">Tento typ dokumentu ({content.docType || mime}) nelze zobrazit zde: použijte „Otevřít v systémovém programu“.</p>;
    return <section class="document-view" id="document-view" aria-label={content.name}>{body}</section>;
}

function decodeText(base64: string): string {
    const bytes = Uint8Array.from(atob(base64), (letter) => letter.charCodeAt(0));
    return new TextDecoder('utf-8').decode(bytes);
}

export function DocumentForm(props: { stored: Values; patientId: number; onDone: (stored?: object) => Promise<void> }) {
    const form = useFormState(documentFields, props.stored);
    // What the save compares with: the document as opened, or as stored when a save was refused over it.
    const basis = useBasis(props.stored);
    const save = useSave('Seznam dokumentů');
    const [file, setFile] = useState<File | null>(null);
    const isNew = !props.stored.id;
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            if (isNew && !file) return save.setError('Vyberte soubor k nahrání.');
            // Another workstation may have replaced the file meanwhile: the program keeps its name with it, and compares a
            // file picked here with the one that this station read.
            const edited = { ...basis.current, ...read, ...(file ? { filePath: file.name } : {}) };
            const contentBase64 = file ? await readFile(file) : null;
            const inputOf = (row: Values) => ({
                id: isNew ? null : Number(props.stored.id), patientId: props.patientId,
                docType: String(row.docType ?? '').trim(), name: String(row.name ?? ''), description: String(row.description ?? ''),
                date: String(row.date ?? ''),
                // A metadata edit sends the stored file name back, or the save would forget it.
                fileName: String(row.filePath ?? ''),
            });
            // The program compares what this station read of the fields that the person changed with the stored document.
            const send = (opened: Values | null) => invoke('save_patient_document', {
                input: { ...inputOf(edited), contentBase64 }, ...(opened ? { read: inputOf(opened) } : {}),
            });
            const row = await saveAsRead(!isNew ? basis : null, send, form.showErrors);
            form.saved();
            notify(file ? 'Dokument nahrán.' : 'Dokument uložen.');
            await props.onDone(row as object);
        });
    return (
        <Form id="document-form" onSave={submit}>
            <div class="cell wide">
                <label for="document-file">{isNew ? 'Soubor *' : 'Nahradit obsah souborem'}</label>
                <input type="file" id="document-file" onChange={(event) => {
                    const picked = event.currentTarget.files?.[0] ?? null;
                    setFile(picked);
                    if (picked && !String(form.values.name ?? '').trim()) form.set('name', picked.name.replace(/\.[^.]*$/, ''));
                    else if (picked) form.setMany({});
                }} />
                <span class="hint">{file ? `${file.name}, ${kib(file.size)}` : !isNew ? `Nyní: ${fileOf(String(props.stored.filePath ?? '')) || 'bez souboru'}` : ''}</span>
                {form.errors.filePath && <span class="field-error" id="document-file-note">{form.errors.filePath}</span>}
            </div>
            <FieldGrid fields={documentFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-document" disabled={save.busy}>{isNew ? 'Nahrát' : 'Uložit'}</button></div>
        </Form>
    );
}
