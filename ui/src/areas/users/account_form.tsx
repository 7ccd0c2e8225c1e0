import { useEffect, useRef, useState } from 'preact/hooks';
import { isAdmin, useSession, type Session } from '../../session/session';
import { sessionChanged } from '../../common/app_events';
import { invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { ErrorLine, FieldGrid, Form, readFields, useFormState, useSave, type Asker, type Errors, type Field } from '../../common/form';
import { rightName } from '../../common/code_words';
import { notify } from '../../common/notices';
import {
    cardFields, cardTypeOfSpecialty, catalogue, identityFields, levelsOf, passwordErrors, readCertificate, rightsText, serviceCodeFields,
    servicePasswordFields, type ChosenFile,
} from './account_fields';
import { accountInput, accountAsRead, saveAccount, type AccountInput, type AccountRow, type OnGone } from './account_input';
import { grantsEverything, RightsTable } from './rights_table';

export type Workplace = Pick<Reply<'get_clinic_facilities'>[number], 'id' | 'name' | 'icp' | 'specialtyCode'>;
type Diagnostics = Reply<'test_user_sukl_connection'>;

// The program's stand-in for a service address that the practice has not set.
const unsetAddress = 'https://nenastaveno.invalid';

/// A new account before its first save: the stored row's shape with the usual values.
export function blankAccount(workplaceId: number): AccountRow {
    return {
        id: 0, username: '', fullName: '', role: 'Lékař', phone: '', email: '', defaultWorkplaceId: workplaceId,
        defaultCardType: '', horniZalozka: '', dolniZalozka: '', rychlaSestava: '', prava: '',
        allowedWorkplaceIds: [workplaceId], erpMode: 'Vypnuto', erpWorkplaceCode: '', erpDoctorCode: '', suklRegionCode: '',
        erpAccountPasswordSet: false, erpCaCertName: '', erpCaCertPresent: false, erpCaPasswordSet: false, erpSslCertName: '',
        erpSslCertPresent: false, erpSslPasswordSet: false, epnMode: 'Vypnuto', epnIcpe: '', epnSszCode: '',
    };
}

const isAdminRole = (role: string) => ['admin', 'spravce', 'správce', 'administrátor'].includes(role.trim().toLowerCase());

/// Asks before an account change leaves the practice without an administrator, or the acting one without the role.
export async function adminRoleKept(rows: AccountRow[], row: AccountRow, role: string, ownId: number, ask: Asker): Promise<boolean> {
    if (!isAdminRole(row.role) || isAdminRole(role)) return true;
    const others = rows.filter((other) => other.id !== row.id && isAdminRole(other.role));
    if (row.id === ownId)
        return ask('Odebíráte roli Správce svému vlastnímu účtu. Po dalším přihlášení už nebudete moci spravovat uživatele ani program. Opravdu pokračovat?',
            { yes: 'Odebrat roli', no: 'Ponechat' });
    if (others.length === 0)
        return ask(`Účet ${row.username} je posledním správcem. Bez něj nebude nikdo moci spravovat uživatele ani program. Opravdu pokračovat?`,
            { yes: 'Odebrat roli', no: 'Ponechat' });
    return true;
}

/// After a change of one's own account, the session takes the stored names and workplaces.
export async function refreshOwnSession(username: string, changes: Partial<Pick<Session, 'fullName' | 'rychlaSestava' | 'horniZalozka' | 'dolniZalozka'>>) {
    const options = await invoke('get_user_login_options', { username });
    if (!options.found) return;
    sessionChanged({ ...changes, role: options.role, availableWorkplaces: options.workplaces });
}

/// The workplaces that an account may work at, and the one it starts at.
export function WorkplacePicker(props: {
    workplaces: Workplace[]; allowed: number[]; defaultId: number; readOnly?: boolean;
    onChange: (allowed: number[], defaultId: number) => void;
}) {
    const { workplaces, allowed, defaultId } = props;
    const toggle = (id: number, on: boolean) => {
        const next = on ? [...allowed, id] : allowed.filter((other) => other !== id);
        props.onChange(next, next.includes(defaultId) ? defaultId : next[0] ?? defaultId);
    };
    if (workplaces.length === 0) return <p class="muted">Žádná pracoviště nejsou založena.</p>;
    return (
        <fieldset class="workplaces" disabled={props.readOnly}>
            <legend>Povolená pracoviště</legend>
            {workplaces.map((workplace) => (
                <div class="workplace">
                    <label class="check">
                        <input type="checkbox" name={`allowed-${workplace.id}`} checked={allowed.includes(workplace.id)}
                            onChange={(event) => toggle(workplace.id, event.currentTarget.checked)} />
                        {workplace.name} (IČP {workplace.icp || '—'}, odb. {workplace.specialtyCode})
                    </label>
                    <label class="check">
                        <input type="radio" name="default-workplace" checked={defaultId === workplace.id}
                            onChange={() => props.onChange(allowed.includes(workplace.id) ? allowed : [...allowed, workplace.id], workplace.id)} />
                        výchozí
                    </label>
                </div>
            ))}
        </fieldset>
    );
}

function CertificateChooser(props: {
    id: string; label: string; storedName: string; present: boolean; chosen: ChosenFile | null;
    onChoose: (file: ChosenFile | null) => void; onError: (text: string) => void;
}) {
    return (
        <div class="cell wide certificate">
            <label for={`${props.id}-choose`}>{props.label}</label>
            {/* The engine's own file field speaks English: a button of ours opens its dialog. */}
            <input type="file" id={props.id} accept=".pfx,.p12" hidden tabIndex={-1}
                onChange={async (event) => {
                    const file = event.currentTarget.files?.[0];
                    // The input keeps no file: what was read lives in the form's state only, until saved or left.
                    event.currentTarget.value = '';
                    if (!file) return;
                    try {
                        props.onChoose(await readCertificate(file));
                    } catch {
                        props.onError(`Soubor ${file.name} se nepodařilo přečíst.`);
                    }
                }} />
            <div class="certificate-choice">
                <button type="button" class="quiet" id={`${props.id}-choose`}
                    onClick={() => (document.getElementById(props.id) as HTMLInputElement | null)?.click()}>Vybrat soubor…</button>
                {props.chosen && <button type="button" class="quiet" onClick={() => props.onChoose(null)}>Nepoužít</button>}
            </div>
            <span class="hint" id={`${props.id}-state`}>
                {props.chosen ? `vybrán ${props.chosen.name}, uloží se tlačítkem Uložit`
                    : props.present ? `uloženo (${props.storedName}); bez výběru zůstane uložený` : 'nenahráno'}
            </span>
        </div>
    );
}

/// An account's whole form: the administrator's for any account (new ones too), or a person's own settings, where
/// login, role, workplaces, modes and codes are shown but not changed.
export function AccountForm(props: {
    row: AccountRow; rows: AccountRow[]; workplaces: Workplace[]; cardTabs: string[]; personal?: boolean;
    onSaved: (username: string) => Promise<void>; onGone?: OnGone;
}) {
    const session = useSession();
    const { row } = props;
    const isNew = row.id < 1;
    const personal = Boolean(props.personal) || !isAdmin(session);
    const identity = identityFields({ isNew, personal, roleChoices: row.role });
    const card = cardFields(row, props.cardTabs);
    const codes = serviceCodeFields(row, personal);
    const secrets = servicePasswordFields(row);
    const quick: Field[] = personal ? [{ key: 'rychlaSestava', column: 'uzivatele.rychla_sestava', label: 'Rychlá sestava návštěvy' }] : [];
    const all = [...identity, ...card, ...quick, ...codes, ...secrets];
    const blankSecrets = { newPassword: '', again: '', erpAccountPassword: '', erpCaPassword: '', erpSslPassword: '' };
    const ownKind = isNew && !row.defaultCardType
        ? cardTypeOfSpecialty(props.workplaces.find((workplace) => workplace.id === row.defaultWorkplaceId)?.specialtyCode) : row.defaultCardType;
    const form = useFormState(all, { ...row, defaultCardType: ownKind, ...blankSecrets });
    const [allowed, setAllowed] = useState(row.allowedWorkplaceIds);
    const [defaultId, setDefaultId] = useState(row.defaultWorkplaceId);
    const [ca, setCa] = useState<ChosenFile | null>(null);
    const [ssl, setSsl] = useState<ChosenFile | null>(null);
    // A new account's rights, shown as it will have them: no rights text grants every right, as the program reads it.
    const [levels, setLevels] = useState(() => levelsOf(''));
    const [levelsChosen, setLevelsChosen] = useState(false);
    const save = useSave();

    const submit = () =>
        save.run(async () => {
            // Every check of the form at once, the field checks and the account's own.
            const checked = readFields(all, form.values);
            const read = checked.values;
            const errors: Errors = { ...passwordErrors(read, isNew), ...checked.errors };
            if (!personal && !isNew && !String(read.fullName ?? '').trim()) errors.fullName = 'Vyplňte celé jméno.';
            // The program would store a blank card type as an orthopaedist's.
            if (isNew && !String(read.defaultCardType ?? '')) errors.defaultCardType = 'Vyberte typ karty pacienta.';
            // The database would refuse it in English.
            const login = String(read.username ?? '').trim();
            if (isNew && props.rows.some((other) => other.username.trim().toLowerCase() === login.toLowerCase()))
                errors.username = `Přihlašovací jméno „${login}“ už má jiný účet: zvolte jiné.`;
            form.showErrors(errors);
            if (Object.keys(errors).length) throw 'Opravte označená pole.';
            const role = String(read.role ?? '');
            if (!personal && !(await adminRoleKept(props.rows, row, role, session.userId, save.ask))) return;
            if (isNew && !isAdmin({ ...session, role }) && grantsEverything(levels)
                && !(await save.ask(`Nový účet ${String(read.username ?? '').trim()} (role ${role}) bude mít všechna práva: ${catalogue.map(rightName).join(', ')}. Založit jej se všemi právy?`,
                    { yes: 'Založit se všemi právy', no: 'Upravit práva' }))) return;
            const input: AccountInput = {
                ...accountInput(row, session.username),
                username: String(read.username ?? '').trim(),
                newPassword: String(read.newPassword ?? ''),
                fullName: String(read.fullName ?? '').trim(),
                role,
                phone: String(read.phone ?? ''),
                email: String(read.email ?? ''),
                defaultCardType: String(read.defaultCardType ?? ''),
                horniZalozka: String(read.horniZalozka ?? ''),
                dolniZalozka: String(read.dolniZalozka ?? ''),
                rychlaSestava: personal ? String(read.rychlaSestava ?? '') : row.rychlaSestava,
                erpAccountPassword: String(read.erpAccountPassword ?? ''),
                erpCaPassword: String(read.erpCaPassword ?? ''),
                erpSslPassword: String(read.erpSslPassword ?? ''),
                erpCaCertName: ca?.name ?? row.erpCaCertName,
                erpCaCertBase64: ca?.base64 ?? '',
                erpSslCertName: ssl?.name ?? row.erpSslCertName,
                erpSslCertBase64: ssl?.base64 ?? '',
            };
            if (isNew && !personal) input.prava = levelsChosen ? rightsText('', levels) : '';
            if (!personal) {
                Object.assign(input, {
                    userId: isNew ? 0 : row.id,
                    defaultWorkplaceId: defaultId,
                    allowedWorkplaceIds: allowed,
                    erpMode: String(read.erpMode ?? ''),
                    erpWorkplaceCode: String(read.erpWorkplaceCode ?? '').trim(),
                    erpDoctorCode: String(read.erpDoctorCode ?? '').trim(),
                    suklRegionCode: String(read.suklRegionCode ?? '').trim(),
                    epnMode: String(read.epnMode ?? ''),
                    epnIcpe: String(read.epnIcpe ?? '').trim(),
                    epnSszCode: String(read.epnSszCode ?? '').trim(),
                });
            }
            if (!(await saveAccount(isNew ? input : accountAsRead(row, input, session.username), props.onGone, form.showErrors))) return;
            // Typed and read secrets leave the page once stored.
            form.reset({ ...read, ...blankSecrets });
            setCa(null);
            setSsl(null);
            notify(isNew ? `Uživatel ${input.username} založen.` : 'Uživatel uložen.');
            if (row.id === session.userId)
                await refreshOwnSession(session.username, { fullName: input.fullName, rychlaSestava: input.rychlaSestava ?? '',
                    horniZalozka: input.horniZalozka ?? '', dolniZalozka: input.dolniZalozka ?? '' });
            await props.onSaved(input.username ?? '');
        });

    return (
        <Form id="account-form" class="account-form" onSave={submit}>
            <h3>Účet</h3>
            <FieldGrid fields={identity} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <WorkplacePicker workplaces={props.workplaces} allowed={allowed} defaultId={defaultId} readOnly={personal}
                onChange={(nextAllowed, nextDefault) => {
                    setAllowed(nextAllowed);
                    setDefaultId(nextDefault);
                    form.setMany({});
                }} />
            {isNew && !personal && (
                <section id="new-account-rights">
                    <h3>Práva</h3>
                    {isAdmin({ ...session, role: String(form.values.role ?? '') })
                        ? <p class="note">Role Správce má všechna práva bez ohledu na tento seznam.</p>
                        : grantsEverything(levels) && <p class="warning" id="all-rights-note">Účet bude mít všechna práva. Omezte je zde, nebo později tlačítkem Práva.</p>}
                    <RightsTable levels={levels} onChange={(next) => { setLevels(next); setLevelsChosen(true); form.setMany({}); }} />
                </section>
            )}
            <h3>Karta pacienta</h3>
            <FieldGrid fields={[...card, ...quick]} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <h3>eRecept a eNeschopenka</h3>
            <FieldGrid fields={codes} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <FieldGrid fields={secrets} values={form.values} errors={form.errors} onChange={form.set} columns={2} />
            <div class="grid" style={{ gridTemplateColumns: '1fr' }}>
                <CertificateChooser id="erp-ca-cert" label="Podpisový certifikát (.pfx, .p12)" storedName={row.erpCaCertName}
                    present={row.erpCaCertPresent} chosen={ca} onError={save.setError}
                    onChoose={(file) => { setCa(file); form.setMany({}); }} />
                <CertificateChooser id="erp-ssl-cert" label="Certifikát pro spojení se SÚKL (TLS, .pfx, .p12)" storedName={row.erpSslCertName}
                    present={row.erpSslCertPresent} chosen={ssl} onError={save.setError}
                    onChoose={(file) => { setSsl(file); form.setMany({}); }} />
            </div>
            <p class="hint">Hesla a certifikáty se nikdy nezobrazují. Prázdné pole ponechá uložené; smazat je tento formulář neumí.</p>
            <ErrorLine text={save.error} />
            <div class="actions">
                <button type="submit" id="save-account" disabled={save.busy}>{isNew ? 'Založit uživatele' : 'Uložit'}</button>
            </div>
            {!isNew && <ConnectionTest userId={row.id} unsaved={form.dirty || Boolean(ca || ssl)} />}
        </Form>
    );
}

/// The drug agency's test of the stored credentials: certificates inspected, two pings sent when all is in order.
function ConnectionTest(props: { userId: number; unsaved: boolean }) {
    const [result, setResult] = useState<Diagnostics | null>(null);
    const shown = useRef<HTMLDivElement>(null);
    useEffect(() => shown.current?.scrollIntoView({ block: 'nearest' }), [result]);
    const test = useSave();
    const run = () =>
        test.run(async () => {
            if (props.unsaved) throw 'Nejprve uložte změny: test čte uložené údaje.';
            setResult(await invoke('test_user_sukl_connection', { userId: props.userId }));
        });
    return (
        <section id="sukl-test">
            <div class="actions">
                <button type="button" id="test-sukl" class="quiet" disabled={test.busy} onClick={() => void run()}>Test připojení SÚKL</button>
                <BusyMark busy={test.busy} startedAt={test.startedAt} label="Testuji připojení" />
            </div>
            <ErrorLine text={test.error} />
            {result && (
                <div id="sukl-result" ref={shown}>
                    <p class={result.overallOk ? 'status' : 'warning'} data-state={result.overallOk ? 'connected' : 'disconnected'} id="sukl-summary">
                        {result.overallOk ? 'V pořádku: ' : 'Nelze použít: '}{result.summaryMessage}
                    </p>
                    {result.endpointUrl.startsWith(unsetAddress) && (
                        <p class="warning" id="sukl-address-unset">
                            Adresa služby eRecept není v databázi nastavena: parametry sukl_erecept_url_test a sukl_erecept_url_provoz
                            se přidávají přímo v MariaDB. Bez nich spojení se SÚKL selže.
                        </p>
                    )}
                    <table class="data facts">
                        <tbody>
                            <tr><th>Režim</th><td>{result.erpMode}</td></tr>
                            <tr><th>Adresa služby</th><td>{result.endpointUrl}</td></tr>
                            <tr><th>Kód pracoviště</th><td>{result.workplaceCode}</td></tr>
                            <tr><th>UUID lékaře</th><td>{result.doctorUuid}</td></tr>
                            <tr><th>Kód kraje</th><td>{result.regionCode}</td></tr>
                            <tr><th>Heslo účtu</th><td>{result.accountPasswordSet ? 'uloženo' : 'nenahráno'}</td></tr>
                        </tbody>
                    </table>
                    <CertificateResult id="sukl-ca" title="Podpisový certifikát" check={result.caCert} />
                    <CertificateResult id="sukl-ssl" title="Certifikát pro spojení (TLS)" check={result.sslCert} />
                    {result.soapPingPreview && (
                        <details>
                            <summary>Odeslaná zpráva</summary>
                            <pre class="preview">{result.soapPingPreview}</pre>
                        </details>
                    )}
                </div>
            )}
        </section>
    );
}

function CertificateResult(props: { id: string; title: string; check: Diagnostics['caCert'] }) {
    const { check } = props;
    return (
        <div id={props.id} class="certificate-result">
            <h4>{props.title}{check.fileName ? ` · ${check.fileName}` : ''}</h4>
            <p class={check.valid && !check.expired ? 'note' : 'warning'}>{check.statusMessage}</p>
            {check.present && (
                <table class="data facts">
                    <tbody>
                        <tr><th>Platnost</th><td>{check.validFrom} – {check.validTo}{check.expired ? ' (prošlá)' : ''}</td></tr>
                        <tr><th>Subjekt</th><td>{check.subject}</td></tr>
                        <tr><th>Vydavatel</th><td>{check.issuer}</td></tr>
                        <tr><th>Otisk</th><td>{check.thumbprint}</td></tr>
                        <tr><th>Heslo</th><td>{check.passwordSet ? 'uloženo' : 'nenahráno'}</td></tr>
                    </tbody>
                </table>
            )}
        </div>
    );
}
