import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { keepStatus } from '../../session/system_status';
import { Connection } from './connection';

const config = {
    host: 'localhost', port: 3306, database: 'talvoranais', username: 'talvoran', passwordSet: true,
    configPath: '/srv/TalvoranAIS/db_config.json', profiles: [{ label: 'Archiv 2024', database: 'archiv2024' }],
};
const status = (connected: boolean) => ({
    dbConnected: connected, dbUrlMasked: 'mysql://****:****@localhost:3306/talvoranais',
    dbMessage: connected ? 'Připojeno k MariaDB talvoranais' : 'Nepřipojeno k MariaDB (Access denied)', programTitle: 'Ambulance',
    dbTrouble: { kind: connected ? '' : 'accessDenied', host: 'localhost', account: 'talvoran', database: 'talvoranais', clause: '' },
    totalVisits: 452000, totalProcedures: 901234, totalZulp: 0, totalPrescriptions: 60000, totalVaccinations: 30,
    totalSickLeaves: 120, activeSickLeaves: 3,
});
const server = { installed: true, serviceRunning: true, serviceName: 'mariadb', binaryPath: '/usr/sbin/mariadbd', detail: 'Služba mariadb běží',
    lanAccessEnabled: false, lanFirewallAllowed: false, lanIpAddress: '192.168.1.20' };

async function open(stored = config) {
    answer('get_system_status', () => status(true));
    answer('get_db_config', () => stored);
    answer('check_mariadb_status', () => server);
    answer('save_db_config', () => status(false));
    render(<LoggedIn><Connection readOnly={false} openPatient={() => {}} /></LoggedIn>);
    await screen.findByText('Služba mariadb běží');
    await replied();
}
const field = (name: string) => document.querySelector(`#db-config-form [name="${name}"]`) as HTMLInputElement;
const saves = () => sent.filter((call) => call.command === 'save_db_config').map((call) => call.args.config);

describe('the database connection', () => {
    it('shows the configuration at once and the totals, counted over whole tables, when they come', async () => {
        let count = (_reply: unknown) => {};
        answer('get_system_status', () => new Promise((done) => (count = done)));
        answer('get_db_config', () => config);
        answer('check_mariadb_status', () => server);
        render(<LoggedIn><Connection readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await screen.findByText('Služba mariadb běží');
        expect(field('host').value).toBe('localhost');
        expect(screen.getByText('Zjišťuji stav připojení…')).toBeTruthy();
        expect(document.getElementById('connection-totals')).toBeNull();
        count(status(true));
        await screen.findByText('Připojeno k MariaDB talvoranais');
        const totals = [...document.querySelectorAll('#connection-totals tr')].map((row) => row.textContent);
        expect(totals[0]).toMatch(/^Návštěvy452\s000$/);
        expect(totals[6]).toBe('Z nich běžící3');
    });

    it('shows the state that the program last gave at once, and the totals only once they are counted anew', async () => {
        keepStatus({
            ...status(true), dbMessage: 'Připojeno k MariaDB talvoranais (při přihlášení)', totalVisits: 1,
            suklReady: true, csszReady: true, kdavkaReady: true, needsFirstRunSetup: false,
        });
        let count = (_reply: unknown) => {};
        answer('get_system_status', () => new Promise((done) => (count = done)));
        answer('get_db_config', () => config);
        answer('check_mariadb_status', () => server);
        render(<LoggedIn><Connection readOnly={false} openPatient={() => {}} /></LoggedIn>);
        expect(screen.getByText('Připojeno k MariaDB talvoranais (při přihlášení)')).toBeTruthy();
        expect(document.getElementById('connection-address')?.textContent).toBe('mysql://****:****@localhost:3306/talvoranais');
        expect(screen.getByText('Sčítám záznamy v databázi…')).toBeTruthy();
        expect(document.getElementById('connection-totals')).toBeNull();
        await screen.findByText('Služba mariadb běží');
        count(status(true));
        await screen.findByText('Připojeno k MariaDB talvoranais');
        expect(document.querySelector('#connection-totals tr')?.textContent).toMatch(/^Návštěvy452\s000$/);
        expect(document.getElementById('counting-totals')).toBeNull();
        keepStatus(null);
    });

    it('asks for the password when the server changes, and sends the whole configuration with its profiles', async () => {
        await open();
        fireEvent.input(field('host'), { target: { value: '192.168.1.20' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit a připojit' }));
        await screen.findByText('Při změně serveru nebo uživatele zadejte heslo.');
        expect(saves()).toHaveLength(0);

        fireEvent.input(field('password'), { target: { value: 'heslo-serveru' } });
        fireEvent.input(field('port'), { target: { value: '3307' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit a připojit' }));
        await screen.findByText(/Změna platí pro všechny uživatele tohoto počítače/);
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(saves()[0]).toEqual({
            host: '192.168.1.20', port: 3307, database: 'talvoranais', username: 'talvoran', password: 'heslo-serveru',
            configPath: '/srv/TalvoranAIS/db_config.json', profiles: [{ label: 'Archiv 2024', database: 'archiv2024' }],
        });
        // Not connected: said plainly, the typed password gone.
        await screen.findByText(/Databáze není připojena/);
        await waitFor(() => expect(field('password').value).toBe(''));
    });

    it('switches to a profile by saving its database, the stored password kept', async () => {
        await open();
        fireEvent.click(screen.getByRole('button', { name: 'Přepnout' }));
        await screen.findByText(/Přepnout na databázi 'archiv2024'/);
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(saves()).toHaveLength(1));
        expect(saves()[0]).toMatchObject({ database: 'archiv2024', password: '', host: 'localhost' });
        await replied('save_db_config', 'check_mariadb_status', 'get_db_config', 'get_system_status');
    });

    it("says first in Czech why a database it switched to cannot be reached, the client's words below", async () => {
        const message = "Nepřipojeno k MariaDB (error returned from database: 1049 (42000): Unknown database 'archiv2024')";
        await open();
        answer('save_db_config', () => ({ ...status(false), dbMessage: message, dbTrouble: { ...status(false).dbTrouble, kind: 'unknownDatabase', database: 'archiv2024' } }));
        fireEvent.click(screen.getByRole('button', { name: 'Přepnout' }));
        await screen.findByText(/Přepnout na databázi 'archiv2024'/);
        fireEvent.click(document.getElementById('question-yes')!);
        const shown = await screen.findByText('Databáze archiv2024 na serveru neexistuje.');
        expect(shown.closest('#connection-status')!.lastElementChild!.textContent).toBe(`Podrobnosti: ${message}`);
    });

    it('offers network access only when the configured server is this computer', async () => {
        await open({ ...config, host: 'server.ordinace.cz' });
        expect(screen.queryByRole('button', { name: 'Povolit přístup ze sítě' })).toBeNull();
    });
});
