import { useEffect, useRef, useState } from 'preact/hooks';
import { useSession } from '../../session/session';
import { BusyMark } from '../../common/busy';
import { errorText, invoke } from '../../common/bridge';
import { showDate } from '../../common/dates';
import { ErrorLine, useSave } from '../../common/form';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';
import { isGone } from '../../common/gone';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { showDecimal, showMoney } from '../../common/numbers';
import { mayLeave } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { BatchStatusForm } from './batch_status';
import { CheckerWay } from './checker_way';
import { isSeededIcp, isSeededIcz, placeholderQuestion, PlaceholderWarning, seededIcp, seededIcz, type Placeholder } from './placeholders';
import { batchLabel, exportFolder, invoiceKeepsAmounts, exportName, facilityNameFor, period, type Batch, type BatchDetail, type BatchDocument } from './billing_values';
import { CorrectiveForm } from './corrective_form';
import { DocumentEditor } from './document_editor';
import { DocumentLines } from './document_lines';
import { showDiagnosis } from '../../common/code_words';

type Panel = { kind: 'status' } | { kind: 'edit'; documentId: number } | { kind: 'corrective' } | { kind: 'text' } | { kind: 'check' } | null;
type CheckResult = Awaited<ReturnType<typeof invoke<'check_billing_batch_vzp_kontrol'>>>;

const exportBaseKey = 'talvoran.billing.exportFolder';

// Beside a panel the document is read by its number, patient, points and crowns; the others give way first.
function documentColumns(ticked: Set<number>, toggle: (id: number) => void, selectable: boolean): Column<BatchDocument>[] {
    return [
        ...(selectable ? [{
            key: 'tick', label: '✓', width: '28px', value: (d: BatchDocument) => (ticked.has(d.id) ? 1 : 0),
            render: (d: BatchDocument) => (
                <input type="checkbox" aria-label={`Vybrat doklad ${d.documentNumber}`} checked={ticked.has(d.id)} data-tick={d.id}
                    onClick={(event) => event.stopPropagation()} onChange={() => toggle(d.id)} />
            ),
        }] : []),
        { key: 'number', label: 'Dokl.', width: '52px', value: (d) => d.documentNumber, align: 'right' },
        { key: 'type', label: 'Typ', width: '36px', value: (d) => d.sentenceType, givesWay: 4 },
        { key: 'insured', label: 'Č. pojištěnce', width: '104px', value: (d) => d.insuredNumber, givesWay: 2 },
        // Beside the document editor a long name is cut; its whole text stays in the title.
        { key: 'patient', label: 'Pacient', width: 'minmax(120px, 1.4fr)', value: (d) => d.patientName,
            render: (d) => (d.patientName ? <span title={d.patientName}>{d.patientName}</span> : <span class="flag">žádný pacient s tímto číslem</span>) },
        { key: 'diagnosis', label: 'Dg.', width: '56px', value: (d) => showDiagnosis(d.primaryDiagnosis), givesWay: 1 },
        { key: 'diagnosisName', label: 'Diagnóza', width: 'minmax(90px, 1.2fr)', value: (d) => d.primaryDiagnosisName, givesWay: 3,
            render: (d) => (d.primaryDiagnosisName || !d.primaryDiagnosis ? d.primaryDiagnosisName : <span class="flag">neznámý kód</span>) },
        { key: 'points', label: 'Body', width: '56px', value: (d) => d.totalPoints, align: 'right' },
        { key: 'kc', label: 'Kč', width: '80px', value: (d) => Number(d.totalPriceKc), render: (d) => showMoney(d.totalPriceKc), align: 'right' },
    ];
}

/// One batch: its header, its documents with their lines, and what can be done with them. Opening it re-prices its
/// item documents, so it is opened only when asked for.
export function BatchDetailScreen(props: { batchId: number; readOnly: boolean; onOpen: (batchId: number) => void; onClose: () => void }) {
    const session = useSession();
    const [detail, setDetail] = useState<BatchDetail | null>(null);
    const [loadError, setLoadError] = useState('');
    const [selected, setSelected] = useState<BatchDocument | null>(null);
    const [ticked, setTicked] = useState<Set<number>>(new Set());
    const opening = usePanel<NonNullable<Panel>>();
    const panel = opening.open;
    const setPanel = opening.show;
    const [saved, setSaved] = useState<{ fullPath: string } | null>(null);
    const [checked, setChecked] = useState<CheckResult | null>(null);
    const action = useSave('Seznam dokladů dávky');
    const exporting = useSave();
    const checking = useSave();
    const launching = useSave();
    const [facilities, setFacilities] = useState<{ id: number; icp: string }[]>([]);
    // The batch no longer read, once shown: another station deleted it. The screen keeps what it read last, with the
    // refusal that found it so, and offers nothing more on it.
    const [gone, setGone] = useState(false);
    const shown = useRef(false);

    // Another panel in place of one with typed changes asks first.
    const open = async (next: Panel) => {
        if (await mayLeave()) setPanel(next);
    };
    const load = () =>
        invoke('get_billing_batch_detail', { batchId: props.batchId }).then(show, (failure) => {
            if (shown.current && isGone(failure)) setGone(true);
            else setLoadError(errorText(failure));
        });
    useEffect(() => {
        void load();
        invoke('get_clinic_facilities').then(setFacilities, () => setFacilities([]));
    }, []);
    useReadAgainAfterRefusal(load);
    // The document that the editor opened, which it compares with, kept while the list beside it is read again.
    const held = useRef<{ documentId: number | null; document?: BatchDocument }>({ documentId: null });

    /// Every change answers the whole detail, its file text included: the screen takes it whole.
    function show(next: BatchDetail) {
        shown.current = true;
        setDetail(next);
        setSelected((was) => next.documents.find((d) => d.id === was?.id) ?? null);
        setTicked((was) => new Set([...was].filter((id) => next.documents.some((d) => d.id === id))));
    }

    if (loadError) return <div class="panel"><ErrorLine text={loadError} /><button type="button" onClick={props.onClose}>Zpět na seznam dávek</button></div>;
    if (!detail) return <p class="list-state" id="batch-opening">Otevírám dávku a přepočítávám ceny jejích dokladů položek…</p>;
    const batch = detail.batch;
    const paid = Number(batch.paidAmountKc) > 0 || Boolean(batch.paidDate);
    const invoiced = batch.invoiceNumber !== null || paid;
    const paidToo = batch.invoiceNumber ? ' a je uhrazená' : ' uhrazená';
    const warnInvoiced = invoiced ? ` Dávka je${batch.invoiceNumber ? ` na faktuře č. ${batch.invoiceNumber}` : ''}${paid ? paidToo : ''}.` : '';
    // What changes the batch's amounts leaves its invoice behind; the invoice is named once, in that sentence.
    const warnAmounts = batch.invoiceNumber === null ? warnInvoiced : `${invoiceKeepsAmounts(batch)}${paid ? ' Dávka je už uhrazená.' : ''}`;
    const placeholders = batchPlaceholders(detail, facilities);
    const toggle = (id: number) => setTicked((now) => {
        const next = new Set(now);
        if (!next.delete(id)) next.add(id);
        return next;
    });

    const setExcluded = (excluded: boolean) =>
        action.run(async () => {
            await invoke('set_billing_batch_exclude_invoicing', { batchId: batch.id, excluded });
            setDetail({ ...detail, batch: { ...batch, excludeFromInvoicing: excluded } });
        });

    const release = (document: BatchDocument, removeFromBatch: boolean) =>
        action.run(async () => {
            const also = removeFromBatch ? ' a odebrat z dávky (doklady se přečíslují)' : '; doklad v dávce zůstane';
            if (!(await action.ask(`Uvolnit k opravě doklad č. ${document.documentNumber} (${document.insuredNumber} ${document.patientName})${also}? ` +
                `Jeho výkony a položky dostanou stav „O“ a vyúčtuje je další dávka.${removeFromBatch ? warnAmounts : warnInvoiced}`, { yes: 'Uvolnit', no: 'Zpět' }))) return;
            show(await invoke('release_billing_document_for_correction', { input: { documentId: document.id, removeFromBatch } }));
            notify(`Doklad č. ${document.documentNumber} je uvolněn k opravě.`);
        });

    const removeDocument = (document: BatchDocument) =>
        action.run(async () => {
            if (!(await action.ask(`Odebrat doklad č. ${document.documentNumber} (${document.insuredNumber} ${document.patientName}) z dávky? ` +
                `Jeho výkony a položky budou opět nevyúčtované a doklady se přečíslují.${warnAmounts}`, { yes: 'Odebrat', no: 'Zpět' }))) return;
            show(await invoke('delete_billing_document_from_batch', { documentId: document.id }));
            notify(`Doklad č. ${document.documentNumber} byl odebrán z dávky.`);
            return true;
        });

    const save = (useDialog: boolean) =>
        exporting.run(async () => {
            if (placeholders.length && !(await exporting.ask(`Uložit soubor dávky ${batchLabel(batch)}?${placeholderQuestion(placeholders)}`,
                { yes: 'Přesto uložit', no: 'Zpět' }))) return;
            // Every batch, the month's first too, goes into a folder of its own beneath the remembered place, at first
            // beneath the default folder for batches.
            const remembered = localStorage.getItem(exportBaseKey);
            const base = remembered || detail.exportFolder;
            const folder = `${base.replace(/\/+$/, '')}/${exportFolder(batch)}`;
            if (!useDialog && !remembered &&
                !(await exporting.ask(`Uložit ${exportName(batch)} do složky ${folder}? Složka se vytvoří; soubor stejného jména se v ní přepíše. Další dávky se uloží vedle ní, každá do své složky.`,
                    { yes: 'Uložit', no: 'Zpět' })))
                return;
            const reply = await invoke('save_billing_export_file', {
                input: { batchId: batch.id, filename: exportName(batch), content: detail.kdavkaExportText, encoding: 'CP852', useDialog, targetDir: useDialog && !remembered ? null : folder },
            });
            if (!reply.saved) {
                notify('Soubor nebyl uložen.', 'warning');
                return;
            }
            // A direct save makes a folder per batch under the remembered one; a chosen place becomes the new one.
            if (useDialog) localStorage.setItem(exportBaseKey, reply.directory);
            else if (!remembered) localStorage.setItem(exportBaseKey, base);
            setSaved({ fullPath: reply.fullPath });
            notify(`Uloženo: ${reply.fullPath} (${reply.encoding})`);
        });

    // The question about unsaved changes comes before the check starts, so that nothing counts while it waits.
    const check = async () => {
        if (checking.busy || !(await mayLeave())) return;
        setChecked(null);
        setPanel({ kind: 'check' });
        await checking.run(async () => {
            // All of the practice's workplaces: the batch may be one where this user does not work. Should that list
            // fail, the user's own still name the checker's facility; the check itself says what went wrong.
            const workplaces = await invoke('get_clinic_facilities').catch(() => session.availableWorkplaces);
            setChecked(await invoke('check_billing_batch_vzp_kontrol', {
                input: {
                    filename: exportName(batch), content: detail.kdavkaExportText, encoding: 'CP852',
                    facilityName: facilityNameFor(workplaces, batch.icz), doctorName: session.fullName || session.username,
                },
            }));
        });
    };

    const editedId = panel?.kind === 'edit' ? panel.documentId : null;
    if (held.current.documentId !== editedId || !held.current.document)
        held.current = { documentId: editedId, document: editedId === null ? undefined : detail.documents.find((d) => d.id === editedId) };
    const editing = held.current.document;
    const chosen = detail.documents.filter((d) => ticked.has(d.id));
    return (
        <div class={gone ? 'area-with-panel record-gone' : 'area-with-panel'} id="batch-detail">
            <div class="area-main">
                <div class="actions">
                    <button type="button" class="quiet" id="back-to-batches" data-leaves onClick={() => void mayLeave().then((yes) => yes && props.onClose())}>‹ Seznam dávek</button>
                    <h1 id="batch-title">Dávka {batchLabel(batch)}</h1>
                </div>
                <BatchHeader batch={batch} />
                <PlaceholderWarning id="batch-placeholders" heading="Dávka nese výchozí hodnoty instalace a pojišťovna ji odmítne." placeholders={placeholders} />
                {/* Above the buttons pressed; the check's own refusal stands in its panel while that is open. */}
                <ErrorLine text={exporting.error || launching.error || (panel?.kind === 'check' ? '' : checking.error)} />
                <div class="actions wrap">
                    <label class="check">
                        {/* Not disabled while the mark is saved, which would take the focus from it: a press meanwhile does nothing. */}
                        <input type="checkbox" id="batch-exclude" checked={batch.excludeFromInvoicing} disabled={props.readOnly || gone}
                            aria-disabled={action.busy || undefined} onClick={(click) => action.busy && click.preventDefault()}
                            onChange={(event) => void setExcluded(event.currentTarget.checked)} />Nefakturovat
                    </label>
                    {!props.readOnly && <button type="button" id="open-batch-status" onClick={() => void open({ kind: 'status' })}>Stav, předání a úhrada…</button>}
                    <button type="button" id="export-batch" disabled={exporting.busy} onClick={() => void save(false)}>Uložit soubor</button>
                    <button type="button" class="quiet" id="export-batch-as" disabled={exporting.busy} onClick={() => void save(true)}>Uložit jinam…</button>
                    {saved && <button type="button" class="quiet" id="reveal-export"
                        onClick={() => void invoke('reveal_export_file_in_explorer', { filePath: saved.fullPath }).catch((f) => exporting.setError(errorText(f)))}>Otevřít složku</button>}
                    <button type="button" id="check-batch" disabled={checking.busy} onClick={() => void check()}>Zkontrolovat kontrolou pojišťovny</button>
                    <BusyMark busy={checking.busy} startedAt={checking.startedAt} label="Kontrola běží" />
                    <button type="button" class="quiet" id="launch-checker" disabled={launching.busy}
                        onClick={() => void launching.run(async () => notify(await invoke('launch_vzp_kontrol')))}>Otevřít kontrolní program</button>
                    <button type="button" class="quiet" id="show-batch-text" onClick={() => void open({ kind: 'text' })}>Text dávky</button>
                </div>
                <CheckerWay refused={launching.error ? launching.refused : panel?.kind === 'check' ? null : checking.refused} />
                <DataList id="batch-documents" label="Doklady dávky" rows={detail.documents} empty="Dávka nemá žádné doklady."
                    columns={documentColumns(ticked, toggle, !props.readOnly)} rowKey={(d) => d.id} selected={selected} onSelect={setSelected}
                    onOpen={(d) => !props.readOnly && void open({ kind: 'edit', documentId: d.id })} />
                <div class="footer">
                    {!props.readOnly && <>
                        <button type="button" id="edit-document" disabled={!selected} onClick={() => selected && void open({ kind: 'edit', documentId: selected.id })}>Upravit doklad</button>
                        <button type="button" class="quiet" id="release-document" disabled={!selected || action.busy} onClick={() => selected && void release(selected, false)}>Uvolnit k opravě</button>
                        <button type="button" class="quiet" id="release-remove-document" disabled={!selected || action.busy} onClick={() => selected && void release(selected, true)}>Uvolnit a odebrat</button>
                        <button type="button" class="danger" id="remove-document" disabled={!selected || action.busy} onClick={() => selected && void removeDocument(selected)}>Odebrat z dávky</button>
                        <button type="button" id="open-corrective" disabled={!chosen.length} onClick={() => void open({ kind: 'corrective' })}>Vyčlenit do opravné dávky ({chosen.length})</button>
                    </>}
                    <span class="count">{detail.documents.length} dokl.</span>
                </div>
                <ErrorLine text={action.error} />
                {selected && <DocumentLines document={selected} />}
            </div>
            {panel && (
                <Workspace id={`batch-${panel.kind}-panel`} panel={opening} onClose={() => setPanel(null)}
                    title={{ status: 'Stav dávky', edit: `Doklad č. ${editing?.documentNumber ?? ''}`, corrective: 'Opravná dávka', text: 'Text dávky (KDAVKA)', check: 'Kontrola pojišťovny' }[panel.kind]}>
                    {panel.kind === 'status' && <BatchStatusForm batch={batch} warning={warnInvoiced} repricing={warnAmounts}
                        onSaved={() => { opening.opened.close(); void load(); }} />}
                    {panel.kind === 'edit' && editing && <DocumentEditor key={editing.id} document={editing} warning={warnAmounts}
                        onSaved={(next) => { show(next); opening.opened.close(); }}
                        onRemove={() => void removeDocument(editing).then((removed) => removed && opening.opened.close())} />}
                    {panel.kind === 'corrective' && <CorrectiveForm batch={batch} documents={chosen}
                        onMade={(made) => { opening.opened.close(); setTicked(new Set()); void load(); notify(`Založena opravná dávka ${batchLabel(made)}.`); props.onOpen(made.id); }} />}
                    {panel.kind === 'text' && <pre class="kdavka" id="batch-text" tabIndex={0}>{detail.kdavkaExportText}</pre>}
                    {panel.kind === 'check' && <CheckOutcome busy={checking.busy} result={checked} error={checking.error} refused={checking.refused} />}
                </Workspace>
            )}
        </div>
    );
}

/// The stand-ins of a fresh installation that the batch carries: its IČZ, and the IČP of its documents.
function batchPlaceholders(detail: BatchDetail, facilities: { id: number; icp: string }[]): Placeholder[] {
    const found: Placeholder[] = [];
    const batch = detail.batch;
    if (isSeededIcz(batch.icz))
        found.push({
            text: `Dávka má IČZ ${seededIcz}; opravíte je v části Stav, předání a úhrada. Aby další dávky pojišťovny ${batch.insuranceCode} nesly správné IČZ, zapište její smluvní IČZ.`,
            place: { kind: 'insurer', code: batch.insuranceCode.trim() },
        });
    const seeded = detail.documents.filter((document) => isSeededIcp(document.icp));
    if (seeded.length) {
        const workplace = facilities.find((each) => isSeededIcp(each.icp));
        const count = seeded.length === detail.documents.length ? 'Všechny doklady dávky nesou' : `Doklady dávky (${seeded.length} z ${detail.documents.length}) nesou`;
        found.push({
            text: `${count} IČP ${seededIcp}; doklad opravíte tlačítkem Upravit doklad. Aby další dávky nesly správné IČP, zapište IČP pracoviště.`,
            place: workplace ? { kind: 'workplace', id: workplace.id } : { kind: 'workplace', id: 0 },
        });
    }
    return found;
}

function BatchHeader({ batch }: { batch: Batch }) {
    const item = (label: string, value: string | number, id?: string) => <div class="cell"><label>{label}</label><span class="data" id={id}>{value}</span></div>;
    return (
        <div class="grid batch-header" id="batch-header">
            {item('Číslo', batch.batchNumber)}
            {item('Období', `${period(batch)} (${showDate(batch.periodFrom)} – ${showDate(batch.periodTo)})`)}
            {item('Pojišťovna', `${batch.insuranceCode} ${batch.insuranceName}`)}
            {item('Typ / charakter / druh', `${batch.batchType} / ${batch.batchCharacter} / ${batch.insuranceKind || '–'}`)}
            {item('IČZ / pobočka', `${batch.icz} / ${batch.branchCode}`)}
            {item('Hodnota bodu', showDecimal(batch.pointValue))}
            {item('Verze rozhraní', batch.vzpDrVersion)}
            {item('Doklady / body', `${batch.documentCount} / ${batch.totalPoints}`)}
            {item('Celkem Kč', showMoney(batch.totalAmountKc), 'batch-total')}
            {item('Faktura', batch.invoiceNumber ?? 'bez faktury')}
            {item('Uhrazeno', Number(batch.paidAmountKc) > 0 || batch.paidDate ? `${showMoney(batch.paidAmountKc)} Kč ${showDate(batch.paidDate)}` : 'neuhrazeno')}
            {item('Předání', batch.submittedInfo || '–')}
            {batch.notes && <div class="cell wide"><label>Poznámka</label><span class="data">{batch.notes}</span></div>}
        </div>
    );
}

/// Says that the check runs only while it runs: a refusal ends it, and the panel then says why.
function CheckOutcome({ busy, result, error, refused }: { busy: boolean; result: CheckResult | null; error: string; refused: unknown }) {
    if (busy) return <p class="list-state" id="check-running">Kontrola pojišťovny běží; protokol se otevře sám.</p>;
    if (error) return (
        <div id="check-result">
            <ErrorLine text={error} />
            <CheckerWay refused={refused} />
        </div>
    );
    if (!result) return null;
    return (
        <div id="check-result">
            <p class={result.returnCode === 0 ? 'note' : 'warning'} id="check-message">{result.message}</p>
            <p class="muted">Návratový kód: <span id="check-return-code">{result.returnCode}</span>{result.pdfPath ? ` · protokol ${result.pdfPath}` : ''}</p>
            {result.stdoutLog && <pre class="kdavka" id="check-log">{result.stdoutLog}</pre>}
        </div>
    );
}
