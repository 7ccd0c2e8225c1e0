import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { rights } from '../../session/rights';
import { describe, expect, it } from 'vitest';
import { answer, replied, sent, refusal } from '../../../test/program';
import { LoggedIn } from '../../../test/session';
import { rightsText } from './account_fields';
import { blankAccount } from './account_form';
import type { AccountRow } from './account_input';
import { listenApp } from '../../common/app_events';
import { PersonalSettings } from './personal_settings';
import { Users } from './users';
import { refusedBesideList } from '../../../test/refused_list';

const admin: AccountRow = { ...blankAccount(1), id: 1, username: 'talvoran', fullName: 'Správce systému', role: 'Správce' };
const doctor: AccountRow = {
    ...blankAccount(1), id: 7, username: 'mudr.novak', fullName: 'MUDr. Jan Novák', phone: '603 111 222', email: 'novak@ordinace.cz',
    defaultCardType: 'Praktik', horniZalozka: 'Karta', dolniZalozka: 'Návštěvy', erpMode: 'Test', erpWorkplaceCode: '12345678901',
    erpDoctorCode: 'uuid-1', erpCaCertName: 'stary.pfx', erpCaCertPresent: true, erpCaPasswordSet: true,
    prava: '-- Smazat pacienta z amb.:0\nVýkazy pojišťovnám:W', allowedWorkplaceIds: [1, 2],
};

function program(rows: AccountRow[]) {
    answer('get_app_users_access', () => rows);
    answer('get_clinic_facilities', () => [
        { id: 1, name: 'Ambulance', icp: '12345001', specialtyCode: '001' },
        { id: 2, name: 'Poradna', icp: '12345002', specialtyCode: '001' },
    ]);
    answer('save_app_user_access', () => null);
    answer('delete_app_user', () => null);
}

const saved = () => sent.filter((call) => call.command === 'save_app_user_access').map((call) => call.args.input as Record<string, unknown>);
const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement;
const type = (name: string, text: string) => fireEvent.input(field(name), { target: { value: text } });

async function openList(rows: AccountRow[]) {
    program(rows);
    render(<LoggedIn><Users readOnly={false} openPatient={() => {}} /></LoggedIn>);
    // The workplaces too, which a new account takes its card type from.
    await replied();
    await screen.findByText('mudr.novak');
}

describe('the users screen', () => {
    it.each([
        ['001', 'Praktik'],
        ['', ''],
    ])('starts a new account of a workplace with specialty "%s" as card type "%s", never the list\'s first entry, and knows the logins taken', async (specialtyCode, kind) => {
        program([admin, doctor]);
        answer('get_clinic_facilities', () => [{ id: 1, name: 'Ambulance', icp: '12345001', specialtyCode }]);
        render(<LoggedIn><Users readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await replied();
        await screen.findByText('mudr.novak');
        fireEvent.click(screen.getByRole('button', { name: 'Nový uživatel' }));
        await screen.findByRole('button', { name: 'Založit uživatele' });
        expect(field('defaultCardType').value).toBe(kind);
        if (kind) return;
        type('username', 'Mudr.Novak');
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        expect(await screen.findByText('Vyberte typ karty pacienta.')).toBeTruthy();
        // The login of an account that the list holds is named before the database would refuse it in English.
        expect(screen.getByText('Přihlašovací jméno „Mudr.Novak“ už má jiný účet: zvolte jiné.')).toBeTruthy();
        // Named together with the field checks, the first of them focused.
        await waitFor(() => expect(document.activeElement).toBe(field('username')));
        expect(saved()).toHaveLength(0);
    });


    it('checks a new account\'s login, password and workplace code, and sends a chosen certificate as Base64', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByRole('button', { name: 'Nový uživatel' }));
        await screen.findByRole('button', { name: 'Založit uživatele' });
        type('newPassword', 'abc');
        type('again', 'abd');
        type('erpWorkplaceCode', '1234');
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        await screen.findByText('Kód pracoviště má 11 číslic.');
        expect(screen.getByText('Vyplňte pole „Přihlašovací jméno (login)“.')).toBeTruthy();
        expect(saved()).toHaveLength(0);

        type('username', 'sestra.eva');
        type('erpWorkplaceCode', '12345678901');
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        await screen.findByText('Heslo musí mít alespoň 6 znaků.');
        type('newPassword', 'Heslo-sestry');
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        await screen.findByText('Zadaná hesla se neshodují.');

        type('again', 'Heslo-sestry');
        type('erpCaPassword', 'tajne');
        const certificate = new File([new Uint8Array([0x30, 0x82, 0x01, 0xff, 0x00])], 'podpis.pfx');
        fireEvent.change(document.getElementById('erp-ca-cert')!, { target: { files: [certificate] } });
        await screen.findByText(/vybrán podpis\.pfx/);
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        fireEvent.click(await screen.findByRole('button', { name: 'Založit se všemi právy' }));
        await waitFor(() => expect(saved()).toHaveLength(1));
        expect(saved()[0]).toMatchObject({
            actorUsername: 'talvoran', userId: 0, username: 'sestra.eva', newPassword: 'Heslo-sestry', role: 'Lékař', prava: '', defaultCardType: 'Praktik',
            defaultWorkplaceId: 1, allowedWorkplaceIds: [1], erpCaCertName: 'podpis.pfx', erpCaCertBase64: 'MIIB/wA=',
            erpCaPassword: 'tajne', erpSslCertBase64: '', erpSslPassword: '', erpAccountPassword: '',
        });
        await replied('save_app_user_access', 'get_app_users_access');
    });

    it('shows a new account\'s rights and asks before it gives one that is no administrator every right', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByRole('button', { name: 'Nový uživatel' }));
        await screen.findByRole('button', { name: 'Založit uživatele' });
        // As the program reads no rights text: everything, said plainly.
        expect(screen.getByText(/Účet bude mít všechna práva/)).toBeTruthy();
        expect((screen.getByLabelText(`${rights.billing}: Zápis`) as HTMLInputElement).checked).toBe(true);
        type('username', 'sestra.eva');
        fireEvent.change(field('role'), { target: { value: 'Sestra' } });
        type('newPassword', 'Heslo-sestry');
        type('again', 'Heslo-sestry');
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        expect((await screen.findByText(/bude mít všechna práva: /)).textContent).toMatch(/^Nový účet sestra\.eva \(role Sestra\) bude mít všechna práva: .*Dávky pojišťovnám.*Pokladna ambulance/);
        fireEvent.click(screen.getByRole('button', { name: 'Upravit práva' }));
        await waitFor(() => expect(screen.queryByText(/bude mít všechna práva: /)).toBeNull());
        expect(saved()).toHaveLength(0);

        for (const right of [rights.billing, rights.invoices, rights.cash]) fireEvent.click(screen.getByLabelText(`${right}: Bez přístupu`));
        expect(screen.queryByText(/Účet bude mít všechna práva/)).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        await waitFor(() => expect(saved()).toHaveLength(1));
        const prava = String(saved()[0]!.prava).split('\n');
        expect(prava).toContain(`${rights.billing}:0`);
        expect(prava).toContain(`${rights.cash}:0`);
        expect(prava).toContain(`${rights.deletePatient}:W`);
        await replied('save_app_user_access', 'get_app_users_access');
    });

    it('gives a new administrator every right without asking', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByRole('button', { name: 'Nový uživatel' }));
        await screen.findByRole('button', { name: 'Založit uživatele' });
        type('username', 'spravce2');
        fireEvent.change(field('role'), { target: { value: 'Správce' } });
        type('newPassword', 'Heslo-spravce');
        type('again', 'Heslo-spravce');
        expect(screen.getByText('Role Správce má všechna práva bez ohledu na tento seznam.')).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Založit uživatele' }));
        await waitFor(() => expect(saved()).toHaveLength(1));
        expect(saved()[0]).toMatchObject({ username: 'spravce2', role: 'Správce', prava: '' });
        await replied('save_app_user_access', 'get_app_users_access');
    });

    it('sends back every stored value of an edited account, with its secrets empty, and clears what was typed', async () => {
        await openList([admin, doctor]);
        fireEvent.dblClick(screen.getByText('mudr.novak'));
        await screen.findByRole('button', { name: 'Uložit' });
        expect(screen.getByText(/uloženo \(stary\.pfx\)/)).toBeTruthy();
        type('phone', '777 000 111');
        type('erpAccountPassword', 'nove-heslo-sukl');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(saved()).toHaveLength(1));
        const { actorUsername, userId, newPassword, erpAccountPassword, phone, ...rest } = saved()[0]!;
        expect({ actorUsername, userId, newPassword, erpAccountPassword, phone }).toEqual({
            actorUsername: 'talvoran', userId: 7, newPassword: '', erpAccountPassword: 'nove-heslo-sukl', phone: '777 000 111',
        });
        expect(rest).toMatchObject({
            username: 'mudr.novak', fullName: 'MUDr. Jan Novák', role: 'Lékař', email: 'novak@ordinace.cz', defaultCardType: 'Praktik',
            horniZalozka: 'Karta', dolniZalozka: 'Návštěvy', prava: doctor.prava, allowedWorkplaceIds: [1, 2], erpMode: 'Test',
            erpWorkplaceCode: '12345678901', erpDoctorCode: 'uuid-1', erpCaCertName: 'stary.pfx', erpCaCertBase64: '', erpCaPassword: '',
        });
        await waitFor(() => expect(field('erpAccountPassword').value).toBe(''));
        await replied('get_app_users_access');
    });

    it('leaves a panel opened while the list was read again after a save as it is', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
        await screen.findByRole('button', { name: 'Uložit' });
        type('phone', '777 000 111');
        // The list's answer after the save comes only once the person has opened another panel.
        let release = () => {};
        const late = new Promise<void>((done) => { release = done; });
        let calls = 0;
        answer('get_app_users_access', async () => {
            calls++;
            await late;
            return [admin, { ...doctor, phone: '777 000 111' }];
        });
        const pressed = sent.length;
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(calls).toBe(1));
        // Nothing is read before the save: the program keeps what another station stored in the fields left alone.
        expect(sent.slice(pressed).map((call) => call.command)).toEqual(['save_app_user_access', 'get_app_users_access']);
        expect(saved()).toHaveLength(1);
        fireEvent.click(screen.getByRole('button', { name: 'Role a pracoviště' }));
        await waitFor(() => expect(document.getElementById('user-panel')?.textContent).toContain('Role a pracoviště'));
        release();
        await replied('get_app_users_access');
        expect(document.getElementById('user-panel')?.textContent).toContain('Role a pracoviště');
        expect(screen.queryByRole('button', { name: 'Uložit práva' })).toBeNull();
        expect(document.querySelector('[name="phone"]')).toBeNull();
    });

    it.each(['Upravit', 'Role a pracoviště', 'Práva', 'Nové heslo'])('closes the form "%s" of an account deleted meanwhile, says so above the list and lists the accounts again', async (opened) => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        fireEvent.click(screen.getByRole('button', { name: opened }));
        const button = await screen.findByRole('button', { name: { Upravit: 'Uložit', 'Role a pracoviště': 'Uložit', Práva: 'Uložit práva', 'Nové heslo': 'Změnit heslo' }[opened] });
        if (opened === 'Nové heslo') {
            type('newPassword', 'Nove-heslo-123');
            type('again', 'Nove-heslo-123');
        }
        // Another workstation deleted it: the list read before the save no longer holds it.
        answer('get_app_users_access', () => [admin]);
        answer('save_app_user_access', () => { throw refusal('Chyba uložení uživatele: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)', 'deletedElsewhere', [], ''); });
        fireEvent.click(button);
        expect((await screen.findByRole('alert')).textContent)
            .toBe('Záznam mezitím smazala jiná stanice; nic se neuložilo. Seznam uživatelů je načten znovu.');
        await waitFor(() => expect(screen.queryByText('mudr.novak')).toBeNull());
        expect(document.getElementById('user-panel')).toBeNull();
        // The screen reads again all it opened with, the workplaces too.
        await replied();
    });

    it('hides deletion on one\'s own row and asks sharply before its administrator role goes', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('talvoran'));
        expect(screen.queryByRole('button', { name: 'Smazat' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: 'Role a pracoviště' }));
        const role = await screen.findByLabelText('Role');
        fireEvent.change(role, { target: { value: 'Lékař' } });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await screen.findByText(/Odebíráte roli Správce svému vlastnímu účtu/);
        fireEvent.click(screen.getByRole('button', { name: 'Ponechat' }));
        await waitFor(() => expect(screen.queryByText(/Odebíráte roli/)).toBeNull());
        expect(saved()).toHaveLength(0);
    });

    it('deletes another account once confirmed', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        await screen.findByText('Smazat uživatele mudr.novak? Akci nelze vrátit.');
        fireEvent.click(document.getElementById('question-yes')!);
        await waitFor(() => expect(sent.some((call) => call.command === 'delete_app_user')).toBe(true));
        expect(sent.find((call) => call.command === 'delete_app_user')!.args).toEqual({ actorUsername: 'talvoran', userId: 7 });
        await replied('delete_app_user', 'get_app_users_access');
    });

    it('says of an account that another station deleted first that it was gone, and lists the accounts again', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        answer('get_app_users_access', () => [admin]);
        answer('delete_app_user', () => { throw refusal('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'deletedElsewhere'); });
        fireEvent.click(screen.getByRole('button', { name: 'Smazat' }));
        await screen.findByText('Smazat uživatele mudr.novak? Akci nelze vrátit.');
        fireEvent.click(document.getElementById('question-yes')!);
        expect((await screen.findByRole('alert')).textContent)
            .toBe('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo. Seznam uživatelů je načten znovu.');
        await waitFor(() => expect(screen.queryByText('mudr.novak')).toBeNull());
        await replied();
        // The toolbar's buttons went with the row: the list beside the refusal takes the focus.
        await waitFor(() => expect(document.activeElement?.getAttribute('aria-label')).toBe('Uživatelé'));
        expect((screen.getByRole('button', { name: 'Upravit' }) as HTMLButtonElement).disabled).toBe(true);
    });
});

describe('a user\'s new password', () => {
    it('is set on Enter, as a login is, where the account form leaves Enter alone', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        fireEvent.click(screen.getByRole('button', { name: 'Nové heslo' }));
        await waitFor(() => expect(field('newPassword')).toBeTruthy());
        // Left to the browser, which sends the form on Enter.
        expect(fireEvent.keyDown(field('newPassword'), { key: 'Enter' })).toBe(true);
        fireEvent.click(screen.getByRole('button', { name: 'Upravit' }));
        await waitFor(() => expect(field('fullName')).toBeTruthy());
        expect(fireEvent.keyDown(field('fullName'), { key: 'Enter' })).toBe(false);
    });
});

describe('the users screen sent for one account', () => {
    it('opens that account at once', async () => {
        program([admin, doctor]);
        render(<LoggedIn><Users readOnly={false} openPatient={() => {}} item="MUDR.NOVAK" /></LoggedIn>);
        expect(await screen.findByRole('complementary', { name: 'Uživatel: mudr.novak' })).toBeTruthy();
        await replied();
        expect(field('erpMode').value).toBe('Test');
    });
});

describe('the rights editor', () => {
    it('names each right as a person reads it, without the sorting dashes that the stored label keeps', async () => {
        await openList([admin, doctor]);
        fireEvent.click(screen.getByText('mudr.novak'));
        fireEvent.click(screen.getByRole('button', { name: 'Práva' }));
        expect(await screen.findByText('Smazat pacienta z amb.')).toBeTruthy();
        expect(screen.queryByText(/^--/)).toBeNull();
    });
});

describe('the rights text', () => {
    it('writes the catalogue\'s levels and keeps the lines it does not know as they stood', () => {
        // Every right of the catalogue gets a line; one without a level chosen is not granted.
        const others = Object.values(rights).filter((label) => label !== rights.deletePatient).map((label) => `${label}:0`);
        expect(rightsText(doctor.prava, { [rights.deletePatient]: 'W' }).split('\n'))
            .toEqual([`${rights.deletePatient}:W`, ...others, 'Výkazy pojišťovnám:W']);
        expect(rightsText('Staré právo\r\n\n-- smazat pacienta z amb.:R', { [rights.deletePatient]: '0' }).split('\n'))
            .toEqual([`${rights.deletePatient}:0`, ...others, 'Staré právo\r']);
    });
});


describe('one\'s own settings', () => {
    it('take effect in the session at once: the card\'s upper tab and the name', async () => {
        const own: AccountRow = { ...doctor, id: 1, username: 'talvoran', horniZalozka: 'Karta' };
        program([own]);
        answer('get_user_login_options', () => ({ found: true, username: 'talvoran', fullName: 'Správce', role: 'Správce', defaultWorkplaceId: 1, workplaces: [] }));
        const changes: object[] = [];
        const stop = listenApp({ startAgain: () => {}, statusChanged: () => {}, sessionChanged: (change) => changes.push(change) });
        render(<LoggedIn><PersonalSettings readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await screen.findByRole('button', { name: 'Uložit' });
        fireEvent.change(field('horniZalozka'), { target: { value: 'Recepty' } });
        type('fullName', 'MUDr. Jan Novák ml.');
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(changes).toHaveLength(1));
        stop();
        expect(saved()[0]).toMatchObject({ horniZalozka: 'Recepty' });
        expect(changes[0]).toMatchObject({ horniZalozka: 'Recepty', fullName: 'MUDr. Jan Novák ml.' });
        await replied();
    });

    it('send what they read of a changed field, and mark it when another station changed it meanwhile', async () => {
        const own: AccountRow = { ...doctor, id: 1, username: 'talvoran' };
        program([own]);
        render(<LoggedIn><PersonalSettings readOnly={false} openPatient={() => {}} /></LoggedIn>);
        await screen.findByRole('button', { name: 'Uložit' });
        type('email', 'jan.novak@ordinace.cz');
        answer('get_app_users_access', () => [{ ...own, email: 'ordinace@novak.cz' }]);
        answer('save_app_user_access', () => { throw refusal('Chyba uložení osobních údajů: Pole „E-mail“ mezitím změnila jiná stanice: nyní obsahuje „ordinace@novak.cz“.', 'changedElsewhere',
            [{ key: 'email', label: 'E-mail', stored: 'ordinace@novak.cz', changedHere: true, read: 'ordinace@novak.cz' }]); });
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(document.getElementById(`${field('email').id}-note`)?.textContent).toBe('Jiná stanice sem mezitím uložila „ordinace@novak.cz“.'));
        const last = [...sent].reverse().find((call) => call.command === 'save_app_user_access')!.args;
        expect(last.input).toMatchObject({ email: 'jan.novak@ordinace.cz', phone: own.phone });
        expect(last.read).toMatchObject({ email: own.email, phone: own.phone });
        // The account read again after the refusal leaves what was typed.
        await replied();
        expect(field('email').value).toBe('jan.novak@ordinace.cz');
    });
});

describe('the list beside an account\'s form', () => {
    it('shows the account as stored once a save is refused over another workstation\'s change, and the form still compares with the account it opened', async () => {
        program([admin, doctor]);
        await refusedBesideList({
            list: 'get_app_users_access', reply: (stored) => [admin, stored], row: doctor as never, elsewhere: { fullName: 'MUDr. Jan Novák st.', role: 'Sestra' },
            show: () => render(<LoggedIn><Users readOnly={false} openPatient={() => {}} /></LoggedIn>),
            open: async () => {
                fireEvent.dblClick(await screen.findByText('mudr.novak'));
                await waitFor(() => expect(field('fullName')).toBeTruthy());
            },
            field: () => field('fullName'), typed: 'MUDr. Jan Novák, Ph.D.', save: 'Uložit', command: 'save_app_user_access',
            refusal: 'Pole „Celé jméno“ mezitím změnila jiná stanice: nyní obsahuje „MUDr. Jan Novák st.“.', saved: () => null,
            listed: () => document.getElementById('users-list')!, shows: 'MUDr. Jan Novák st.',
            untouched: (args) => (args.input as AccountRow).role, untouchedNow: 'Sestra', keptByProgram: true,
        });
        await replied('save_app_user_access', 'get_app_users_access');
    });
});
