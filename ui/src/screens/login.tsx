import { useState } from 'preact/hooks';
import { invoke } from '../bridge';
import { ErrorLine, FieldGrid, useSave, type Field, type Values } from '../forms';
import type { LoginResult as Session, SystemStatus, UserLoginOptions as LoginOptions } from '../generated/commands';

const passwordFields: Field[] = [
    { key: 'newPassword', label: 'Nové heslo', kind: 'password', required: true },
    { key: 'again', label: 'Nové heslo znovu', kind: 'password', required: true },
];

export function Login(props: { status: SystemStatus; onLogin: (session: Session) => void }) {
    const [values, setValues] = useState<Values>({ username: '', password: '' });
    const [options, setOptions] = useState<LoginOptions | null>(null);
    const [forced, setForced] = useState<Session | null>(null);
    const save = useSave();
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
        { key: 'username', label: 'Uživatel', required: true },
        { key: 'password', label: 'Heslo', kind: 'password', required: true },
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
                password: values.password as string,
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
            await invoke('save_app_user_access', {
                input: { actorUsername: forced!.username, userId: forced!.userId, username: forced!.username, newPassword: password, fullName: forced!.fullName },
            });
            props.onLogin({ ...forced!, mustChangePassword: false });
        });

    if (forced)
        return (
            <section class="panel narrow" id="change-password">
                <h1>Změna hesla</h1>
                <p>Před prací je třeba nahradit výchozí heslo vlastním.</p>
                <form onSubmit={(event) => { event.preventDefault(); void changePassword(); }}>
                    <FieldGrid fields={passwordFields} values={values} onChange={change} />
                    <div class="actions"><button type="submit" disabled={save.busy}>Změnit heslo</button></div>
                    <ErrorLine text={save.error} />
                </form>
            </section>
        );
    return (
        <section class="panel narrow" id="login">
            <h1>Přihlášení</h1>
            <p class="status" data-state="connected">{props.status.dbMessage}</p>
            <form onSubmit={(event) => { event.preventDefault(); void login(); }} onFocusOut={(event) => {
                const input = event.target as HTMLInputElement;
                if (input.name === 'username') void lookUp(input.value);
            }}>
                <FieldGrid fields={fields} values={values} onChange={change} />
                {options && !options.found && <p class="note">Uživatel s tímto jménem neexistuje.</p>}
                <div class="actions"><button type="submit" id="login-submit" disabled={save.busy}>Přihlásit</button></div>
                <ErrorLine text={save.error} />
            </form>
        </section>
    );
}
