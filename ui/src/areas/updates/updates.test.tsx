import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { Updates } from './updates';

const staged = {
    currentVersion: '4.0.33', remoteVersion: '4.0.34', updateAvailable: true, downloadedReady: true, stagedFilePath: '/tmp/talvoran_4.0.34',
    fileSize: 1048576, publishedAt: '28.12.2026 10:00', releaseNotes: 'Opravy tisku', webBaseUrl: 'https://aktualizace.example/', remoteFtpPath: '',
    canPublishToFtp: false, localReleaseExePath: '', localReleaseExeExists: false, statusMessage: 'Nová verze 4.0.34 je stažena a připravena k okamžitému přepnutí.',
};
const applied = () => sent.filter((call) => call.command === 'apply_staged_app_update');

describe('an update', () => {
    it('is applied only after the backup is confirmed and the switch agreed to', async () => {
        answer('check_and_prepare_app_update', () => staged);
        answer('apply_staged_app_update', () => 'Aktualizace na verzi 4.0.34 proběhla úspěšně. Program se nyní restartuje...');
        answer('open_external_url', () => true);
        render(<LoggedIn><Updates readOnly={false} openPatient={() => {}} /></LoggedIn>);
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat aktualizace' }));
        await screen.findByText('Opravy tisku');
        expect(sent.find((call) => call.command === 'check_and_prepare_app_update')!.args).toEqual({ forceDownload: false });

        fireEvent.click(screen.getByRole('button', { name: 'Použít aktualizaci…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Ne' }));
        await waitFor(() => expect(screen.queryByText(/Je záloha hotová/)).toBeNull());
        expect(applied()).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: 'Použít aktualizaci…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Ano, záloha je hotová' }));
        await screen.findByText(/Použít aktualizaci na verzi 4\.0\.34\? Program se ihned ukončí/);
        fireEvent.click(screen.getByRole('button', { name: 'Použít aktualizaci' }));
        await screen.findByText(/proběhla úspěšně/);
        expect(applied()).toHaveLength(1);

        fireEvent.click(screen.getByText('Stránka s aktualizacemi'));
        await waitFor(() => expect(sent.find((call) => call.command === 'open_external_url')?.args).toEqual({ url: 'https://aktualizace.example/' }));
        await replied('open_external_url');
    });

    it('is published only where the release is built, with the typed version and notes once agreed to', async () => {
        answer('check_and_prepare_app_update', () => ({ ...staged, canPublishToFtp: true, localReleaseExePath: '/build/talvoran', localReleaseExeExists: true }));
        answer('publish_app_update_to_ftp', () => ({ version: '4.0.35', exeFileName: 'talvoran', fileSize: 1048576, sha256: 'ab'.repeat(32),
            webUrl: 'https://aktualizace.example/talvoran', summaryMessage: 'Soubor version.json pro verzi 4.0.35 byl úspěšně nahrán na FTP do /a.' }));
        render(<LoggedIn><Updates readOnly={false} openPatient={() => {}} /></LoggedIn>);
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat aktualizace' }));
        fireEvent.input(await screen.findByLabelText('Verze'), { target: { value: ' 4.0.35 ' } });
        fireEvent.input(screen.getByLabelText('Novinky'), { target: { value: 'Rychlejší tisk' } });
        fireEvent.click(screen.getByLabelText('Nahrát jen popis verze (program na serveru zůstane)'));
        fireEvent.click(screen.getByRole('button', { name: 'Publikovat verzi' }));
        await screen.findByText(/Publikovat jen popis verze 4\.0\.35\?/);
        fireEvent.click(screen.getByRole('button', { name: 'Zpět' }));
        await waitFor(() => expect(screen.queryByText(/Publikovat jen popis/)).toBeNull());
        expect(sent.filter((call) => call.command === 'publish_app_update_to_ftp')).toHaveLength(0);

        fireEvent.click(screen.getByRole('button', { name: 'Publikovat verzi' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Publikovat' }));
        await screen.findByText(/byl úspěšně nahrán/);
        expect(sent.filter((call) => call.command === 'publish_app_update_to_ftp').map((call) => call.args))
            .toEqual([{ customVersion: '4.0.35', releaseNotes: 'Rychlejší tisk', manifestOnly: true }]);
    });

    it('offers no publishing on a practice\'s computer', async () => {
        answer('check_and_prepare_app_update', () => staged);
        render(<LoggedIn><Updates readOnly={false} openPatient={() => {}} /></LoggedIn>);
        fireEvent.click(screen.getByRole('button', { name: 'Zkontrolovat aktualizace' }));
        await screen.findByText('Opravy tisku');
        expect(screen.queryByRole('button', { name: 'Publikovat verzi' })).toBeNull();
    });
});
