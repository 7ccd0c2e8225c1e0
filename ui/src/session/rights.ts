// The page's catalogue of rights, one label each, as the rights editor writes them into an account's rights text.
export const rights = {
    deletePatient: '-- Smazat pacienta z amb.',
    billing: 'Dávky pojišťovnám',
    invoices: 'Faktury pojišťovnám',
    insurers: 'Nastavení pojišťoven',
    trips: 'Kniha jízd',
    cash: 'Pokladna ambulance',
    facilities: 'Pracoviště a EET',
    feeTemplates: 'Ceník poplatků',
} as const;

export type RightLabel = (typeof rights)[keyof typeof rights];
