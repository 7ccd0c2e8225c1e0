// The page's catalogue of rights, one label each, as the rights editor writes them into an account's rights text.
export const rights = {
    deletePatient: '-- Smazat pacienta z amb.',
    billing: 'Dávky pojišťovnám',
} as const;

export type RightLabel = (typeof rights)[keyof typeof rights];
