import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { SessionContext, type Session } from '../../session/session';
import { Notices } from '../../common/notices';
import { QuestionBox } from '../../common/question';
import { answer, ProgramRefusal, replied, sent, refusal } from '../../../test/program';
import { resetSync } from './codebook_sync';
import { Codebooks, type CodebookVersion } from './codebooks';

const session = (role: string) => ({ username: 'jana', role, prava: '', workplaceId: 1, availableWorkplaces: [] }) as unknown as Session;

/// Opens the screen and waits for every reply that it asked for as it opened.
async function show(role = 'Správce') {
    const view = render(
        <SessionContext.Provider value={session(role)}>
            <Codebooks readOnly={false} openPatient={() => {}} />
            <QuestionBox />
        </SessionContext.Provider>,
    );
    await replied();
    return view;
}

const version = (code: string, rowCount: number, extra: Partial<CodebookVersion> = {}): CodebookVersion => ({
    code, title: `Číselník ${code}`, provider: 'VZP', version: '1', validFrom: '2026-01-01', sourceUrl: `https://ciselniky.example/${code}`,
    updatedAt: '2026-01-02 10:00:00', rowCount, ...extra,
});

afterEach(resetSync);

describe('the codebooks screen', () => {
    it('marks codebooks without rows as not loaded and shows a failed part of the update as a warning', async () => {
        answer('get_external_codebook_versions', () => [version('jdg4', 0), version('vykony', 0)]);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => ({
            updatedCount: 1, totalRows: 12, vzpDataInterfaceVersion: '6.2.48',
            summaryMessage: 'Aktualizován 1 číselník z záložních dat (0 číselníků již bylo aktuálních a přeskočeno). Celkem 12 záznamů v MariaDB. Nepodařilo se aktualizovat: manifest.json.',
            versions: [version('jdg4', 12), version('vykony', 0)], localFolder: '/srv/ciselniky', fromLocalFolder: true,
            failedCodebooks: [{ code: 'manifest.json', fileName: 'manifest.json' }],
        }));
        await show();
        const list = await screen.findByRole('listbox', { name: 'Verze číselníků' });
        expect(within(list).getAllByText("nenačten")).toHaveLength(2);
        // A codebook never loaded has no time of an update.
        expect(within(list).queryByText('02.01.2026 10:00')).toBeNull();
        // The names that the program's texts send people to.
        expect(screen.getByRole('tab', { name: 'Aktualizace číselníků' }).getAttribute('aria-selected')).toBe('true');
        expect(screen.getByRole('heading', { name: 'Externí číselníky' })).toBeTruthy();
        fireEvent.change(screen.getByLabelText('Zdroj'), { target: { value: 'local' } });
        fireEvent.click(screen.getByRole('button', { name: 'Aktualizovat číselníky' }));
        fireEvent.click(screen.getByRole('button', { name: 'Aktualizovat číselníky' }));
        const summary = await screen.findByText(/Nepodařilo se aktualizovat: manifest\.json\./);
        expect(summary.className).toBe('warning');
        // The versions come with the reply, shown with the summary: a row opened then is the updated one.
        expect(screen.getByText(/Načteno 1 z 2 číselníků\. Chybí: Číselník vykony\./)).toBeTruthy();
        const runs = sent.filter((call) => call.command === 'sync_external_codebooks');
        expect(runs).toEqual([{ command: 'sync_external_codebooks', args: { source: 'local' } }]);
    });

    it('does not call a run that left codebooks unloaded a full update, and names them', async () => {
        answer('get_external_codebook_versions', () => [version('jdg4', 0), version('vykony', 0), version('obce', 0)]);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => ({
            updatedCount: 1, totalRows: 12, vzpDataInterfaceVersion: '',
            summaryMessage: 'Aktualizován 1 číselník z lokální složky (0 číselníků již bylo aktuálních a přeskočeno). Celkem 12 záznamů v MariaDB.',
            versions: [version('jdg4', 12), version('vykony', 0), version('obce', 0)], localFolder: '/srv/ciselniky', fromLocalFolder: true, failedCodebooks: [],
        }));
        render(<Notices />);
        await show();
        fireEvent.click(await screen.findByRole('button', { name: 'Aktualizovat číselníky' }));
        const notice = await screen.findByText('Načteno 1 z 3 číselníků. Chybí: Číselník vykony, Číselník obce.', { selector: '.notice' });
        expect(notice.className).toContain('warning');
        expect(screen.queryByText('Číselníky jsou aktualizovány.')).toBeNull();
    });

    it('shows the program\'s refusal of a missing folder beside the action', async () => {
        answer('get_external_codebook_versions', () => []);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => {
            throw refusal('Lokální složka GDrive s číselníky nebyla nalezena: /srv/talvoran/ciselniky', 'missingHere');
        });
        await show();
        fireEvent.click(await screen.findByRole('button', { name: 'Aktualizovat číselníky' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Lokální složka GDrive s číselníky nebyla nalezena: /srv/talvoran/ciselniky');
        expect(document.getElementById('codebook-folder-advice')!.textContent).toMatch(/vložte do ní soubory číselníků pod těmito názvy: VYKONY\.číslo, JDG4\.číslo, .*Stav\.xml, KrajOkres\.xml, Obec\.xml, vzpkontrol\.zip/);
    });

    it('shows the server\'s words that a run\'s summary ends with apart, after the summary and its interface version', async () => {
        const said = 'Aktualizován 1 číselník z záložních dat (0 již aktuálních a přeskočeno). Celkem 10 záznamů v MariaDB. Nepodařilo se aktualizovat: jdg4. '
            + 'Databázový server nemohl zapsat svůj soubor, nejčastěji proto, že je jeho disk plný; tyto číselníky zůstaly beze změny. '
            + 'Uvolněte místo na disku databázového serveru a aktualizaci spusťte znovu.';
        const detail = 'Chyba při importu číselníku jdg4: Error writing file (Errcode: 28 "No space left on device")';
        answer('get_external_codebook_versions', () => []);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => ({
            updatedCount: 1, totalRows: 10, vzpDataInterfaceVersion: '6.2.48', summaryMessage: `${said} Podrobnosti: ${detail}`, summaryDetail: detail,
            versions: [], localFolder: '/var/lib/talvoran/ciselniky', fromLocalFolder: false, failedCodebooks: [{ code: 'jdg4', fileName: 'JDG4.csv' }],
        }));
        await show();
        fireEvent.click(await screen.findByRole('button', { name: 'Aktualizovat číselníky' }));
        await waitFor(() => expect(document.getElementById('sync-summary')).not.toBeNull());
        const summary = document.getElementById('sync-summary')!;
        expect(summary.textContent).toBe(`${said} Verze datového rozhraní: 6.2.48. Podrobnosti: ${detail}`);
        expect(summary.querySelector('.refusal-detail')!.textContent).toBe(`Podrobnosti: ${detail}`);
        await replied();
    });

    it('says, beside a run without the internet, what each codebook not loaded is and where the local mode looks for its file', async () => {
        answer('get_external_codebook_versions', () => []);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => ({
            updatedCount: 0, totalRows: 0, vzpDataInterfaceVersion: '6.2.48',
            summaryMessage: 'Kontrola externích číselníků dokončena (celkem 0 záznamů v MariaDB). Nepodařilo se aktualizovat: manifest.json, stav, krajokres, obec.',
            versions: [version('stav', 0, { title: 'Číselník rodinného stavu (Stav)' }), version('krajokres', 0, { title: 'Číselník krajů a okresů (KrajOkres)' }),
                version('obec', 0, { title: 'Číselník obcí a PSČ (Obec)' })],
            localFolder: '/var/lib/talvoran/ciselniky', fromLocalFolder: false,
            failedCodebooks: [{ code: 'manifest.json', fileName: 'manifest.json' }, { code: 'stav', fileName: 'Stav.xml' },
                { code: 'krajokres', fileName: 'KrajOkres.xml' }, { code: 'obec', fileName: 'Obec.xml' }],
        }));
        await show();
        fireEvent.click(await screen.findByRole('button', { name: 'Aktualizovat číselníky' }));
        // The program's own sentence stays as it is; the advice stands beside it.
        expect((await screen.findByText(/Nepodařilo se aktualizovat: manifest\.json, stav, krajokres, obec\./)).id).toBe('sync-summary');
        const advice = document.getElementById('codebook-sync-advice')!;
        expect([...advice.querySelectorAll('li')].map((line) => line.textContent)).toEqual([
            'seznam číselníků na serveru číselníků (manifest.json): server nebyl dostupný, zřejmě chybí připojení k internetu',
            'Číselník rodinného stavu (Stav) (soubor Stav.xml)', 'Číselník krajů a okresů (KrajOkres) (soubor KrajOkres.xml)', 'Číselník obcí a PSČ (Obec) (soubor Obec.xml)',
        ]);
        expect(advice.textContent).toContain('Bez internetu vložte soubory číselníků do složky /var/lib/talvoran/ciselniky a zvolte zdroj „Z lokální složky“.');
        expect(advice.textContent).toMatch(/Názvy souborů: VYKONY\.číslo, .*DLP….CSV, Stav\.xml/);
    });

    it('says in Czech what a cut connection left of the update, with the program\'s words below', async () => {
        answer('get_external_codebook_versions', () => []);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('sync_external_codebooks', () => {
            throw new ProgramRefusal('chyba spojení s databází: Server has gone away', 'noConnection');
        });
        await show();
        fireEvent.click(await screen.findByRole('button', { name: 'Aktualizovat číselníky' }));
        const refusal = await screen.findByRole('alert');
        expect(refusal.querySelector('.work-refusal-cause')?.textContent).toBe(
            'Aktualizace číselníků se nedokončila. Spojení s databází se přerušilo. Platí dosavadní číselníky: každý číselník se načítá celý, nebo vůbec.');
        expect(refusal.querySelector('.work-refusal-detail')?.textContent).toBe('Podrobnosti: chyba spojení s databází: Server has gone away');
    });

    it('sends a version back with its stored source unless that was edited, after asking', async () => {
        answer('get_external_codebook_versions', () => [version('vykony', 9000)]);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        answer('update_external_codebook_version', () => null);
        await show();
        const list = await screen.findByRole('listbox', { name: 'Verze číselníků' });
        fireEvent.dblClick(within(list).getByText('Číselník vykony'));
        const field = await screen.findByLabelText('Verze *');
        fireEvent.input(field, { target: { value: '' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit verzi' }));
        expect(await screen.findByText('Vyplňte pole „Verze“.')).toBeTruthy();
        fireEvent.input(field, { target: { value: '1285' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit verzi' }));
        expect((await screen.findByText(/může tento číselník přeskočit/)).textContent).toContain('verzi 1285');
        fireEvent.click(screen.getByRole('button', { name: 'Zapsat verzi' }));
        await waitFor(() => expect(sent.some((call) => call.command === 'update_external_codebook_version')).toBe(true));
        expect(sent.find((call) => call.command === 'update_external_codebook_version')!.args).toEqual({
            input: { code: 'vykony', version: '1285', validFrom: '2026-01-01', sourceUrl: 'https://ciselniky.example/vykony' },
        });
        await replied('update_external_codebook_version', 'get_external_codebook_versions');
    });

    it('gives others the search alone, captioned by the codebook, with its empty notice', async () => {
        answer('search_external_codebook', (args) => ({
            codebookKey: args.codebookKey, totalCount: args.codebookKey === 'cis_obce' ? 0 : 2,
            columns: ['Kód', 'Název', 'Skupina', '', '', '', ''],
            rows: args.codebookKey === 'cis_obce' ? [] : [{ code: 'J06.9', name: 'Akutní infekce', col1: 'X', col2: 'skryté', col3: '', col4: '', col5: '', badge: '' }],
        }));
        await show('Sestra');
        expect(screen.queryByRole('button', { name: 'Aktualizovat číselníky' })).toBeNull();
        const list = await screen.findByRole('listbox', { name: 'Číselník Diagnózy MKN-10' });
        expect(within(list).getByText('Akutní infekce')).toBeTruthy();
        expect(screen.getAllByRole('columnheader').map((cell) => cell.textContent)).toEqual(['Kód', 'Název', 'Skupina']);
        fireEvent.change(screen.getByLabelText('Číselník'), { target: { value: 'cis_obce' } });
        // The update is the administrator's: a tab that this account does not have is not named.
        await waitFor(() => expect(document.getElementById('codebook-empty')?.textContent).toMatch(/ je prázdný\. Číselníky načítá administrátor programu: požádejte jej o jejich aktualizaci\.$/));
        fireEvent.click(screen.getByRole('tab', { name: 'Verze číselníků' }));
        expect(screen.queryByRole('button', { name: 'Aktualizovat číselníky' })).toBeNull();
        expect(screen.queryByText('Další akce')).toBeNull();
        expect(sent.some((call) => call.command === 'search_external_codebook' && call.args.codebookKey === 'cis_obce')).toBe(true);
        await replied('get_external_codebook_versions');
    });

    it("shows when each codebook was updated on the practice's clock, not on the database's UTC one", async () => {
        const zone = process.env.TZ;
        process.env.TZ = 'Europe/Prague';
        try {
            answer('get_external_codebook_versions', () => [version('jdg4', 12, { updatedAt: '02.01.2026 10:00' }), version('vykony', 5, { updatedAt: '01.07.2026 22:30' })]);
            answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
            await show();
            const list = await screen.findByRole('listbox', { name: 'Verze číselníků' });
            expect(within(list).getByText('02.01.2026 11:00')).toBeTruthy();
            expect(within(list).getByText('02.07.2026 00:30')).toBeTruthy();
        } finally {
            if (zone === undefined) delete process.env.TZ;
            else process.env.TZ = zone;
        }
    });

    it('sorts by the time of the update across months and years, not by its text', async () => {
        answer('get_external_codebook_versions', () => [
            version('jdg4', 12, { updatedAt: '02.01.2026 10:00' }), version('vykony', 5, { updatedAt: '31.12.2025 09:00' }),
            version('obce', 7, { updatedAt: '15.03.2025 08:00' }),
        ]);
        answer('get_ftp_publish_status', () => ({ available: false, localDir: '', remoteHost: '', remotePath: '', webBaseUrl: '', configPath: '' }));
        await show();
        const list = await screen.findByRole('listbox', { name: 'Verze číselníků' });
        const codes = () => within(list).getAllByRole('option').map((row) => row.getAttribute('data-key'));
        fireEvent.click(screen.getByRole('columnheader', { name: 'Aktualizováno' }));
        expect(codes()).toEqual(['obce', 'vykony', 'jdg4']);
        fireEvent.click(screen.getByRole('columnheader', { name: /Aktualizováno/ }));
        expect(codes()).toEqual(['jdg4', 'vykony', 'obce']);
    });

    it('offers publishing only where the program says it is available, and runs it once', async () => {
        answer('get_external_codebook_versions', () => []);
        for (const available of [false, true]) {
            answer('get_ftp_publish_status', () => ({ available, localDir: '/data/ciselniky', remoteHost: 'ftp.local', remotePath: '/c', webBaseUrl: '', configPath: '' }));
            const { unmount } = await show();
            fireEvent.click(await screen.findByText('Další akce'));
            await waitFor(() => expect(sent.filter((call) => call.command === 'get_ftp_publish_status').length).toBeGreaterThan(available ? 1 : 0));
            await replied('get_ftp_publish_status');
            expect(screen.queryByRole('button', { name: 'Publikovat číselníky' }) !== null).toBe(available);
            if (!available) unmount();
        }
        answer('publish_codebooks_to_ftp', () => ({ uploadedFiles: ['VYKONY.1'], skippedCount: 3, summaryMessage: 'Nahráno 1 souborů, 3 beze změny.' }));
        fireEvent.click(screen.getByRole('button', { name: 'Publikovat číselníky' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Publikovat' }));
        expect(await screen.findByText('Nahráno 1 souborů, 3 beze změny.')).toBeTruthy();
        expect(sent.filter((call) => call.command === 'publish_codebooks_to_ftp')).toEqual([{ command: 'publish_codebooks_to_ftp', args: { forceAll: false } }]);
    });
});
