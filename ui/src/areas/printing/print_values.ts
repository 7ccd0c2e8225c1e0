// Every text of a print job arrives formatted: the print program prints what it is given.
import { useEffect, useState } from 'preact/hooks';
import { invoke, type Reply } from '../../common/bridge';

export type Facility = Reply<'get_clinic_facilities'>[number];

const pad = (n: number) => String(n).padStart(2, '0');

/// "dd.mm.yyyy" from a stored date (ISO or Czech), or the text as it stands.
export function paperDate(stored: string): string {
    const text = stored.trim();
    const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
    if (iso) return `${iso[3]}.${iso[2]}.${iso[1]}`;
    const czech = /^(\d{1,2})\.(\d{1,2})\.(\d{4})/.exec(text);
    if (czech) return `${pad(Number(czech[1]))}.${pad(Number(czech[2]))}.${czech[3]}`;
    return text;
}

/// A stored quantity ("2.000") as the form prints it ("2", "2,5").
export function paperQuantity(stored: string): string {
    const number = Number(stored.replace(',', '.'));
    if (!Number.isFinite(number)) return stored;
    return String(Math.round(number * 1000) / 1000).replace('.', ',');
}

/// The workplace of the session, for the stamp and the header of a print.
export function useFacility(workplaceId: number) {
    const [facility, setFacility] = useState<Facility | null>(null);
    useEffect(() => {
        invoke('get_clinic_facilities').then(
            (all) => setFacility(all.find((one) => one.id === workplaceId) ?? all[0] ?? null),
            () => setFacility(null),
        );
    }, [workplaceId]);
    return facility;
}
