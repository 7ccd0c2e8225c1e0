import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { answer, detailed, ProgramRefusal, refusal as programRefusal, sendEvent, sent } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { listenApp, type Farewell } from '../../common/app_events';
import { Backup } from './backup';
import { restoreQuestion } from './restore_checks';

const manifest = {
    appName: 'Talvoran AIS', appVersion: '4.0.33', databaseName: 'archiv', createdAtIso: '2026-12-01T10:00:00', createdAtCz: '01.12.2026 10:00:00',
    patientsCount: 120, visitsCount: 900, proceduresCount: 1500, prescriptionsCount: 300, documentsCount: 12, sqlFileName: 'talvoranais_dump.sql',
};
const inspection = { zipPath: '/zalohy/z.zip', fileSizeBytes: 2097152, hasManifest: true, manifest, sqlEntryName: 'talvoranais_dump.sql', activeDatabaseName: 'talvoranais',
    tablesNotInBackup: [] as string[] };

function open() {
    render(<LoggedIn><Backup readOnly={false} openPatient={() => {}} /></LoggedIn>);
}
const type = (selector: string, text: string) => fireEvent.input(document.querySelector(selector)!, { target: { value: text } });
const calls = (command: string) => sent.filter((call) => call.command === command);

describe('a backup', () => {
    beforeEach(() => localStorage.clear());

    it('is not made by choosing its place, and its result goes when the path changes', async () => {
        let choose = (_path: string | null) => {};
        answer('pick_backup_save_path', () => new Promise((done) => (choose = done)));
        answer('create_database_backup_zip', (args) => ({
            zipPath: args.targetZipPath, fileSizeBytes: 1024, databaseName: 'talvoranais', createdAtCz: '29.12.2026 18:00:00', patientsCount: 1,
            visitsCount: 2, summaryMessage: `Záloha databáze 'talvoranais' byla úspěšně uložena do souboru ${args.targetZipPath} (0.00 MB • 1 pacientů).`,
        }));
        open();
        const path = document.querySelector('#backup-form [name=targetZipPath]') as HTMLInputElement;
        type('#backup-form [name=targetZipPath]', '/home/sestra/Dokumenty/vecer.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        await screen.findByText(/uložena do souboru \/home\/sestra\/Dokumenty\/vecer\.zip/);

        fireEvent.click(screen.getByRole('button', { name: 'Vybrat místo…' }));
        await waitFor(() => expect(calls('pick_backup_save_path')).toHaveLength(1));
        expect(screen.queryByRole('status')).toBeNull();
        expect(calls('pick_backup_save_path')[0]!.args).toEqual({ defaultDir: '/home/sestra/Dokumenty' });
        choose('/media/usb/jina.zip');
        await waitFor(() => expect(path.value).toBe('/media/usb/jina.zip'));
        expect(screen.queryByText(/byla úspěšně uložena/)).toBeNull();
        expect(calls('create_database_backup_zip')).toHaveLength(1);
    });

    it('without a place asks for one first, showing no busy mark until it is chosen', async () => {
        let choose = (_path: string | null) => {};
        answer('pick_backup_save_path', () => new Promise((done) => (choose = done)));
        let finish = (_reply: unknown) => {};
        const held = new Promise((done) => (finish = done));
        answer('create_database_backup_zip', () => held);
        open();
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        await waitFor(() => expect(calls('pick_backup_save_path')).toHaveLength(1));
        await new Promise((done) => setTimeout(done, 1100));
        expect(screen.queryByRole('status')).toBeNull();
        choose('/media/usb/vecer.zip');
        expect((await screen.findByRole('status')).textContent).toMatch(/ 0 s$/);
        finish({ zipPath: '/media/usb/vecer.zip', fileSizeBytes: 0, databaseName: 'talvoranais', createdAtCz: '', patientsCount: 0, visitsCount: 0, summaryMessage: 'Hotovo.' });
        await screen.findByText('Hotovo.');
    });

    it('proposes its name in a folder, the last one used once a backup was made there', async () => {
        answer('get_default_backup_filename', (args) => `${args.defaultDir ?? '/home/sestra/Dokumenty'}/Zaloha_talvoranais_20261229_180000.zip`);
        answer('create_database_backup_zip', (args) => ({
            zipPath: args.targetZipPath, fileSizeBytes: 0, databaseName: 'talvoranais', createdAtCz: '', patientsCount: 0, visitsCount: 0, summaryMessage: 'Hotovo.',
        }));
        open();
        const path = document.querySelector('#backup-form [name=targetZipPath]') as HTMLInputElement;
        fireEvent.click(screen.getByRole('button', { name: 'Navrhnout název' }));
        await waitFor(() => expect(path.value).toBe('/home/sestra/Dokumenty/Zaloha_talvoranais_20261229_180000.zip'));
        expect(screen.queryByRole('status')).toBeNull();
        type('#backup-form [name=targetZipPath]', '/media/usb/zalohy/prvni.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        await screen.findByText('Hotovo.');
        fireEvent.click(screen.getByRole('button', { name: 'Navrhnout název' }));
        await waitFor(() => expect(path.value).toBe('/media/usb/zalohy/Zaloha_talvoranais_20261229_180000.zip'));
        expect(calls('get_default_backup_filename').map((call) => call.args.defaultDir)).toEqual([undefined, '/media/usb/zalohy']);
    });
});

describe('a restore', () => {
    it('shows no busy mark while its backup is chosen, and inspects the one chosen', async () => {
        let choose = (_path: string | null) => {};
        answer('pick_backup_open_path', () => new Promise((done) => (choose = done)));
        answer('inspect_database_backup_zip', () => inspection);
        open();
        fireEvent.click(screen.getByRole('button', { name: 'Vybrat zálohu…' }));
        await waitFor(() => expect(calls('pick_backup_open_path')).toHaveLength(1));
        expect(screen.queryByRole('status')).toBeNull();
        choose('/zalohy/z.zip');
        await screen.findByText(/Záloha pochází z databáze 'archiv'/);
        expect(calls('inspect_database_backup_zip').map((call) => call.args)).toEqual([{ zipPath: '/zalohy/z.zip' }]);
    });

    it('names what it replaces, warns of another database, and first offers a backup', async () => {
        expect(restoreQuestion(inspection)).toMatch(/^Obnova přepíše data databáze 'talvoranais' zálohou ze dne 01\.12\.2026 10:00:00\. .*120 pacientů.*z jiné databáze!.*Pokračovat\?$/);
        expect(restoreQuestion({ ...inspection, hasManifest: false, manifest: null })).toMatch(/zálohou ze dne neznámého data\. Záloha nemá popis obsahu\./);
        // Each count agrees with its noun.
        const small = { ...manifest, patientsCount: 1, visitsCount: 3, proceduresCount: 5, prescriptionsCount: 2, documentsCount: 0 };
        expect(restoreQuestion({ ...inspection, manifest: small })).toContain(': 1 pacient, 3 návštěvy, 5 výkonů, 2 recepty, 0 dokumentů.');

        answer('inspect_database_backup_zip', () => inspection);
        answer('restore_database_backup_zip', () => { throw 'Chyba při obnově databáze ze zálohy: ERROR 1064. Databáze zůstala beze změny.'; });
        open();
        type('#restore-form [name=zipPath]', '/zalohy/z.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Prohlédnout' }));
        await screen.findByText(/Záloha pochází z databáze 'archiv'/);
        fireEvent.click(screen.getByRole('button', { name: 'Obnovit z této zálohy…' }));
        await screen.findByText(/nebyla vytvořena záloha současných dat/);
        fireEvent.click(screen.getByRole('button', { name: 'Nejprve zálohovat' }));
        await waitFor(() => expect(screen.queryByText(/nebyla vytvořena záloha/)).toBeNull());
        expect(calls('restore_database_backup_zip')).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: 'Obnovit z této zálohy…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Obnovit' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Chyba při obnově databáze ze zálohy: ERROR 1064. Databáze zůstala beze změny.');
        expect(calls('restore_database_backup_zip')[0]!.args).toEqual({ zipPath: '/zalohy/z.zip' });
    });

    it('says after a lost connection or of a damaged archive whether the data stayed as before the restore, from the refusal alone', async () => {
        const lost = 'Chyba při obnově databáze ze zálohy: spojení s databázovým serverem se přerušilo.';
        const cut = 'Nelze rozbalit ZIP soubor zálohy: archiv ZIP je neúplný, chybí jeho konec (soubor byl zřejmě uložen nebo zkopírován jen zčásti). Databáze zůstala beze změny.';
        const unchanged = [{ key: 'dataUnchanged', label: 'Databáze', stored: null }];
        const cases: [ProgramRefusal, string][] = [
            [programRefusal(lost, 'noConnection', unchanged), 'Spojení s databází se přerušilo. Databáze zůstala ve stavu před obnovou.'],
            [programRefusal(lost, 'noConnection'), 'Spojení s databází se přerušilo. Databáze obsahuje buď data z doby před obnovou, nebo celá data ze zálohy, nikdy část obojího; po novém připojení program řekne která.'],
            // An archive that cannot be read is said in Czech by its kind too.
            [programRefusal(cut, 'damagedArchive', unchanged), 'Soubor není celý archiv ZIP nebo je poškozený (například neúplně zkopírovaný). Databáze zůstala ve stavu před obnovou.'],
        ];
        answer('inspect_database_backup_zip', () => inspection);
        open();
        for (const [refused, stays] of cases) {
            answer('restore_database_backup_zip', () => { throw refused; });
            type('#restore-form [name=zipPath]', '/zalohy/z.zip');
            fireEvent.click(screen.getByRole('button', { name: 'Prohlédnout' }));
            fireEvent.click(await screen.findByRole('button', { name: 'Obnovit z této zálohy…' }));
            fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
            fireEvent.click(await screen.findByRole('button', { name: 'Obnovit' }));
            await waitFor(() => expect(document.querySelector('#restore-error .work-refusal-cause')?.textContent)
                .toBe(`Obnova ze zálohy se nedokončila. ${stays}`));
        }
    });

    it('names the tables that it would empty, in its inspection and in its question', async () => {
        expect(restoreQuestion(inspection)).not.toMatch(/neobsahuje tabulk/);
        expect(restoreQuestion({ ...inspection, tablesNotInBackup: ['dokumenty'] }))
            .toMatch(/ Záloha neobsahuje tabulku dokumenty, v níž má praxe data: obnova ji vyprázdní \(zůstanou v ní jen výchozí údaje programu\)\. Ostatní stanice/);
        const lacking = { ...inspection, tablesNotInBackup: ['dokumenty', 'recepty', 'texty'] };
        expect(restoreQuestion(lacking)).toContain(' Záloha neobsahuje tabulky dokumenty, recepty, texty, v nichž má praxe data: obnova je vyprázdní');

        answer('inspect_database_backup_zip', () => lacking);
        answer('restore_database_backup_zip', () => new Promise(() => {}));
        open();
        type('#restore-form [name=zipPath]', '/zalohy/z.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Prohlédnout' }));
        expect((await screen.findByText(/neobsahuje tabulky/)).id).toBe('tables-not-in-backup');
        fireEvent.click(screen.getByRole('button', { name: 'Obnovit z této zálohy…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
        await screen.findByText(/neobsahuje tabulky dokumenty, recepty, texty, v nichž má praxe data/, { selector: '#question-text' });
        // Refused, the restore never starts.
        fireEvent.click(await screen.findByRole('button', { name: 'Zrušit' }));
        await waitFor(() => expect(document.getElementById('question-text')).toBeNull());
        expect(calls('restore_database_backup_zip')).toHaveLength(0);
    });

});

describe('a backup', () => {
    it('cut off by the database says in Czech what failed and what stays, with the program\'s words below', async () => {
        answer('create_database_backup_zip', () => { throw new ProgramRefusal('Chyba při vytváření zálohy: chyba spojení s databází: Lost connection to server during query', 'noConnection'); });
        open();
        type('#backup-form [name=targetZipPath]', '/zalohy/nova.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        const refusal = await screen.findByRole('alert');
        expect(refusal.querySelector('.work-refusal-cause')?.textContent).toBe('Záloha se nevytvořila. Spojení s databází se přerušilo. '
            + 'Data v databázi zůstala beze změny a dřívější soubor zálohy na tomto místě zůstal, jak byl.');
        expect(refusal.querySelector('.work-refusal-detail')?.textContent).toContain('Lost connection to server during query');
    });

    it('refused for a folder that takes no file says what the program says, and the system\'s words only below', async () => {
        answer('create_database_backup_zip', () => {
            throw detailed('Do složky „/proc“ nelze zapisovat: záloha se nevytvořila, data v databázi zůstala beze změny a dřívější soubor zálohy '
                + 'na tomto místě zůstal, jak byl.', 'No such file or directory', 'fileMissing');
        });
        open();
        type('#backup-form [name=targetZipPath]', '/proc/nova.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        const refusal = await screen.findByRole('alert');
        // Not told again from the system's words, which would say that the folder is not there.
        expect(refusal.textContent).not.toMatch(/neexistuje/);
        expect(refusal.querySelector('.refusal-detail')?.textContent).toBe('Podrobnosti: No such file or directory');
        expect(refusal.textContent).toMatch(/^Do složky „\/proc“ nelze zapisovat: záloha se nevytvořila/);
    });

    it("refused by the system for its folder says in Czech why and what to do, with the system's words below", async () => {
        const text = 'Nelze vytvořit cílovou složku pro uložení zálohy: No such file or directory';
        answer('create_database_backup_zip', () => { throw programRefusal(text, 'fileMissing', [{ key: 'path', label: 'Cesta', stored: '/media/flash' }]); });
        open();
        type('#backup-form [name=targetZipPath]', '/media/flash/zalohy/nova.zip');
        fireEvent.click(screen.getByRole('button', { name: 'Zálohovat' }));
        const refusal = await screen.findByRole('alert');
        expect(refusal.querySelector('.work-refusal-cause')?.textContent).toBe('Záloha se nevytvořila. '
            + 'Složka na té cestě nebo její část neexistuje (například smazaná složka nebo odpojený disk). '
            + 'Data v databázi zůstala beze změny a dřívější soubor zálohy na tomto místě zůstal, jak byl. '
            + 'Zvolte jiné místo (Vybrat místo…), nebo připojte disk, na který se zálohuje.');
        expect(refusal.querySelector('.work-refusal-detail')?.textContent).toBe(`Podrobnosti: ${text}`);
    });
});

describe("the older program's import", () => {
    const omission = { file: 'Navstevy.xml', field: 'Datum', reason: 'den, který v kalendáři není: datum ponecháno prázdné', count: 1, examples: ['„31.2.2024“ (Id n1)'] };
    it('offers the consent only over existing patients, sends it as ticked, and logs the progress lines', async () => {
        answer('check_fm_export_folder', () => ({
            folderPath: '/export', folderExists: true, hasPatientsXml: true, xmlFilesCount: 2, xmlFileNames: ['Navstevy.xml', 'Pacienti.xml'],
            documentsFilesCount: 0, existingPatientsCount: 5, dbConnected: true,
        }));
        answer('run_fm_export_import', () => {
            // The lines come while the command runs.
            sendEvent('fm-import-progress', 'pacienti: 2');
            sendEvent('fm-import-progress', 'navstevy: 14');
            return { summaryMessage: 'Import dat z FileMakeru (/export) byl úspěšně dokončen.', omissions: [omission] };
        });
        // The import replaced the accounts: the session ends with it, and the login is told what was done.
        const ended: Farewell[] = [];
        listenApp({ startAgain: (farewell) => farewell && ended.push(farewell), statusChanged: () => {}, sessionChanged: () => {} });
        open();
        type('#legacy-import-form [name=folderPath]', '/export');
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat složku' }));
        const consent = (await screen.findByLabelText(/Souhlasím s přepsáním stávajících dat \(5 pacientů/)) as HTMLInputElement;
        expect(consent.checked).toBe(false);
        // Unticked, the import cannot start: no question is asked only to hear afterwards that the consent is missing.
        const start = screen.getByRole('button', { name: 'Převzít data…' }) as HTMLButtonElement;
        expect(start.disabled).toBe(true);
        expect(screen.getByText(/lze po zaškrtnutí souhlasu/)).toBeTruthy();
        fireEvent.click(consent);
        expect(start.disabled).toBe(false);
        expect(screen.queryByText(/lze po zaškrtnutí souhlasu/)).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Převzít data…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
        await screen.findByText(/Současná data \(5 pacientů\) budou přepsána/);
        fireEvent.click(screen.getByRole('button', { name: 'Převzít data' }));
        await waitFor(() => expect(ended).toHaveLength(1));
        expect(ended[0]).toEqual({
            title: 'Převzetí dat dokončeno', summary: 'Import dat z FileMakeru (/export) byl úspěšně dokončen.', log: ['pacienti: 2', 'navstevy: 14'], omissions: [omission],
        });
        expect([...document.querySelectorAll('#import-log li')].map((line) => line.textContent)).toEqual(['pacienti: 2', 'navstevy: 14']);
        expect(calls('run_fm_export_import')[0]!.args).toEqual({ folderPath: '/export', allowOverwrite: true });
    });

    it('that lost its server after the load says what the program says, not that the earlier data stay', async () => {
        answer('check_fm_export_folder', () => ({
            folderPath: '/export', folderExists: true, hasPatientsXml: true, xmlFilesCount: 1, xmlFileNames: ['Pacienti.xml'],
            documentsFilesCount: 0, existingPatientsCount: 0, dbConnected: true,
        }));
        const said = 'Data staršího programu ze složky /export (spuštěné 1.1.2027 10:00) se načetla: 2 pacienti, 0 návštěv, 0 výkonů, '
            + '0 receptů, 0 dokumentů (0 se souborem v DB), 0 dávek a 0 faktur. Převzetí se však nepodařilo uzavřít, protože spojení '
            + 's databázovým serverem se přerušilo; co se s daty stalo, řekne program při příštím spuštění.';
        answer('run_fm_export_import', () => { throw `${said} Podrobnosti: chyba spojení s databází: Server has gone away`; });
        open();
        type('#legacy-import-form [name=folderPath]', '/export');
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat složku' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Převzít data…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Převzít data' }));
        const refusal = await screen.findByRole('alert');
        expect(refusal.textContent).toBe(`${said} Podrobnosti: chyba spojení s databází: Server has gone away`);
        expect(refusal.textContent).not.toMatch(/zůstávají dosavadní data/);
    });

    it('says why nothing can be taken over from a folder that is missing, unreadable or no export, and offers no consent', async () => {
        const cases: [Partial<Record<string, unknown>>, RegExp][] = [
            [{ folderExists: false }, /^Složka neexistuje nebo není dostupná .* Z této složky nelze nic převzít\.$/],
            [{ unreadableBecause: 'Permission denied', unreadableKind: 'noPermission' }, /^Obsah složky nelze přečíst\. Na to místo nemá program oprávnění .* Z této složky nelze nic převzít\.Podrobnosti: Permission denied$/],
            [{ hasPatientsXml: false }, /^Ve složce chybí Pacienti\.xml: .* Z této složky nelze nic převzít\.$/],
            [{ dbConnected: false }, /^Databáze není připojena, takže data nyní převzít nelze\.$/],
        ];
        open();
        for (const [shown, said] of cases) {
            answer('check_fm_export_folder', () => ({
                folderPath: '/export', folderExists: true, hasPatientsXml: true, xmlFilesCount: 0, xmlFileNames: [], documentsFilesCount: 0,
                existingPatientsCount: 5, dbConnected: true, unreadableBecause: '', unreadableKind: '', ...shown,
            }));
            type('#legacy-import-form [name=folderPath]', '/export');
            fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat složku' }));
            await waitFor(() => expect(document.querySelector('#folder-problem')?.textContent).toMatch(said));
            expect(document.querySelector('#overwrite-consent')).toBeNull();
            expect(screen.queryByRole('button', { name: 'Převzít data…' })).toBeNull();
        }
    });
});
