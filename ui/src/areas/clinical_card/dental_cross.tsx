import { useEffect, useState } from 'preact/hooks';
import type { PatientAreaProps } from '../../session/areas';
import { useSession } from '../../session/session';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { ErrorLine, useSave } from '../../common/form';
import { isChangedElsewhere, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { fieldMarks } from '../../common/refusal_marks';
import { textRefusal } from '../../common/limits';
import './dental_cross.css';

type CrossRow = PatientAreaProps['card']['dentalCross'][number];
type Mark = Reply<'get_stom_znacky'>[number];

export const toothColumns = ['za8', 'za7', 'za6', 'za5', 'za4', 'za3', 'za2', 'za1', 'zb1', 'zb2', 'zb3', 'zb4', 'zb5', 'zb6', 'zb7', 'zb8'] as const;
type Tooth = (typeof toothColumns)[number];
const crosses: [number, string][] = [[1, 'Stav chrupu'], [2, 'Návrh ošetření'], [3, 'Kříž 3'], [4, 'Kříž 4']];
const toothLabel = (tooth: Tooth) => tooth.slice(2);

/// The dental cross: each tooth of the two jaws carries a short mark, set one tooth at a time.
export function DentalCross({ card, readOnly }: PatientAreaProps) {
    const session = useSession();
    const [rows, setRows] = useState<CrossRow[]>(card.dentalCross);
    const [marks, setMarks] = useState<Mark[]>([]);
    const [marksError, setMarksError] = useState('');
    const [kriz, setKriz] = useState(1);
    const [anyway, setAnyway] = useState(false);
    const [chosen, choose] = useState<{ line: number; tooth: Tooth } | null>(null);
    // Beside the chosen tooth: what another workstation stored there since this one showed it.
    const [elsewhere, setElsewhere] = useState('');
    const setChosen = (next: { line: number; tooth: Tooth }) => { choose(next); setElsewhere(''); };
    const save = useSave();
    useEffect(() => setRows(card.dentalCross), [card]);
    const readMarks = () => invoke('get_stom_znacky').then(setMarks, (failure) => setMarksError(errorText(failure)));
    useEffect(() => void readMarks(), []);
    // Read again with the card's lists after a refusal, as every read of an opened screen is.
    useReadAgainAfterRefusal(readMarks);
    // The cross belongs to the dental card; elsewhere it is shown only on asking, or when one was recorded.
    if (session.defaultCardType !== 'Stomatolog' && !card.dentalCross.length && !anyway)
        return (
            <div class="tab-body" id="dental-cross">
                <p class="muted">Zubní kříž patří ke stomatologické kartě; tento pacient žádný nemá.</p>
                <button type="button" id="show-dental-cross" onClick={() => setAnyway(true)}>Přesto zobrazit zubní kříž</button>
            </div>
        );
    const markIn = (shown: CrossRow[], line: number, tooth: Tooth) => shown.find((row) => row.kriz === kriz && row.line === line)?.[tooth] ?? '';
    const markOf = (line: number, tooth: Tooth) => markIn(rows, line, tooth);
    const setMark = (line: number, tooth: Tooth, mark: string) =>
        save.run(async () => {
            // The program sets the tooth only where it still holds the mark that this cross shows.
            const read = { patientId: card.anamnesis.id, kriz, line, toothColumn: tooth, mark: markOf(line, tooth) };
            try {
                setRows(await invoke('save_patient_dental_cross', { input: { ...read, mark }, read }));
                setElsewhere('');
            } catch (failure) {
                if (isChangedElsewhere(failure)) {
                    // The cross shows what is stored now, so that setting the mark again overwrites it.
                    const stored = (await invoke('get_patient_clinical_card', { patientId: card.anamnesis.id })).dentalCross;
                    setElsewhere(fieldMarks(failure).mark ?? '');
                    setRows(stored);
                }
                throw failure;
            }
        });
    return (
        <div class="tab-body" id="dental-cross">
            <div class="actions" role="tablist" aria-label="Zubní kříže">
                {crosses.map(([number, name]) => (
                    <button type="button" role="tab" id={`cross-${number}`} aria-selected={kriz === number} class={kriz === number ? '' : 'quiet'} onClick={() => setKriz(number)}>{name}</button>
                ))}
            </div>
            <table class="dental-cross" aria-label={crosses.find(([n]) => n === kriz)![1]}>
                <tbody>
                    {[1, 2].map((line) => (
                        <>
                            {line === 1 && <tr class="tooth-numbers"><th />{toothColumns.map((tooth) => <th>{toothLabel(tooth)}</th>)}</tr>}
                            <tr>
                                <th>{line === 1 ? 'Horní' : 'Dolní'}</th>
                                {toothColumns.map((tooth) => {
                                    const picked = chosen?.line === line && chosen.tooth === tooth;
                                    return (
                                        <td class={`${tooth === 'za1' ? 'midline ' : ''}${picked ? 'picked' : ''}`}>
                                            <button type="button" class="tooth" disabled={readOnly} data-tooth={`${line}-${tooth}`}
                                                aria-label={`${line === 1 ? 'Horní' : 'Dolní'} ${tooth.startsWith('za') ? 'vlevo' : 'vpravo'} ${toothLabel(tooth)}`}
                                                onClick={() => setChosen({ line, tooth })}>{markOf(line, tooth) || '·'}</button>
                                        </td>
                                    );
                                })}
                            </tr>
                        </>
                    ))}
                </tbody>
            </table>
            <ErrorLine text={save.error || marksError} />
            {/* Kept once the card saves nothing more, so that a refused mark stays in view as it was typed. */}
            {chosen && (
                <ToothMark key={`${kriz}-${chosen.line}-${chosen.tooth}`} current={markOf(chosen.line, chosen.tooth)} marks={marks} busy={save.busy} elsewhere={elsewhere}
                    readOnly={readOnly}
                    label={`Zub ${chosen.line === 1 ? 'horní' : 'dolní'} ${chosen.tooth.startsWith('za') ? 'vlevo' : 'vpravo'} ${toothLabel(chosen.tooth)}`}
                    onSet={(mark) => void setMark(chosen.line, chosen.tooth, mark)} />
            )}
        </div>
    );
}

function ToothMark(props: { current: string; marks: Mark[]; busy: boolean; label: string; elsewhere: string; readOnly?: boolean; onSet: (mark: string) => void }) {
    const [typed, setTyped] = useState(props.current);
    const [refusal, setRefusal] = useState<string | null>(null);
    // Every tooth's column takes the same length.
    const set = () => {
        const beyond = textRefusal(typed.trim(), 'zubni_kriz.za1');
        setRefusal(beyond);
        if (!beyond && !props.readOnly) props.onSet(typed);
    };
    return (
        <div class="tooth-mark" id="tooth-mark">
            <strong>{props.label}</strong>
            <div class="tooth-marks">
                {/* A mark picked here is held in the field too, so that a refused one is still there to set again. */}
                {!props.readOnly && props.marks.map((mark) => (
                    <button type="button" class="quiet" title={mark.name} disabled={props.busy} onClick={() => { setTyped(mark.mark); props.onSet(mark.mark); }}>{mark.mark} {mark.name}</button>
                ))}
            </div>
            <div class="actions">
                <label for="tooth-mark-text">Vlastní značka</label>
                <input id="tooth-mark-text" value={typed} onInput={(event) => { setTyped(event.currentTarget.value); setRefusal(null); }}
                    aria-invalid={refusal || props.elsewhere ? true : undefined} aria-describedby={refusal || props.elsewhere ? 'tooth-mark-error' : undefined}
                    readOnly={props.readOnly} onKeyDown={(event) => event.key === 'Enter' && set()} />
                {!props.readOnly && (
                    <>
                        <button type="button" id="set-tooth-mark" disabled={props.busy} onClick={set}>Nastavit</button>
                        <button type="button" class="quiet" id="clear-tooth-mark" disabled={props.busy} onClick={() => props.onSet('')}>Vymazat</button>
                    </>
                )}
            </div>
            {(refusal || props.elsewhere) && <span class="field-error" id="tooth-mark-error">{refusal ?? props.elsewhere}</span>}
        </div>
    );
}
