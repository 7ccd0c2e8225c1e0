import { useEffect, useMemo, useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { invoke } from '../../common/bridge';
import { ErrorLine, useSave } from '../../common/form';
import { notify } from '../../common/notices';
import { leaveThen } from '../../common/unsaved';
import { cleanHtml } from '../../common/sanitize';
import { usePanel, Workspace } from '../../common/workspace';
import { VisitReportPrint } from '../printing/visit_report_print';
import { billedIn, careLeftBy, type VisitRow } from './visit_care';
import { VisitForm } from './visit_form';
import { showDiagnoses, showDiagnosis } from '../../common/code_words';
import { counted, nouns } from '../../common/plural';

/// What a deletion leaves: the visit's procedures and material stay with the patient as care outside a visit.
function careKept(card: PatientAreaProps['card'], visitId: number): string {
    const procedures = card.procedures.filter((item) => item.visitId === visitId).length;
    const materials = card.zulpItems.filter((item) => item.visitId === visitId).length;
    if (!procedures && !materials) return '';
    const what = [procedures && counted(procedures, nouns.procedure), materials && counted(materials, nouns.materialItem)].filter(Boolean).join(' a ');
    return ` Její péče (${what}) se nesmaže: zůstane pacientovi jako péče mimo návštěvu v záložce Výkony a materiál.`;
}

/// Said where another workstation deleted the visit that this one still listed, with the care it left, where it left any.
export const visitGone = (date: string, careLeft: string) =>
    `Návštěvu ze dne ${date} mezitím smazala jiná stanice${careLeft ? `; ${careLeft}` : '.'}` + ' Seznam návštěv je načten znovu.';

/// The patient's visits, newest first, and the visit form in the panel beside them.
export function Visits({ card, reload, readOnly, patientGone }: PatientAreaProps) {
    // A save's answer closes its own panel only: one that the person opened meanwhile stays.
    const panel = usePanel<VisitRow | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const print = usePanel<VisitRow>();
    const printing = print.open;
    const setPrinting = print.show;
    const save = useSave();
    const remove = (row: VisitRow) =>
        save.run(async () => {
            const billed = billedIn(card, row.id) ? ' Obsahuje vyúčtované výkony.' : '';
            if (!(await save.ask(`Smazat návštěvu ze dne ${row.date}?${careKept(card, row.id)}${billed}`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_patient_visit', { visitId: row.id });
            notify(`Návštěva ze dne ${row.date} smazána.`);
            await reload();
        });
    // Another workstation may have deleted the visit since the card was read: opening it says so, and the list loses
    // it. The form opens at once meanwhile.
    // Another visit opened over the form takes its place: what was typed there and not saved goes only on a yes.
    const openVisit = (row: VisitRow) =>
        leaveThen(() => {
            setOpen(row);
            save.setError('');
            invoke('get_patient_clinical_card', { patientId: card.anamnesis.id }).then(async (now) => {
                if (now.visits.some((visit) => visit.id === row.id)) return;
                setOpen((was) => (was !== 'new' && was?.id === row.id ? null : was));
                save.setError(visitGone(row.date, careLeftBy(card, now, row.id)));
                await reload();
            }, () => undefined);
        });
    return (
        <div class="area-with-panel">
            <div class="area-main">
                {!readOnly && <div class="actions"><button type="button" id="new-visit" onClick={() => leaveThen(() => setOpen('new'))}>Nová návštěva</button></div>}
                <ErrorLine text={save.error} />
                <VisitList card={card} readOnly={readOnly} printable={!patientGone} onOpen={openVisit} onDelete={(row) => void remove(row)} onPrint={setPrinting} />
            </div>
            {open && (
                // Each visit a panel of its own: another visit of the day is not taken for one that another station deleted.
                <Workspace key={panel.key} id="visit-panel" panel={panel} title={open === 'new' ? 'Nová návštěva' : `Návštěva ${open.date}`}
                    onClose={() => setOpen(null)}>
                    {/* Another visit opened over a form is a form of its own, never the other's typed values. */}
                    <VisitForm key={panel.key} card={card} visit={open === 'new' ? null : open}
                        onDone={async (row) => { panel.opened.done(row); await reload(); }} onGone={reload} />
                </Workspace>
            )}
            {printing && !open && !patientGone && (
                // Each visit's print a panel of its own: another visit of the day is never shown the last one's refusal.
                <Workspace key={printing.id} id="visit-print-panel" title={`Tisk zprávy ${printing.date}`} onClose={() => setPrinting(null)}>
                    <VisitReportPrint visit={printing} card={card} onDone={() => print.opened.show(null)} />
                </Workspace>
            )}
        </div>
    );
}

/// More than a card's tall view shows (the shortest visit is a line of its head and one of its report). The style sheet
/// lays out as many with the card, before it asks which visits are in view.
const visitsInView = 16;

function VisitList(props: { card: PatientAreaProps['card']; readOnly: boolean; printable: boolean; onOpen: (visit: VisitRow) => void; onDelete: (visit: VisitRow) => void; onPrint: (visit: VisitRow) => void }) {
    // A long card draws its newest visits first and the rest on demand, so that it opens at once: the first frame
    // holds what fills the view, the rest of the first page follows once that frame is drawn.
    const [limit, setLimit] = useState(50);
    const [inView, setInView] = useState(true);
    useEffect(() => {
        let later = 0;
        const frame = requestAnimationFrame(() => (later = window.setTimeout(() => setInView(false), 0)));
        return () => {
            cancelAnimationFrame(frame);
            clearTimeout(later);
        };
    }, []);
    const procedures = useMemo(() => {
        const byVisit = new Map<number, string[]>();
        for (const item of props.card.procedures) {
            const list = byVisit.get(item.visitId) ?? [];
            list.push(`${item.code}×${item.count}`);
            byVisit.set(item.visitId, list);
        }
        return byVisit;
    }, [props.card.procedures]);
    const drawn = inView ? Math.min(limit, visitsInView) : limit;
    const visits = props.card.visits.slice(0, drawn);
    return (
        <div class="visits" id="visit-list">
            {visits.map((row) => (
                <article class="visit" data-visit={row.id}>
                    <header>
                        <strong>{row.date} {row.time}</strong>
                        <Part text={`${showDiagnosis(row.primaryDiagnosis)}${row.secondaryDiagnoses ? `, ${showDiagnoses(row.secondaryDiagnoses)}` : ''}`} />
                        <Part text={(procedures.get(row.id) ?? []).join(', ')} muted />
                        <Part text={row.workplaceName} muted />
                        {props.printable && <button type="button" class="quiet" onClick={() => props.onPrint(row)}>Tisk</button>}
                        {!props.readOnly && <>
                            <button type="button" class="quiet" data-edit={row.id} onClick={() => props.onOpen(row)}>Upravit</button>
                            <button type="button" class="quiet" onClick={() => props.onDelete(row)}>Smazat</button>
                        </>}
                    </header>
                    {row.dekurzHtml ? <div class="report" dangerouslySetInnerHTML={{ __html: cleanHtml(row.dekurzHtml) }} />
                        : <div class="report plain">{row.dekurz}</div>}
                </article>
            ))}
            {!inView && props.card.visits.length > limit && (
                <button type="button" class="quiet" onClick={() => setLimit(limit + 200)}>Starší návštěvy ({props.card.visits.length - limit})</button>
            )}
            {props.card.visits.length === 0 && <p class="list-state empty">Pacient zatím nemá žádnou návštěvu.</p>}
        </div>
    );
}

/// A part of a visit's head, on one line; cut beside a panel, it is whole in its tooltip.
function Part(props: { text: string; muted?: boolean }) {
    return <span class={props.muted ? 'muted' : undefined} title={props.text || undefined}>{props.text}</span>;
}
