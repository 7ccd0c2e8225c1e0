import type { Reply } from '../../common/bridge';
import { ask } from '../../common/question';
import { counted, nouns } from '../../common/plural';

type Inspection = Reply<'inspect_database_backup_zip'>;

/// Before a step that replaces the data: a backup made here a moment ago, or the person's word that none is wanted.
/// Without one, the backup form takes the focus.
export async function backupOffered(made: boolean, before: string): Promise<boolean> {
    if (made) return true;
    const go = await ask(`Před ${before} nebyla vytvořena záloha současných dat. Doporučujeme nejprve zálohovat.`,
        { yes: 'Pokračovat bez zálohy', no: 'Nejprve zálohovat' });
    if (!go) document.getElementById('make-backup')?.scrollIntoView({ block: 'center' });
    if (!go) (document.querySelector('#backup-form input') as HTMLInputElement | null)?.focus();
    return go;
}

/// The program's tables that the backup lacks and in which the practice has data: the restore empties them.
export function emptiedTables(shown: Inspection): string | null {
    const tables = shown.tablesNotInBackup;
    if (tables.length === 0) return null;
    const one = tables.length === 1;
    const emptied = one ? 'obnova ji vyprázdní (zůstanou v ní jen výchozí údaje programu).'
        : 'obnova je vyprázdní (zůstanou v nich jen výchozí údaje programu).';
    return `Záloha neobsahuje ${one ? 'tabulku' : 'tabulky'} ${tables.join(', ')}, ${one ? 'v níž' : 'v nichž'} má praxe data: ${emptied}`;
}

/// What a restore replaces, named before it runs.
export function restoreQuestion(shown: Inspection): string {
    const manifest = shown.manifest;
    const date = manifest?.createdAtCz || 'neznámého data';
    const parts = [`Obnova přepíše data databáze '${shown.activeDatabaseName}' zálohou ze dne ${date}.`];
    if (manifest)
        parts.push(`Záloha programu ${manifest.appVersion} z databáze '${manifest.databaseName}': ${counted(manifest.patientsCount, nouns.patient)}, ` +
            `${counted(manifest.visitsCount, nouns.visit)}, ${counted(manifest.proceduresCount, nouns.procedure)}, ` +
            `${counted(manifest.prescriptionsCount, nouns.prescription)}, ${counted(manifest.documentsCount, nouns.document)}.`);
    else parts.push('Záloha nemá popis obsahu.');
    if (manifest && manifest.databaseName !== shown.activeDatabaseName) parts.push('Záloha pochází z jiné databáze!');
    const emptied = emptiedTables(shown);
    if (emptied) parts.push(emptied);
    parts.push('Ostatní stanice musí přestat pracovat. Pokračovat?');
    return parts.join(' ');
}
