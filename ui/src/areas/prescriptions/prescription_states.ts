// The drug agency's states of a document and of a voucher, as a person reads them; the stored code stays.
const states: Record<string, string> = {
    NEODESLANO: 'neodesláno',
    VYSTAVEN: 'vystaven v SÚKL',
    ZRUSEN: 'zrušen',
    VYDAN: 'vydán',
    CASTECNE_VYDAN: 'částečně vydán',
    CHYBA: 'chyba odeslání',
    PREDEPSANY: 'předepsaný',
    KE_SCHVALENI: 'ke schválení',
    SCHVALENY: 'schválený',
    ZAMITNUTY: 'zamítnutý',
    NEVYZADUJE_SCHVALENI: 'nevyžaduje schválení',
    CEKA_NA_PODKLADY: 'čeká na podklady',
    VYDANY: 'vydaný',
    CASTECNE_VYDANY: 'částečně vydaný',
    ZRUSENY: 'zrušený',
    UZAVRENY: 'uzavřený',
};

export const stateWord = (code: string | null | undefined) => {
    const text = (code ?? '').trim();
    return states[text.toUpperCase()] ?? text;
};
