import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { answer, refusal as programRefusal, replied, sendEvent, sent } from '../../test/program';
import { Login } from './login';
import { Start } from './start';

const noTrouble = { kind: '', host: '', account: '', database: '', clause: '' };
const status = (more: object = {}) => ({ dbConnected: true, dbMessage: 'Připojeno k MariaDB (localhost:3306/talvoranais)', dbTrouble: noTrouble, dbUrlMasked: '', needsFirstRunSetup: false, programTitle: '', ...more });

// The administrator as stored, with a doctor's codes, contacts, rights and workplaces that no save may drop.
const administrator = {
    id: 1, username: 'talvoran', fullName: 'MUDr. Eva Králová', role: 'Správce', phone: '603 111 222', email: 'kralova@example.cz',
    defaultWorkplaceId: 2, defaultCardType: 'Praktik', horniZalozka: 'Karta', dolniZalozka: 'Návštěvy', rychlaSestava: 'Chřipka',
    prava: '-- Smazat pacienta z amb.:W', allowedWorkplaceIds: [1, 2], erpMode: 'Provoz', erpWorkplaceCode: '12345678901',
    erpDoctorCode: 'b1c2d3', suklRegionCode: '3100', erpAccountPasswordSet: true, erpCaCertName: 'podpis.pfx', erpCaCertPresent: true,
    erpCaPasswordSet: true, erpSslCertName: 'tls.pfx', erpSslCertPresent: true, erpSslPasswordSet: true, epnMode: 'Test',
    epnIcpe: '87654321', epnSszCode: '111',
};
// Every stored value goes back, every secret empty, which keeps the stored one.
const keptValues = {
    actorUsername: 'talvoran', userId: 1, username: 'talvoran', fullName: 'MUDr. Eva Králová', role: 'Správce', phone: '603 111 222',
    email: 'kralova@example.cz', defaultWorkplaceId: 2, defaultCardType: 'Praktik', horniZalozka: 'Karta', dolniZalozka: 'Návštěvy',
    rychlaSestava: 'Chřipka', prava: '-- Smazat pacienta z amb.:W', allowedWorkplaceIds: [1, 2], erpMode: 'Provoz',
    erpWorkplaceCode: '12345678901', erpDoctorCode: 'b1c2d3', suklRegionCode: '3100', erpAccountPassword: '', erpCaCertName: 'podpis.pfx',
    erpCaCertBase64: '', erpCaPassword: '', erpSslCertName: 'tls.pfx', erpSslCertBase64: '', erpSslPassword: '', epnMode: 'Test',
    epnIcpe: '87654321', epnSszCode: '111',
};

const type = (label: string, value: string) => fireEvent.input(screen.getByLabelText(label), { target: { value } });
const calls = (command: string) => sent.filter((call) => call.command === command);

/// No browser check or bubble and no US date on any form: the page's own Czech checks only.
function expectNoBrowserChecks() {
    for (const form of document.querySelectorAll('form')) expect(form.noValidate).toBe(true);
    const offending = [...document.querySelectorAll('input, select, textarea')].filter((input) =>
        ['date', 'number', 'email', 'url', 'tel', 'time', 'datetime-local', 'month'].includes(input.getAttribute('type') ?? '')
        || input.hasAttribute('required') || input.hasAttribute('pattern') || input.hasAttribute('min') || input.hasAttribute('max'));
    expect(offending.map((input) => input.outerHTML)).toEqual([]);
}

describe('the start screen', () => {
    it('asks for the state without the totals, and at once when the program says that its connect has ended', async () => {
        let connected = false;
        answer('get_system_status', () => (connected ? status() : status({ dbConnected: false, dbMessage: 'Inicializace připojení k MariaDB...' })));
        const ready = vi.fn();
        render(<Start onReady={ready} />);
        await screen.findByText('Inicializace připojení k MariaDB...');
        const asked = calls('get_system_status').length;
        connected = true;
        sendEvent('database-connect-ended');
        // Asked on the event, not at the next look 300 ms on.
        await new Promise((done) => setTimeout(done, 0));
        expect(calls('get_system_status')).toHaveLength(asked + 1);
        await waitFor(() => expect(ready).toHaveBeenCalled());
        expect(calls('get_system_status').every((call) => call.args.totals === false)).toBe(true);
        await replied();
    });

    it('installs the server only with a password typed twice, and says what it is for', async () => {
        answer('get_system_status', () => status({ dbConnected: false, dbMessage: "Nepřipojeno k MariaDB (Can't connect to server)" }));
        answer('install_mariadb_silent', () => 'MariaDB Server byl úspěšně nainstalován.');
        render(<Start onReady={vi.fn()} />);
        await screen.findByText(/Nepřipojeno k MariaDB/);
        expect(document.getElementById('install-password-note')!.textContent).toContain('účet programu talvoran');
        expectNoBrowserChecks();
        const install = screen.getByRole('button', { name: 'Instalovat MariaDB' });
        fireEvent.click(install);
        expect(await screen.findByText('Heslo databázového serveru musí mít alespoň 6 znaků.')).toBeTruthy();
        type('Heslo databázového serveru *', 'Koren-serveru-1');
        type('Heslo serveru znovu *', 'Koren-serveru-2');
        fireEvent.click(install);
        expect(await screen.findByText('Zadaná hesla databázového serveru se neshodují.')).toBeTruthy();
        expect(calls('install_mariadb_silent')).toHaveLength(0);
        type('Heslo serveru znovu *', 'Koren-serveru-1');
        fireEvent.click(install);
        await waitFor(() => expect(calls('install_mariadb_silent')).toEqual([{ command: 'install_mariadb_silent', args: { rootPassword: 'Koren-serveru-1' } }]));
        await replied('install_mariadb_silent', 'get_system_status');
    });

    it("says first in Czech what a missing database server means and what to do, with the client's words below", async () => {
        const message = "Nepřipojeno k MariaDB (chyba spojení s databází: Can't connect to server on 'localhost' (115))";
        answer('get_system_status', () => status({ dbConnected: false, dbMessage: message, dbTrouble: { ...noTrouble, kind: 'noServer', host: 'localhost' } }));
        render(<Start onReady={vi.fn()} />);
        const shown = await screen.findByText(/Na tomto počítači neběží databázový server/);
        const box = document.getElementById('status')!;
        expect(box.firstElementChild).toBe(shown);
        expect(box.textContent).toContain('nainstalujte');
        expect(box.lastElementChild!.textContent).toBe(`Podrobnosti: ${message}`);
    });

    it('takes its progress bar away when the install is refused, and says the cause in Czech', async () => {
        answer('get_system_status', () => status({ dbConnected: false, dbMessage: "Nepřipojeno k MariaDB (Can't connect to server)" }));
        let refuse: ((failure: unknown) => void) | null = null;
        answer('install_mariadb_silent', () => new Promise((_, refused) => { refuse = refused; }));
        render(<Start onReady={vi.fn()} />);
        await screen.findByText(/Nepřipojeno k MariaDB/);
        type('Heslo databázového serveru *', 'Koren-serveru-1');
        type('Heslo serveru znovu *', 'Koren-serveru-1');
        fireEvent.click(screen.getByRole('button', { name: 'Instalovat MariaDB' }));
        expect(await screen.findByLabelText('Průběh instalace')).toBeTruthy();
        await waitFor(() => expect(refuse).not.toBeNull());
        refuse!(programRefusal('Tichá instalace MariaDB skončila chybou: No such file or directory', 'fileMissing'));
        const refusal = await screen.findByRole('alert');
        expect(refusal.querySelector('.work-refusal-cause')!.textContent)
            .toBe('Databázový server se nenainstaloval. Složka na té cestě nebo její část neexistuje (například smazaná složka nebo odpojený disk).');
        expect(refusal.querySelector('.work-refusal-detail')!.textContent).toContain('No such file or directory');
        expect(screen.queryByLabelText('Průběh instalace')).toBeNull();
    });

    it("sets the first administrator's password over the seeded account's stored values", async () => {
        answer('get_system_status', () => status({ needsFirstRunSetup: true }));
        answer('get_app_users_access', () => [administrator]);
        answer('save_app_user_access', () => null);
        render(<Start onReady={vi.fn()} />);
        await screen.findByText('První spuštění');
        expectNoBrowserChecks();
        type('Nové heslo správce (účet talvoran) *', 'Tajne-heslo-1');
        type('Heslo znovu *', 'Tajne-heslo-1');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit heslo' }));
        await waitFor(() => expect(calls('save_app_user_access')).toHaveLength(1));
        expect(calls('save_app_user_access')[0]!.args.input).toEqual({ ...keptValues, newPassword: 'Tajne-heslo-1' });
        await replied('save_app_user_access', 'get_system_status');
    });

    it('starts with the cursor in the first password, and says why a password equal to the initial one leaves the database new', async () => {
        answer('get_system_status', () => status({ needsFirstRunSetup: true }));
        answer('get_app_users_access', () => [administrator]);
        answer('save_app_user_access', () => null);
        render(<Start onReady={vi.fn()} />);
        await screen.findByText('První spuštění');
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Nové heslo správce (účet talvoran) *')));
        type('Nové heslo správce (účet talvoran) *', 'Koren-serveru-1');
        type('Heslo znovu *', 'Koren-serveru-1');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit heslo' }));
        expect((await screen.findByRole('alert')).textContent).toContain('stejné jako počáteční heslo instalace');
        expect(screen.getByText('První spuštění')).toBeTruthy();
    });
});

describe('the login', () => {
    it('starts with the cursor in "Uživatel", and its forced password change saves on Enter, starting in its first field', async () => {
        answer('get_user_login_options', () => ({ found: true, username: 'talvoran', fullName: '', role: 'Správce', defaultWorkplaceId: 1,
            workplaces: [{ id: 1, name: 'Ambulance', icp: '11111111', specialtyCode: '001' }] }));
        answer('login_user', () => ({ userId: 1, username: 'talvoran', role: 'Správce', prava: '', workplaceId: 1, mustChangePassword: true }));
        answer('get_app_users_access', () => [administrator]);
        answer('save_app_user_access', () => null);
        const loggedIn = vi.fn();
        render(<Login status={status() as never} onLogin={loggedIn} />);
        await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Uživatel *')));
        type('Uživatel *', 'talvoran');
        type('Heslo *', 'Vychozi-heslo');
        fireEvent.click(screen.getByRole('button', { name: 'Přihlásit' }));
        await screen.findByText('Změna hesla');
        const first = screen.getByLabelText('Nové heslo *');
        await waitFor(() => expect(document.activeElement).toBe(first));
        type('Nové heslo *', 'Nove-heslo-1');
        type('Nové heslo znovu *', 'Nove-heslo-1');
        const enter = fireEvent.keyDown(screen.getByLabelText('Nové heslo znovu *'), { key: 'Enter' });
        // Enter is left to the browser, which sends the form as it sends the login.
        expect(enter).toBe(true);
        fireEvent.submit(first.closest('form')!);
        await waitFor(() => expect(loggedIn).toHaveBeenCalled());
    });
});

describe('the forced password change', () => {
    it("sends the account's stored role, rights, workplaces, codes and contacts with the new password", async () => {
        answer('get_user_login_options', () => ({ found: true, username: 'talvoran', fullName: '', role: 'Správce', defaultWorkplaceId: 2,
            workplaces: [{ id: 1, name: 'Ambulance', icp: '11111111', specialtyCode: '001' }, { id: 2, name: 'Poradna', icp: '22222222', specialtyCode: '001' }] }));
        answer('login_user', () => ({ userId: 1, username: 'talvoran', role: 'Správce', prava: '', workplaceId: 2, mustChangePassword: true }));
        answer('get_app_users_access', () => [administrator]);
        answer('save_app_user_access', () => null);
        const loggedIn = vi.fn();
        render(<Login status={status() as never} onLogin={loggedIn} />);
        type('Uživatel *', 'talvoran');
        fireEvent.focusOut(screen.getByLabelText('Uživatel *'));
        type('Heslo *', 'Vychozi-heslo');
        await screen.findByLabelText('Pracoviště');
        expectNoBrowserChecks();
        fireEvent.click(screen.getByRole('button', { name: 'Přihlásit' }));
        await screen.findByText('Změna hesla');
        type('Nové heslo *', 'Nove-heslo-1');
        type('Nové heslo znovu *', 'Nove-heslo-1');
        fireEvent.click(screen.getByRole('button', { name: 'Změnit heslo' }));
        await waitFor(() => expect(loggedIn).toHaveBeenCalled());
        expect(calls('save_app_user_access')[0]!.args.input).toEqual({ ...keptValues, newPassword: 'Nove-heslo-1' });
        expect(loggedIn.mock.calls[0]![0]).toMatchObject({ role: 'Správce', mustChangePassword: false });
    });
});
