// The program ends a refusal with these words where the row it was to read or write is no longer stored: mostly one
// that another workstation deleted meanwhile. A screen then leaves the row and offers its list.
export const goneRecordWords = 'záznam už v databázi není';

export const isGone = (text: string) => text.includes(goneRecordWords);
