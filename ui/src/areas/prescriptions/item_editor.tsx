import { CodePicker } from '../../common/picker';
import { searchDiagnoses } from '../visits/diagnosis_codes';
import { dosageLimit, ingredientUnits, type Ingredient, type ItemDraft, type ItemFault } from './prescription_rules';
import { counted, nouns } from '../../common/plural';

export const reimbursements = ['Základní', 'Zvýšená', 'Pacient'];
export const itemNotes: [string, string][] = [['', '—'], ['Nezaměňovat', 'Nezaměňovat'], ['Překročení', 'Překročení'], ['Schvalování RL', 'Schvalování RL']];
const groups: Record<string, string> = { '1': 'Lék', '2': 'IVLP / IPLP', '3': 'Zdravotnický prostředek' };

/// One prescribed item: what was picked, and what the doctor sets for it.
/// Changes arrive as updates of the item as it then stands, so that two quick inputs never undo each other.
export function ItemEditor(props: {
    item: ItemDraft; index: number; fault?: ItemFault | null; onChange: (update: (item: ItemDraft) => ItemDraft) => void; onRemove: () => void;
}) {
    const { item, index } = props;
    const set = (key: keyof ItemDraft, value: unknown) => props.onChange((now) => ({ ...now, [key]: value }));
    const id = `item-${index}`;
    const marked = (field: ItemFault['field']) => (props.fault?.field === field ? { 'aria-invalid': true, 'aria-describedby': `${id}-fault` } : {});
    const setIngredient = (at: number, key: keyof Ingredient, value: string) =>
        props.onChange((now) => ({ ...now, iplp: now.iplp.map((row, i) => (i === at ? { ...row, [key]: value } : row)) }));
    return (
        <fieldset class="rx-item" id={id} data-code={item.codeSukl} {...(props.fault?.field === 'name' ? { tabIndex: -1, ...marked('name') } : {})}>
            <legend>
                <strong>{index + 1}. {item.name || item.codeSukl}</strong> <span class="muted">{item.codeSukl} · {groups[item.groupCode] ?? item.groupCode}</span>
                <button type="button" class="quiet" onClick={props.onRemove}>Odebrat</button>
            </legend>
            <div class="grid">
                <div class="cell wide"><label for={`${id}-supplement`}>{item.groupCode === '2' ? 'Rozpis (Rp.)' : 'Doplněk'}</label>
                    <input id={`${id}-supplement`} name="supplement" {...marked('supplement')} value={item.supplement} onInput={(event) => set('supplement', event.currentTarget.value)} /></div>
                <div class="cell wide"><label for={`${id}-dosage`}>Dávkování (D.S.)</label>
                    <input id={`${id}-dosage`} name="dosageDs" {...marked('dosageDs')} value={item.dosageDs} onInput={(event) => set('dosageDs', event.currentTarget.value)} />
                    <span class="hint">{item.dosageDs.length} / {counted(dosageLimit, nouns.character)}</span></div>
                <div class="cell"><label for={`${id}-quantity`}>Množství</label>
                    <input id={`${id}-quantity`} name="quantity" {...marked('quantity')} value={item.quantity} inputMode="decimal" onInput={(event) => set('quantity', event.currentTarget.value)} /></div>
                <div class="cell"><label for={`${id}-reimbursement`}>Úhrada</label>
                    <select id={`${id}-reimbursement`} {...marked('reimbursementMode')} value={item.reimbursementMode} onChange={(event) => set('reimbursementMode', event.currentTarget.value)}>
                        {reimbursements.map((mode) => <option value={mode}>{mode}</option>)}
                    </select></div>
                <div class="cell"><label for={`${id}-diagnosis`}>Diagnóza</label>
                    <input id={`${id}-diagnosis`} name="diagnosis" {...marked('diagnosis')} value={item.diagnosis} onInput={(event) => set('diagnosis', event.currentTarget.value)} /></div>
                <div class="cell"><label for={`${id}-note`}>Poznámka</label>
                    <select id={`${id}-note`} {...marked('dontSubstituteNote')} value={item.dontSubstituteNote} onChange={(event) => set('dontSubstituteNote', event.currentTarget.value)}>
                        {itemNotes.map(([code, label]) => <option value={code}>{label}</option>)}
                        {item.dontSubstituteNote && !itemNotes.some(([code]) => code === item.dontSubstituteNote) &&
                            <option value={item.dontSubstituteNote}>{item.dontSubstituteNote}</option>}
                    </select></div>
            </div>
            {props.fault && <p class="field-error" id={`${id}-fault`}>{props.fault.text}</p>}
            <CodePicker id={`${id}-diagnosis-search`} label="Diagnóza z číselníku MKN-10" codebook="diagnóz MKN-10" search={searchDiagnoses}
                onPick={(hit) => set('diagnosis', hit.code)} />
            {item.groupCode === '2' && (
                <div class="rx-iplp">
                    <h4>Složení IPLP</h4>
                    {item.unreadIplp && !item.iplp.length && (
                        <p class="warning" id={`${id}-unread-iplp`}>Uložené složení nelze přečíst: „{item.unreadIplp}“. Zadejte jeho složky znovu.</p>
                    )}
                    <table class="data">
                        <thead><tr><th>Kód</th><th>Typ kódu</th><th>Název</th><th>Modifikátor</th><th>Množství</th><th>Jednotka</th><th /></tr></thead>
                        <tbody>{item.iplp.map((row, at) => (
                            <tr>
                                <td><input aria-label={`Kód složky ${at + 1}`} value={row.code} size={7} onInput={(event) => setIngredient(at, 'code', event.currentTarget.value)} /></td>
                                <td><select aria-label={`Typ kódu složky ${at + 1}`} value={row.codeType} onChange={(event) => setIngredient(at, 'codeType', event.currentTarget.value)}>
                                    <option value="">surovina</option><option value="HVLP">HVLP (registrovaný)</option></select></td>
                                <td><input aria-label={`Název složky ${at + 1}`} value={row.name} onInput={(event) => setIngredient(at, 'name', event.currentTarget.value)} /></td>
                                <td><input aria-label={`Modifikátor složky ${at + 1}`} value={row.modifier} size={6} onInput={(event) => setIngredient(at, 'modifier', event.currentTarget.value)} /></td>
                                <td><input aria-label={`Množství složky ${at + 1}`} value={row.quantity} size={5} inputMode="decimal" onInput={(event) => setIngredient(at, 'quantity', event.currentTarget.value)} /></td>
                                <td><select aria-label={`Jednotka složky ${at + 1}`} value={row.unit} onChange={(event) => setIngredient(at, 'unit', event.currentTarget.value)}>
                                    {ingredientUnits.map((unit) => <option value={unit}>{unit}</option>)}</select></td>
                                <td><button type="button" class="quiet" onClick={() => props.onChange((now) => ({ ...now, iplp: now.iplp.filter((_, i) => i !== at) }))}>Odebrat</button></td>
                            </tr>
                        ))}</tbody>
                    </table>
                    <button type="button" class="quiet" id={`${id}-add-ingredient`}
                        onClick={() => props.onChange((now) => ({ ...now, iplp: [...now.iplp, { code: '', codeType: '', name: '', modifier: '', quantity: '', unit: 'g' }] }))}>+ Přidat složku</button>
                </div>
            )}
        </fieldset>
    );
}
