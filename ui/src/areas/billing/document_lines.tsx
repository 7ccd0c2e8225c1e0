import { showDate } from '../../common/dates';
import { showDiagnosis } from '../../common/code_words';
import { showDecimal, showMoney } from '../../common/numbers';
import type { BatchDocument } from './billing_values';

/// The lines of one document as the batch holds them.
export function DocumentLines({ document: d }: { document: BatchDocument }) {
    return (
        <section class="document-lines" id="document-lines" aria-label={`Řádky dokladu ${d.documentNumber}`}>
            <h3>Doklad č. {d.documentNumber} · {d.insuredNumber} {d.patientName} · IČP {d.icp} · odb. {d.specialtyCode}
                {d.variableSymbol ? ` · VS ${d.variableSymbol}` : ''}{d.requesterIcp ? ` · žadatel ${d.requesterIcp}` : ''}</h3>
            {d.secondaryDiagnoses.length > 0 && <p>Vedlejší diagnózy: {d.secondaryDiagnoses.map(showDiagnosis).join(', ')}</p>}
            {d.procedures.length > 0 && (
                <table class="data" id="document-procedures">
                    <thead><tr><th>Datum</th><th>Kód</th><th>Výkon</th><th>Počet</th><th>Body</th><th>Dg.</th><th>Odb.</th><th>Kv./<wbr />zub</th></tr></thead>
                    <tbody>{d.procedures.map((p) => (
                        <tr><td>{showDate(p.date)}</td><td>{p.code}</td><td>{p.name}</td><td>{p.count}</td><td>{p.points}</td><td>{showDiagnosis(p.diagnosis)}</td>
                            <td>{p.specialty}</td><td>{p.quadrant}{p.tooth}</td></tr>
                    ))}</tbody>
                </table>
            )}
            {d.zulpItems.length > 0 && (
                <table class="data" id="document-items">
                    <thead><tr><th>Datum</th><th>Sk.</th><th>Kód</th><th>Položka</th><th>Množství</th><th>Kč</th><th>Zvýš.</th><th>Dg.</th></tr></thead>
                    <tbody>{d.zulpItems.map((z) => (
                        <tr><td>{showDate(z.date)}</td><td>{z.groupCode}</td><td>{z.itemCode}</td><td>{z.itemName}</td>
                            <td>{showDecimal(z.quantity)}</td><td>{showMoney(z.reimbursementKc)}</td><td>{z.increasedReimbursement}</td><td>{showDiagnosis(z.diagnosis)}</td></tr>
                    ))}</tbody>
                </table>
            )}
            {d.transportRows.length > 0 && (
                <table class="data">
                    <thead><tr><th>Datum</th><th>km</th><th>Odkud</th><th>Kam</th><th>Kč</th></tr></thead>
                    <tbody>{d.transportRows.map((t) => (
                        <tr><td>{showDate(t.date)}</td><td>{t.km}</td><td>{t.fromStreet} {t.fromCity}</td><td>{t.toStreet} {t.toCity}</td><td>{showMoney(t.priceKc)}</td></tr>
                    ))}</tbody>
                </table>
            )}
            {d.registrationRows.length > 0 && (
                <table class="data">
                    <thead><tr><th>Č. pojištěnce</th><th>Jméno</th><th>Registrace</th><th>Kč</th></tr></thead>
                    <tbody>{d.registrationRows.map((r) => (
                        <tr><td>{r.insuredNumber}</td><td>{r.lastName} {r.firstName}</td><td>{showDate(r.registrationDate)}</td><td>{showMoney(r.capitationPriceKc)}</td></tr>
                    ))}</tbody>
                </table>
            )}
        </section>
    );
}
