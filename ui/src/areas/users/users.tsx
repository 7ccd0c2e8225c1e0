import { useEffect, useRef, useState } from 'preact/hooks';
import { usePatientAreas, type MenuAreaProps } from '../../session/areas';
import { isAdmin, useSession } from '../../session/session';
import { errorText, invoke } from '../../common/bridge';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { goneRefusal } from '../../common/gone';
import { useReadAgainAfterRefusal } from '../../common/fresh_row';
import { DataList, useChosenRow, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { mayLeave, useUnsaved } from '../../common/unsaved';
import { usePanel, Workspace } from '../../common/workspace';
import { catalogue, levelsOf, minPassword, passwordErrors, rightsText, roles } from './account_fields';
import { AccountForm, adminRoleKept, blankAccount, refreshOwnSession, WorkplacePicker, type Workplace } from './account_form';
import { accountInput, accountAsRead, saveAccount, type AccountRow, type OnGone } from './account_input';
import { RightsTable } from './rights_table';
import './users.css';
import { pluralForm, counted, nouns } from '../../common/plural';

type Panel = { kind: 'new' } | { kind: 'edit' | 'quick' | 'rights' | 'password'; id: number };

/// The card's tab names, which an account may choose to open on.
export function useCardTabs(): string[] {
    return usePatientAreas().map((area) => area.title);
}

export function useWorkplaces() {
    const [workplaces, setWorkplaces] = useState<Workplace[]>([]);
    const load = () => invoke('get_clinic_facilities').then(
        (rows) => setWorkplaces(rows.map(({ id, name, icp, specialtyCode }) => ({ id, name, icp, specialtyCode }))),
        () => setWorkplaces([]),
    );
    useEffect(() => void load(), []);
    useReadAgainAfterRefusal(load);
    return workplaces;
}

/// The practice's accounts: the list, a new account, the whole form, the quick change of role and workplaces, the
/// rights, and deletion.
export function Users(props: MenuAreaProps) {
    const session = useSession();
    const [rows, setRows] = useState<AccountRow[] | null>(null);
    const [error, setError] = useState('');
    const [selected, setSelected] = useChosenRow(rows, (row) => row.id);
    const opening = usePanel<Panel>();
    const panel = opening.open;
    const setPanel = opening.show;
    const workplaces = useWorkplaces();
    const cardTabs = useCardTabs();
    const remove = useSave('Seznam uživatelů');

    const load = async () => {
        try {
            const next = await invoke('get_app_users_access', { actorUsername: session.username });
            setRows(next);
            setError('');
            return next;
        } catch (failure) {
            setError(errorText(failure));
            return [];
        }
    };
    useReadAgainAfterRefusal(load);
    const held = useRef<{ panel: Panel | null; row?: AccountRow }>({ panel: null });
    useEffect(() => {
        void load().then((loaded) => {
            // Sent here for one account: it opens at once.
            const wanted = loaded.find((row) => props.item && row.username.toLowerCase() === props.item.toLowerCase());
            if (!wanted) return;
            setSelected(wanted);
            setPanel({ kind: 'edit', id: wanted.id });
        });
    }, []);

    const open = async (next: Panel | null) => {
        // The panel already open stays as it is, with what it compares with.
        if (next && panel && next.kind === panel.kind && next.kind !== 'new' && panel.kind !== 'new' && next.id === panel.id) return;
        if (await mayLeave()) setPanel(next);
    };
    // The account that the panel's form opened, which it compares with, kept while the list beside it is read again
    // and given up when another panel opens or the form's own save stored it.
    const panelId = panel && panel.kind !== 'new' ? panel.id : null;
    if (held.current.panel !== panel || !held.current.row)
        held.current = { panel, row: panelId === null ? undefined : rows?.find((row) => row.id === panelId) };
    const panelRow = held.current.row;
    const workplaceName = (id: number) => workplaces.find((workplace) => workplace.id === id)?.name ?? String(id);
    const columns: Column<AccountRow>[] = [
        { key: 'username', label: 'Login', width: 'minmax(100px, 1fr)', value: (row) => row.username },
        { key: 'fullName', label: 'Jméno', width: 'minmax(150px, 1.6fr)', value: (row) => row.fullName },
        { key: 'role', label: 'Role', width: 'minmax(90px, 0.8fr)', value: (row) => row.role },
        { key: 'workplace', label: 'Výchozí pracoviště', width: 'minmax(150px, 1.2fr)', givesWay: 1, value: (row) => workplaceName(row.defaultWorkplaceId) },
        { key: 'allowed', label: 'Pracovišť', width: '84px', givesWay: 2, align: 'right', value: (row) => row.allowedWorkplaceIds.length },
        { key: 'erp', label: 'eRecept', width: '80px', givesWay: 3, value: (row) => row.erpMode },
    ];

    const deleteSelected = (row: AccountRow) =>
        remove.run(async () => {
            if (!(await remove.ask(`Smazat uživatele ${row.username}? Akci nelze vrátit.`, { yes: 'Smazat', no: 'Ponechat' }))) return;
            await invoke('delete_app_user', { actorUsername: session.username, userId: row.id });
            notify(`Uživatel ${row.username} smazán.`);
            setSelected(null);
            if (panel && panel.kind !== 'new' && panel.id === row.id) setPanel(null);
            await load();
        });
    // The account went meanwhile: its form closes, what the command said stays above the list, read again without it.
    const gone = async (failure: unknown) => {
        setPanel(null);
        setSelected(null);
        remove.setError(goneRefusal(failure, 'Seznam uživatelů'), failure);
        await load();
    };
    const afterSave = async (username: string) => {
        // The panel that the save was made in; once the person has opened another, that one stays as it is.
        const next = await load();
        const saved = next.find((row) => row.username.toLowerCase() === username.toLowerCase());
        if (saved && opening.opened.still()) {
            setSelected(saved);
            // A new account opens as stored, so that its connection test can follow.
            opening.opened.show(panel?.kind === 'new' ? { kind: 'edit', id: saved.id } : panel && { ...panel });
        }
    };

    const own = selected?.id === session.userId;
    const titles = { new: 'Nový uživatel', edit: 'Uživatel', quick: 'Role a pracoviště', rights: 'Práva', password: 'Nové heslo' };
    return (
        <div class="area-with-panel" id="users-screen">
            <div class="area-main">
                <h1>Uživatelé</h1>
                <div class="actions">
                    <button type="button" id="new-user" onClick={() => void open({ kind: 'new' })}>Nový uživatel</button>
                    <button type="button" id="edit-user" disabled={!selected} onClick={() => selected && void open({ kind: 'edit', id: selected.id })}>Upravit</button>
                    <button type="button" id="quick-user" class="quiet" disabled={!selected}
                        onClick={() => selected && void open({ kind: 'quick', id: selected.id })}>Role a pracoviště</button>
                    <button type="button" id="rights-user" class="quiet" disabled={!selected}
                        onClick={() => selected && void open({ kind: 'rights', id: selected.id })}>Práva</button>
                    <button type="button" id="password-user" class="quiet" disabled={!selected}
                        onClick={() => selected && void open({ kind: 'password', id: selected.id })}>Nové heslo</button>
                    {selected && !own && (
                        <button type="button" id="delete-user" class="danger" disabled={remove.busy} onClick={() => void deleteSelected(selected)}>Smazat</button>
                    )}
                </div>
                <ErrorLine text={remove.error} />
                <DataList id="users-list" label="Uživatelé" rows={rows} error={error} empty="Žádní uživatelé." columns={columns}
                    rowKey={(row) => row.id} selected={selected} onSelect={setSelected}
                    onOpen={(row) => void open({ kind: 'edit', id: row.id })} />
            </div>
            {panel && rows && (panel.kind === 'new' || panelRow) && (
                <Workspace id="user-panel" title={panel.kind === 'new' ? titles.new : `${titles[panel.kind]}: ${panelRow!.username}`}
                    onClose={() => setPanel(null)}>
                    {(panel.kind === 'new' || panel.kind === 'edit') && (
                        <AccountForm key={panel.kind === 'new' ? 'new' : `${panelRow!.id}`} row={panelRow ?? blankAccount(session.workplaceId)}
                            rows={rows} workplaces={workplaces} cardTabs={cardTabs} onSaved={afterSave} onGone={gone} />
                    )}
                    {panel.kind === 'quick' && <QuickChange key={panelRow!.id} row={panelRow!} rows={rows} workplaces={workplaces} onSaved={afterSave} onGone={gone} />}
                    {panel.kind === 'rights' && <RightsEditor key={panelRow!.id} row={panelRow!} onSaved={afterSave} onGone={gone} />}
                    {panel.kind === 'password' && <PasswordReset key={panelRow!.id} row={panelRow!} onSaved={opening.opened.close} onGone={gone} />}
                </Workspace>
            )}
        </div>
    );
}

/// Role and workplaces only; everything else of the account goes back as stored.
function QuickChange(props: {
    row: AccountRow; rows: AccountRow[]; workplaces: Workplace[]; onSaved: (username: string) => Promise<void>; onGone?: OnGone;
}) {
    const session = useSession();
    const { row } = props;
    const fields: Field[] = [{ key: 'role', label: 'Role', kind: 'select', options: [...new Set([...roles, row.role])].map((r) => [r, r]) }];
    const form = useFormState(fields, row);
    const [allowed, setAllowed] = useState(row.allowedWorkplaceIds);
    const [defaultId, setDefaultId] = useState(row.defaultWorkplaceId);
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const role = String(form.values.role ?? '');
            if (!(await adminRoleKept(props.rows, row, role, session.userId, save.ask))) return;
            const input = accountAsRead(row, { ...accountInput(row, session.username), role, defaultWorkplaceId: defaultId, allowedWorkplaceIds: allowed },
                session.username);
            if (!(await saveAccount(input, props.onGone))) return;
            form.saved();
            notify('Role a pracoviště uloženy.');
            if (row.id === session.userId) await refreshOwnSession(session.username, {});
            await props.onSaved(row.username);
        });
    return (
        <Form id="quick-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <WorkplacePicker workplaces={props.workplaces} allowed={allowed} defaultId={defaultId}
                onChange={(nextAllowed, nextDefault) => {
                    setAllowed(nextAllowed);
                    setDefaultId(nextDefault);
                    form.setMany({});
                }} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-quick" disabled={save.busy}>Uložit</button></div>
        </Form>
    );
}

/// The page's rights catalogue over the account's rights text; lines the catalogue does not know stay as they are.
export function RightsEditor(props: { row: AccountRow; onSaved: (username: string) => Promise<void>; onGone?: OnGone }) {
    const session = useSession();
    const { row } = props;
    const [levels, setLevels] = useState(() => levelsOf(row.prava));
    const [dirty, setDirty] = useState(false);
    const release = useUnsaved(dirty);
    const save = useSave();
    const kept = rightsText(row.prava, levels).split('\n').length - catalogue.length;
    const submit = () =>
        save.run(async () => {
            const input = accountAsRead(row, { ...accountInput(row, session.username), prava: rightsText(row.prava, levels) }, session.username);
            if (!(await saveAccount(input, props.onGone))) return;
            setDirty(false);
            release();
            notify('Práva uložena.');
            await props.onSaved(row.username);
        });
    return (
        <Form id="rights-form" onSave={submit}>
            {isAdmin({ ...session, role: row.role }) && <p class="note">Role Správce má všechna práva bez ohledu na tento seznam.</p>}
            {!row.prava.trim() && <p class="note">Účet zatím nemá práva zapsaná, takže má všechna. Uložením se zapíší, jak jsou zde nastavena.</p>}
            <RightsTable levels={levels} onChange={(next) => { setLevels(next); setDirty(true); }} />
            {kept > 0 && <p class="hint" id="rights-kept">{pluralForm(kept, ['Další 1 právo převzaté ze staršího programu zůstane', `Další ${kept} práva převzatá ze staršího programu zůstanou`,
                `Dalších ${kept} práv převzatých ze staršího programu zůstane`])} beze změny.</p>}
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-rights" disabled={save.busy}>Uložit práva</button></div>
        </Form>
    );
}

const passwordFields: Field[] = [
    { key: 'newPassword', column: null, label: 'Nové heslo', kind: 'password', required: true, hint: `Alespoň ${counted(minPassword, nouns.character)}.` },
    { key: 'again', column: null, label: 'Heslo znovu', kind: 'password', required: true },
];

/// A new password for an account, its other values sent back as stored.
function PasswordReset(props: { row: AccountRow; onSaved: () => void; onGone?: OnGone }) {
    const session = useSession();
    const form = useFormState(passwordFields, { newPassword: '', again: '' });
    const save = useSave();
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const errors = passwordErrors(read, true);
            if (Object.keys(errors).length) return form.showErrors(errors);
            const input = accountAsRead(props.row, { ...accountInput(props.row, session.username), newPassword: String(read.newPassword) },
                session.username);
            if (!(await saveAccount(input, props.onGone))) return;
            form.reset({ newPassword: '', again: '' });
            notify(`Heslo uživatele ${props.row.username} změněno.`);
            props.onSaved();
        });
    return (
        <Form id="password-form" enterSaves locked={save.busy} onSave={submit}>
            <FieldGrid fields={passwordFields} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <ErrorLine text={save.error} />
            <div class="actions"><button type="submit" id="save-password" disabled={save.busy}>Změnit heslo</button></div>
        </Form>
    );
}
