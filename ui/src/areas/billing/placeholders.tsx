import { openArea } from '../../common/app_events';
import { accessTo } from '../../session/areas';
import { rights } from '../../session/rights';
import { useSession } from '../../session/session';
import './billing.css';

// A fresh installation's default data carries stand-ins for the codes that only the practice's contract gives: the
// insurers' contract IČZ and the first workplace's IČZ and IČP. A batch or an invoice that carries one of them is
// refused by the insurer, so each screen that sends one out says so first and leads to where the code is set.
export const seededIcz = '00000000';
export const seededIcp = '00000001';
export const isSeededIcz = (icz: string) => icz.trim() === seededIcz;
export const isSeededIcp = (icp: string) => icp.trim() === seededIcp;

/// Where a stand-in is replaced by the right value.
export type Place = { kind: 'insurer'; code: string } | { kind: 'workplace'; id: number } | { kind: 'bank' };

export interface Placeholder {
    /// One sentence: what carries the stand-in.
    text: string;
    place: Place;
}

type Workplace = { id: number; name: string; icz: string; icp: string };
type Insurer = { code: string; name: string; contractIcz: string };

export const insurerPlaceholder = (insurer: Insurer): Placeholder => ({
    text: `Pojišťovna ${insurer.code.trim()} ${insurer.name} má smluvní IČZ ${seededIcz}, výchozí hodnotu instalace.`,
    place: { kind: 'insurer', code: insurer.code.trim() },
});

/// The workplace's stand-ins, IČZ and IČP apart.
export function workplacePlaceholders(workplace: Workplace, which: { icz: boolean; icp: boolean } = { icz: true, icp: true }): Placeholder[] {
    const found: string[] = [];
    if (which.icz && isSeededIcz(workplace.icz)) found.push(`IČZ ${seededIcz}`);
    if (which.icp && isSeededIcp(workplace.icp)) found.push(`IČP ${seededIcp}`);
    if (!found.length) return [];
    const name = workplace.name || `č. ${workplace.id}`;
    return [{ text: `Pracoviště ${name} má ${found.join(' a ')}, výchozí hodnotu instalace.`, place: { kind: 'workplace', id: workplace.id } }];
}

export const bankPlaceholder = (): Placeholder => ({
    text: 'Ambulance nemá zapsané číslo účtu: soubor faktury ponese účet 0000000001.',
    place: { kind: 'bank' },
});

/// What the person is told to do about one stand-in, and whether this account may do it itself.
function wayTo(session: ReturnType<typeof useSession>, place: Place): { text: string; open?: () => void; label?: string } {
    if (place.kind === 'insurer') {
        const may = accessTo(session, { right: rights.insurers }) === 'write';
        return may
            ? { text: 'Smluvní IČZ se zapisuje ve formuláři pojišťovny (Pojišťovny).', label: `Otevřít pojišťovnu ${place.code}`,
                open: () => openArea('insurers', place.code) }
            : { text: 'Smluvní IČZ zapíše ve formuláři pojišťovny (Pojišťovny) ten, kdo smí pojišťovny upravovat.' };
    }
    if (place.kind === 'workplace') {
        const may = accessTo(session, { right: rights.cash }) !== 'hidden' && accessTo(session, { right: rights.facilities }) === 'write';
        return may
            ? { text: 'IČZ a IČP pracoviště se zapisují v části Pokladna → Pracoviště a EET.', label: 'Otevřít pracoviště',
                open: () => openArea('practice-cash', `facility:${place.id}`) }
            : { text: 'IČZ a IČP pracoviště zapíše v části Pokladna → Pracoviště a EET ten, kdo smí pracoviště upravovat.' };
    }
    const may = accessTo(session, { adminOnly: true }) === 'write';
    return may
        ? { text: 'Číslo účtu a kód banky se zapisují v části Správa → Nastavení systému (parametry cislo_uctu a kod_banky).',
            label: 'Otevřít nastavení systému', open: () => openArea('settings') }
        : { text: 'Číslo účtu a kód banky zapíše administrátor programu v části Správa → Nastavení systému.' };
}

/// The stand-ins that a batch or an invoice would carry, each with the way to where it is set.
export function PlaceholderWarning(props: { id: string; heading: string; placeholders: Placeholder[] }) {
    const session = useSession();
    if (!props.placeholders.length) return null;
    return (
        <div class="warning placeholders" id={props.id} role="status">
            <p><strong>{props.heading}</strong></p>
            <ul>
                {props.placeholders.map((each, index) => {
                    const way = wayTo(session, each.place);
                    return (
                        <li>
                            {each.text} {way.text}
                            {way.open && <>{' '}<button type="button" class="quiet link" id={`${props.id}-way-${index}`} onClick={way.open}>{way.label}</button></>}
                        </li>
                    );
                })}
            </ul>
        </div>
    );
}

/// The same stand-ins in the question asked before the batch or the invoice goes out.
export const placeholderQuestion = (placeholders: Placeholder[]) =>
    placeholders.length ? ` Pozor: ${placeholders.map((each) => each.text).join(' ')} Pojišťovna takový soubor odmítne.` : '';
