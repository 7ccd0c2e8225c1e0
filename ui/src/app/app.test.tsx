import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { beforeAll, describe, expect, it } from 'vitest';
import { answer, replied, sent } from '../../test/program';
import { App } from './app';

const status = { dbConnected: true, dbMessage: 'Připojeno k MariaDB (localhost:3306/talvoranais)', dbUrlMasked: '', needsFirstRunSetup: false, programTitle: '' };
const administrator = {
    userId: 1, username: 'talvoran', fullName: 'Správce systému', role: 'Správce', workplaceId: 1, workplaceName: 'Ambulance', icz: '', icp: '',
    specialtyCode: '001', department: '', availableWorkplaces: [{ id: 1, name: 'Ambulance', icp: '', specialtyCode: '001' }], defaultCardType: 'Praktik',
    horniZalozka: '', dolniZalozka: '', rychlaSestava: '', prava: '', mustChangePassword: false,
};
const manifest = {
    appName: 'Talvoran AIS', appVersion: '4.0.33', databaseName: 'talvoranais', createdAtIso: '2026-12-01T10:00:00', createdAtCz: '01.12.2026 10:00:00',
    patientsCount: 120, visitsCount: 900, proceduresCount: 1500, prescriptionsCount: 300, documentsCount: 12, sqlFileName: 'talvoranais_dump.sql',
};

beforeAll(() => {
    HTMLElement.prototype.getBoundingClientRect = () => ({ width: 800, height: 600, top: 0, left: 0, right: 800, bottom: 600, x: 0, y: 0, toJSON: () => ({}) });
});

async function logIn() {
    fireEvent.input(await screen.findByLabelText('Uživatel *'), { target: { value: 'talvoran' } });
    fireEvent.input(screen.getByLabelText('Heslo *'), { target: { value: 'Tajne-heslo-1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Přihlásit' }));
    await screen.findByRole('button', { name: 'Pacienti' });
}

describe('a restore', () => {
    it('ends the session with it: the menu goes, the login says what was restored, and only a new login opens the practice', async () => {
        answer('get_system_status', () => status);
        answer('get_user_login_options', () => ({ found: false, workplaces: [] }));
        answer('login_user', () => administrator);
        answer('get_patients', () => []);
        answer('inspect_database_backup_zip', () => ({
            zipPath: '/zalohy/z.zip', fileSizeBytes: 2097152, hasManifest: true, manifest, sqlEntryName: 'talvoranais_dump.sql', activeDatabaseName: 'talvoranais', tablesNotInBackup: [],
        }));
        answer('restore_database_backup_zip', () => ({
            databaseName: 'talvoranais', patientsCount: 120, visitsCount: 900, proceduresCount: 1500, prescriptionsCount: 300, documentsCount: 12,
            summaryMessage: 'Obnova databáze talvoranais dokončena: načteno 120 pacientů.',
        }));
        render(<App />);
        await logIn();
        fireEvent.click(screen.getByRole('button', { name: 'Správa ▾' }));
        fireEvent.click(screen.getByRole('menuitem', { name: 'Zálohování' }));
        fireEvent.input(await screen.findByLabelText('Soubor zálohy k obnově'), { target: { value: '/zalohy/z.zip' } });
        fireEvent.click(screen.getByRole('button', { name: 'Prohlédnout' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Obnovit z této zálohy…' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Pokračovat bez zálohy' }));
        const statusAsked = sent.filter((call) => call.command === 'get_system_status').length;
        fireEvent.click(await screen.findByRole('button', { name: 'Obnovit' }));

        expect(await screen.findByText('Obnova dokončena')).toBeTruthy();
        expect(document.getElementById('finished-summary')!.textContent).toBe('Obnova databáze talvoranais dokončena: načteno 120 pacientů.');
        await screen.findByRole('button', { name: 'Přihlásit' });
        expect(screen.queryByRole('button', { name: 'Pacienti' })).toBeNull();
        expect(screen.queryByRole('navigation')).toBeNull();
        // The start screen asked the program anew, as it does after any change of the database.
        expect(sent.filter((call) => call.command === 'get_system_status').length).toBeGreaterThan(statusAsked);

        await logIn();
        expect(screen.queryByText('Obnova dokončena')).toBeNull();
        await waitFor(() => expect(sent.filter((call) => call.command === 'login_user')).toHaveLength(2));
        await replied('get_patients');
    });
});

describe('a renamed workplace', () => {
    it('is named in the head bar at once, without a new login', async () => {
        const facility = {
            id: 1, icz: '12345000', icp: '12345001', pcz: '', ico: '', specialtyCode: '001', specialtyPrescription: '', name: 'Ordinace Lipová',
            facilityType: 'Ambulance', variableSymbol: '', stampText: '', includeInCapitation: false, eetEnabled: false, eetMode: 'PLAYGROUND',
            eetDicPoplatnika: '', eetIdProvozovny: '', eetIdPokladny: '', eetCertName: '', eetCertPresent: false, eetCertBase64: '', eetCertPassword: '',
            eetCertPasswordSet: false, accountingHeader: '',
        };
        let stored = facility;
        answer('get_system_status', () => status);
        answer('get_user_login_options', () => ({ found: false, workplaces: [] }));
        answer('login_user', () => ({ ...administrator, workplaceName: 'Ordinace Lipová', availableWorkplaces: [{ id: 1, name: 'Ordinace Lipová', icp: '', specialtyCode: '001' }] }));
        answer('get_patients', () => []);
        answer('get_patient_cash_receipts', () => ({ receipts: [], feeTemplates: [] }));
        answer('get_clinic_facilities', () => [stored]);
        answer('save_clinic_facility', (args) => { stored = (args as { item: typeof facility }).item; return null; });
        render(<App />);
        await logIn();
        expect(document.querySelector('#session-user .who-place')!.textContent).toBe('Ordinace Lipová');
        fireEvent.click(screen.getByRole('button', { name: 'Pokladna' }));
        fireEvent.click(await screen.findByRole('tab', { name: 'Pracoviště a EET' }));
        fireEvent.click(await screen.findByText('Ordinace Lipová', { selector: '#facility-list *' }));
        fireEvent.input(await screen.findByLabelText('Název *'), { target: { value: 'Ordinace praktického lékaře' } });
        fireEvent.click(screen.getByRole('button', { name: /Uložit pracoviště/ }));
        await waitFor(() => expect(document.querySelector('#session-user .who-place')!.textContent).toBe('Ordinace praktického lékaře'));
        expect(sent.filter((call) => call.command === 'login_user')).toHaveLength(1);
        // Pokladna asked for its receipts when it opened; late, that reply may come after the save's.
        await replied('get_patient_cash_receipts');
        await replied('get_clinic_facilities');
    });
});
