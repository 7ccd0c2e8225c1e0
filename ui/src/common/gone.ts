// The program ends a refusal with these words where the row it was to read or write is no longer stored: mostly one
// that another workstation deleted meanwhile. A screen then leaves the row and offers its list.
export const goneRecordWords = 'záznam už v databázi není';
// A save or delete of a record that this station opened, which another one deleted: the program says so whole.
const deletedElsewhereWords = 'smazala jiná stanice';

export const isGone = (text: string) => text.includes(goneRecordWords) || text.includes(deletedElsewhereWords);

/// What a screen says when its save or delete found the record deleted at another workstation, with what it reads
/// again without the record („Seznam poplatků“, „Diář“): the program's own sentence where it gave one, else what a save
/// of a record gone means.
export function goneRefusal(text: string, list: string): string {
    const at = text.indexOf('Záznam');
    const said = at >= 0 && text.includes(deletedElsewhereWords, at) ? text.slice(at) : 'Záznam mezitím smazala jiná stanice; nic se neuložilo.';
    return `${said} ${list} je načten znovu.`;
}
