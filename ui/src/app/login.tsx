import { useRef, useState } from 'preact/hooks';
import { ImportLog, Omissions } from '../areas/legacy_import/legacy_import';
import { accountInput } from '../areas/users/account_input';
import type { Farewell } from '../common/app_events';
import { invoke, type Reply } from '../common/bridge';
import { useFirstField } from '../common/first_field';
import { ErrorLine, FieldGrid, Form, useSave, type Field, type Values } from '../common/form';
import type { Session } from '../session/session';

type LoginOptions = Reply<'get_user_login_options'>;
type SystemStatus = Reply<'get_system_status'>;

const passwordFields: Field[] = [
    { key: 'newPassword', column: null, label: 'Nové heslo', kind: 'password', required: true },
    { key: 'again', column: null, label: 'Nové heslo znovu', kind: 'password', required: true },
];

/// What ended the last session: a restore or an import that replaced the accounts it was opened with.
function FarewellNote({ farewell }: { farewell: Farewell }) {
    return (
        <section class="panel" id="backup-finished" aria-labelledby="farewell-title">
            <h1 id="farewell-title">{farewell.title}</h1>
            <p>Data databáze se změnila a s nimi i uživatelské účty a práva: přihlaste se prosím znovu.</p>
            <p class="note" id="finished-summary">{farewell.summary}</p>
            {farewell.omissions && farewell.omissions.length > 0 && <Omissions items={farewell.omissions} />}
            {farewell.log && farewell.log.length > 0 && (
                <details class="farewell-log">
                    <summary>Průběh převzetí ({farewell.log.length} řádků)</summary>
                    <ImportLog lines={farewell.log} />
                </details>
            )}
        </section>
    );
}

export function Login(props: { status: SystemStatus; farewell?: Farewell | null; onLogin: (session: Session) => void }) {
    const [values, setValues] = useState<Values>({ username: '', password: '' });
    const [options, setOptions] = useState<LoginOptions | null>(null);
    const [forced, setForced] = useState<Session | null>(null);
    const save = useSave();
    const screen = useRef<HTMLElement>(null);
    useFirstField(screen, forced ? 'forced' : 'login');
    const change = (key: string, value: unknown) => setValues((now) => ({ ...now, [key]: value }));

    async function lookUp(typed: string) {
        const username = typed.trim();
        if (!username) return setOptions(null);
        try {
            const found = await invoke('get_user_login_options', { username });
            setOptions(found);
            if (found.found) change('workplaceId', String(found.defaultWorkplaceId || found.workplaces[0]?.id || ''));
        } catch {
            setOptions(null);
        }
    }

    const fields: Field[] = [
        { key: 'username', column: null, label: 'Uživatel', required: true },
        { key: 'password', column: null, label: 'Heslo', kind: 'password', required: true },
    ];
    if (options?.found && options.workplaces.length > 0)
        fields.push({
            key: 'workplaceId', label: 'Pracoviště', kind: 'select',
            options: options.workplaces.map((w) => [String(w.id), `${w.name} (IČP ${w.icp}, odb. ${w.specialtyCode})`]),
        });

    const login = () =>
        save.run(async () => {
            const workplace = Number(values.workplaceId);
            const session = await invoke('login_user', {
                username: String(values.username).trim(),
                password: String(values.password ?? ''),
                workplaceId: workplace > 0 ? workplace : null,
            });
            if (session.mustChangePassword) setForced(session);
            else props.onLogin(session);
        });

    const changePassword = () =>
        save.run(async () => {
            const password = String(values.newPassword ?? '');
            if (password.length < 6) throw 'Heslo musí mít alespoň 6 znaků.';
            if (password !== values.again) throw 'Zadaná hesla se neshodují.';
            // The save writes what it is sent: the account's stored values go back with the new password.
            const own = (await invoke('get_app_users_access', { actorUsername: forced!.username })).find((row) => row.id === forced!.userId);
            if (!own) throw 'Účet se nepodařilo načíst, heslo nebylo změněno.';
            await invoke('save_app_user_access', { input: { ...accountInput(own, forced!.username), newPassword: password } });
            props.onLogin({ ...forced!, mustChangePassword: false });
        });

    if (forced)
        return (
            <section class="panel narrow" id="change-password" ref={screen}>
                <h1>Změna hesla</h1>
                <p>Před prací je třeba nahradit výchozí heslo vlastním.</p>
                <Form enterSaves onSave={changePassword}>
                    <FieldGrid fields={passwordFields} values={values} onChange={change} />
                    <ErrorLine text={save.error} />
                    <div class="actions"><button type="submit" disabled={save.busy}>Změnit heslo</button></div>
                </Form>
            </section>
        );
    // Beside what ended the session, so that the login and its button stay in view however long that is.
    return (
        <div class={props.farewell ? 'after-farewell' : 'login-only'}>
            {props.farewell && <FarewellNote farewell={props.farewell} />}
            <section class="panel narrow" id="login" ref={screen}>
                <h1>Přihlášení</h1>
                <p class="status" data-state="connected">{props.status.dbMessage}</p>
                <form noValidate onSubmit={(event) => { event.preventDefault(); void login(); }} onFocusOut={(event) => {
                    const input = event.target as HTMLInputElement;
                    if (input.name === 'username') void lookUp(input.value);
                }}>
                    <FieldGrid fields={fields} values={values} onChange={change} />
                    {options && !options.found && <p class="note">Uživatel s tímto jménem neexistuje.</p>}
                    <div class="actions"><button type="submit" id="login-submit" disabled={save.busy}>Přihlásit</button></div>
                    <ErrorLine text={save.error} />
                </form>
            </section>
        </div>
    );
}
