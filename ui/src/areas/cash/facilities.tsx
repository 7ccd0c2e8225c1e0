import { useEffect, useState } from 'preact/hooks';
import type { MenuAreaProps } from '../../session/areas';
import { useSession, type Session } from '../../session/session';
import { sessionChanged } from '../../common/app_events';
import { errorText, invoke, type Reply } from '../../common/bridge';
import { BusyMark } from '../../common/busy';
import { saveAsRead, useBasis, useReadAgainAfterRefusal } from '../../common/fresh_row';
import { ErrorLine, FieldGrid, Form, useFormState, useSave, type Field } from '../../common/form';
import { lengthRefusal } from '../../common/limits';
import { DataList, type Column } from '../../common/list';
import { notify } from '../../common/notices';
import { usePanel, Workspace } from '../../common/workspace';
import { counted, nouns } from '../../common/plural';

type Facility = Reply<'get_clinic_facilities'>[number];
type CertificateCheck = Reply<'verify_facility_eet_certificate'>;
/// The longest certificate password that the workplace keeps.
const certPasswordLength = 40;

const digits = (count: number, label: string) => (text: string) => (new RegExp(`^\\d{1,${count}}$`).test(text) ? null : `${label} má nejvýše ${counted(count, nouns.digitOf)}.`);

export const facilityFields: Field[] = [
    { key: 'name', column: 'pracoviste.nazev', label: 'Název', required: true, wide: true },
    { key: 'icz', column: 'pracoviste.icz', label: 'IČZ', required: true },
    { key: 'icp', column: 'pracoviste.icp', label: 'IČP', required: true },
    { key: 'pcz', column: 'pracoviste.pcz', label: 'PČZ' },
    { key: 'ico', column: 'pracoviste.ico', label: 'IČO', check: digits(8, 'IČO') },
    { key: 'specialtyCode', column: 'pracoviste.odbornost_kod', label: 'Odbornost', required: true },
    { key: 'specialtyPrescription', column: 'pracoviste.odbornost_preskripce', label: 'Odbornost preskripce' },
    { key: 'facilityType', label: 'Typ pracoviště', kind: 'select',
        options: ['Ambulance', 'Jednodenní péče', 'Stomatologie', 'Domácí péče', 'Lůžkové'].map((kind): [string, string] => [kind, kind]) },
    { key: 'variableSymbol', column: 'pracoviste.variabilni_symbol', label: 'Variabilní symbol' },
    { key: 'includeInCapitation', label: 'Zahrnout do kapitace', kind: 'check' },
    { key: 'stampText', column: 'pracoviste.jmenovka_pracoviste', label: 'Razítko (jmenovka pracoviště)', kind: 'area' },
];

export const eetFields: Field[] = [
    { key: 'eetEnabled', label: 'Evidovat tržby v EET', kind: 'check' },
    { key: 'eetMode', label: 'Režim EET', kind: 'select', options: [['PLAYGROUND', 'PLAYGROUND – testovací'], ['PROD', 'PROD – ostrý provoz']] },
    { key: 'eetDicPoplatnika', column: 'pracoviste.eet_dic_poplatnika', label: 'DIČ poplatníka', maxLength: 20, check: (text) => (/^CZ\d{8,10}$/i.test(text) ? null : 'DIČ je CZ a 8 až 10 číslic.') },
    { key: 'eetIdProvozovny', column: 'pracoviste.eet_id_provozovny', label: 'Provozovna', hint: 'Prázdné = 11.' },
    { key: 'eetIdPokladny', column: 'pracoviste.eet_id_pokladny', label: 'Pokladna', hint: 'Prázdné = PRAC- a číslo pracoviště.' },
    { key: 'accountingHeader', column: 'pracoviste.ucetni_hlavicka', label: 'Účetní hlavička dokladů', kind: 'area' },
];

const blank: Facility = {
    id: 0, icz: '', icp: '', pcz: '', ico: '', specialtyCode: '', specialtyPrescription: '', name: '', facilityType: 'Ambulance', variableSymbol: '', stampText: '',
    includeInCapitation: false, eetEnabled: false, eetMode: 'PLAYGROUND', eetDicPoplatnika: '', eetIdProvozovny: '', eetIdPokladny: '', eetCertName: '',
    eetCertPresent: false, eetCertBase64: '', eetCertPassword: '', eetCertPasswordSet: false, accountingHeader: '',
};

/// What the session holds of a workplace that was just saved: the head bar names the workplace logged in at, and the
/// login's choice lists the others, by what they are called now.
export function renamedIn(session: Session, saved: Facility): Partial<Session> | null {
    const listed = session.availableWorkplaces.some((workplace) => workplace.id === saved.id);
    if (saved.id <= 0 || (!listed && session.workplaceId !== saved.id)) return null;
    const changes: Partial<Session> = {
        availableWorkplaces: session.availableWorkplaces.map((workplace) => (workplace.id === saved.id
            ? { ...workplace, name: saved.name, icz: saved.icz, icp: saved.icp, specialtyCode: saved.specialtyCode } : workplace)),
    };
    if (session.workplaceId === saved.id)
        Object.assign(changes, { workplaceName: saved.name, icz: saved.icz, icp: saved.icp, specialtyCode: saved.specialtyCode });
    return changes;
}

/// The other workplaces that a save copies the EET settings to: the same IČO, or without one the same IČZ.
export function sameOperator(facilities: Facility[], id: number, ico: string, icz: string): Facility[] {
    return facilities.filter((each) => each.id !== id && (ico.trim() ? each.ico.trim() === ico.trim() : !each.ico.trim() && icz.trim() !== '' && each.icz.trim() === icz.trim()));
}

/// What a workplace with EET switched on still lacks to register a sale: the receipt save registers nothing without
/// the till's certificate, its password and the taxpayer's DIČ.
export function eetGaps(state: { enabled: boolean; certificate: boolean; password: boolean; dic: string }): string[] {
    if (!state.enabled) return [];
    return [...(state.certificate ? [] : ['certifikát pokladny']), ...(state.password ? [] : ['heslo certifikátu']),
        ...(state.dic.trim() ? [] : ['DIČ poplatníka'])];
}
const listed = (items: string[]) => (items.length > 1 ? `${items.slice(0, -1).join(', ')} a ${items[items.length - 1]}` : items[0] ?? '');

/// The practice's workplaces with their identifiers and their EET settings and certificate.
export function Facilities({ readOnly, item }: MenuAreaProps) {
    const [rows, setRows] = useState<Facility[] | null>(null);
    const [loadError, setLoadError] = useState('');
    const panel = usePanel<Facility | 'new'>();
    const open = panel.open;
    const setOpen = panel.show;
    const load = () => invoke('get_clinic_facilities').then((found) => { setRows(found); setLoadError(''); return found; },
        (failure) => { setLoadError(errorText(failure)); return null; });
    useEffect(() => void load().then((found) => item && setOpen(found?.find((row) => String(row.id) === item) ?? null)), []);
    useReadAgainAfterRefusal(load);
    // The form keeps the workplace that it opened, which it compares with, while the list beside it is read again.
    const choose = (row: Facility) => setOpen((was) => (was && was !== 'new' && was.id === row.id ? was : row));
    const columns: Column<Facility>[] = [
        { key: 'id', label: 'Č.', width: '40px', align: 'right', value: (row) => row.id },
        { key: 'name', label: 'Název', width: '2fr', value: (row) => row.name },
        { key: 'icz', label: 'IČZ', width: '90px', value: (row) => row.icz },
        { key: 'icp', label: 'IČP', width: '90px', value: (row) => row.icp },
        { key: 'ico', label: 'IČO', width: '90px', value: (row) => row.ico },
        { key: 'type', label: 'Typ', width: '1fr', value: (row) => row.facilityType },
        { key: 'eet', label: 'EET', width: '1.4fr', value: (row) => (row.eetEnabled ? row.eetMode : ''),
            render: (row) => (row.eetEnabled ? `${row.eetMode === 'PROD' ? 'ostrý provoz' : 'testovací'}${row.eetCertPresent ? ' · certifikát' : ' · bez certifikátu'}` : 'vypnuto') },
    ];
    const current = open && open !== 'new' ? rows?.find((row) => row.id === open.id) ?? open : open;
    return (
        <div class="area-with-panel" id="facilities">
            <div class="area-main">
                <div class="actions">
                    {!readOnly && <button type="button" id="new-facility" disabled={!rows} onClick={() => setOpen('new')}>Nové pracoviště</button>}
                </div>
                <DataList id="facility-list" label="Pracoviště" rows={rows} error={loadError} columns={current ? columns.filter((column) => ['id', 'name', 'icz', 'eet'].includes(column.key)) : columns} rowKey={(row) => row.id}
                    empty="Ambulance nemá zapsané žádné pracoviště." selected={current === 'new' ? null : current} onSelect={choose} onOpen={choose} />
            </div>
            {current && rows && (
                <Workspace id="facility-panel" key={panel.key} panel={panel} title={current === 'new' ? 'Nové pracoviště' : current.name || `Pracoviště ${current.id}`} onClose={() => setOpen(null)}>
                    <FacilityForm stored={open === 'new' || !open ? null : open} all={rows} readOnly={readOnly}
                        onSaved={async (id) => { const found = await load(); panel.opened.show(found?.find((row) => row.id === id) ?? null); }} />
                </Workspace>
            )}
        </div>
    );
}

function FacilityForm(props: { stored: Facility | null; all: Facility[]; readOnly: boolean; onSaved: (id: number) => Promise<void> }) {
    const lock = (fields: Field[]) => fields.map((field) => (props.readOnly ? { ...field, readOnly: true } : field));
    const fields = lock(facilityFields);
    const eet = lock(eetFields);
    const stored = props.stored ?? blank;
    const form = useFormState([...fields, ...eet], stored);
    // What the save compares with: the workplace as opened, or as stored when a save was refused over it.
    const basis = useBasis(stored, props.stored);
    const [cert, setCert] = useState({ base64: '', name: '', password: '' });
    const [check, setCheck] = useState<CertificateCheck | null>(null);
    const [message, setMessage] = useState('');
    const session = useSession();
    const save = useSave('Seznam pracovišť');
    const certAct = useSave();
    const ico = String(form.values.ico ?? '');
    const icz = String(form.values.icz ?? '');
    const others = sameOperator(props.all, stored.id, ico, icz);
    const mode = String(form.values.eetMode || 'PLAYGROUND');
    const removing = cert.base64 === '__CLEAR__';
    const certShown = removing ? 'bude odebrán' : cert.base64 ? `nový: ${cert.name}` : stored.eetCertPresent ? `${stored.eetCertName || 'uložen'}${stored.eetCertPasswordSet ? ' (heslo uloženo)' : ' (bez hesla)'}` : 'není';
    // As the save will leave it: a workplace without a certificate of its own takes its operator's.
    const inherited = !stored.eetCertPresent && !cert.base64 ? others.find((each) => each.eetCertPresent) : undefined;
    const gaps = eetGaps({
        enabled: Boolean(form.values.eetEnabled), dic: String(form.values.eetDicPoplatnika ?? ''),
        certificate: !removing && Boolean(cert.base64 || stored.eetCertPresent || inherited),
        password: !removing && Boolean(cert.password || (inherited ?? stored).eetCertPasswordSet),
    });
    const gapsText = gaps.length ? `EET je zapnuté, ale chybí ${listed(gaps)}: dokud je pracoviště nemá, žádná tržba se v EET nezaeviduje a doklady se vystavují mimo EET.` : '';
    const change = (changes: Partial<typeof cert>) => { setCert((now) => ({ ...now, ...changes })); setCheck(null); form.setMany({}); };

    const loadFile = (file: File | undefined) => {
        if (!file) return;
        const reader = new FileReader();
        reader.onload = () => change({ base64: String(reader.result).replace(/^data:[^,]*,/, ''), name: file.name });
        reader.onerror = () => certAct.setError(`Soubor ${file.name} nelze přečíst.`);
        reader.readAsDataURL(file);
    };
    const verify = () =>
        certAct.run(async () => {
            const beyond = lengthRefusal(cert.password, certPasswordLength);
            if (beyond) throw `Heslo certifikátu: ${beyond}`;
            const sent = cert.base64 && !removing ? cert.base64 : null;
            setCheck(await invoke('verify_facility_eet_certificate', {
                facilityId: stored.id, certBase64: sent, certPassword: cert.password || null, certName: sent ? cert.name : null,
            }));
        });
    const playground = () =>
        certAct.run(async () => {
            const made = await invoke('generate_facility_eet_playground_certificate', { dic: String(form.values.eetDicPoplatnika ?? '') });
            form.setMany({ eetDicPoplatnika: made.dicPoplatnika, eetMode: 'PLAYGROUND' });
            change({ base64: made.certBase64, name: made.certName, password: made.certPassword });
            setMessage(made.message);
        });
    const submit = () =>
        save.run(async () => {
            const read = form.read();
            if (!read) return;
            const beyond = lengthRefusal(cert.password, certPasswordLength);
            if (beyond) throw `Heslo certifikátu: ${beyond}`;
            if (cert.base64 && !removing && (!check || !check.valid)
                && !(await save.ask('Nový certifikát nebyl ověřen jako platný s tímto heslem. Přesto uložit?', { yes: 'Uložit', no: 'Zpět' }))) return;
            if (gapsText && !(await save.ask(`${gapsText} Přesto uložit?`, { yes: 'Přesto uložit', no: 'Zpět' }))) return;
            if (read.eetMode === 'PROD' && stored.eetMode !== 'PROD'
                && !(await save.ask('Přepnout EET do ostrého provozu? Tržby se začnou evidovat u Finanční správy.', { yes: 'Ostrý provoz', no: 'Zpět' }))) return;
            if (others.length && !(await save.ask(`Nastavení EET (zapnutí, režim, DIČ, certifikát s názvem a heslem) a účetní hlavička se zkopírují i na pracoviště se stejným ${ico.trim() ? `IČO ${ico.trim()}` : `IČZ ${icz.trim()}`}: ${others.map((each) => each.name || each.id).join(', ')}. Uložit?`,
                { yes: 'Uložit pracoviště', no: 'Zpět' }))) return;
            // Another workstation may have changed the workplace since the form opened: the program lays only what the
            // person changed over it.
            const edited = { ...basis.current, ...read } as Facility;
            const item = {
                ...edited, id: stored.id, facilityType: String(read.facilityType || 'Ambulance'), eetMode: read.eetMode === 'PROD' ? 'PROD' : 'PLAYGROUND',
                eetCertBase64: cert.base64, eetCertName: removing ? '' : cert.name, eetCertPassword: removing ? '' : cert.password,
            } as Facility;
            for (const key of Object.keys(blank) as (keyof Facility)[]) if (item[key] === null || item[key] === undefined) (item as unknown as Record<string, unknown>)[key] = blank[key];
            // The certificate is never read back, so it is no field to compare.
            const certificate = { eetCertBase64: item.eetCertBase64, eetCertName: item.eetCertName, eetCertPassword: item.eetCertPassword };
            const send = (opened: Facility | null) => invoke('save_clinic_facility', { item, read: opened ? { ...opened, ...certificate } : undefined });
            await saveAsRead(stored.id > 0 ? basis : null, send, form.showErrors);
            form.saved();
            const renamed = renamedIn(session, item);
            if (renamed) sessionChanged(renamed);
            notify(`Pracoviště ${item.name} uloženo${others.length ? `; EET nastavení zkopírováno na ${counted(others.length, ['další pracoviště', 'další pracoviště', 'dalších pracovišť'])}` : ''}.`);
            const id = stored.id > 0 ? stored.id : Math.max(0, ...props.all.map((each) => each.id)) + 1;
            await props.onSaved(id);
        });
    return (
        <Form id="facility-form" onSave={submit}>
            <FieldGrid fields={fields} values={form.values} errors={form.errors} columns={3} onChange={form.set} />
            <fieldset class="eet-section" id="facility-eet">
                <legend>EET · <strong id="facility-eet-mode">{mode === 'PROD' ? 'PROD – ostrý provoz' : 'PLAYGROUND – testovací prostředí'}</strong></legend>
                {others.length > 0 ? (
                    <div class="note" id="facility-same-ico">Tato nastavení sdílí pracoviště se stejným {ico.trim() ? 'IČO' : 'IČZ'}:
                        <ul class="same-ico">{others.map((each) => <li>{each.id} {each.name}</li>)}</ul></div>
                ) : <p class="muted">Žádné jiné pracoviště nemá stejné {ico.trim() ? 'IČO' : 'IČZ'}.</p>}
                <FieldGrid fields={eet} values={form.values} errors={form.errors} columns={3} onChange={form.set} />
                <p>Certifikát: <span id="facility-cert">{certShown}</span></p>
                {gapsText && <p class="warning" id="facility-eet-gaps">{gapsText}</p>}
                {!props.readOnly && (
                    <div class="grid" style={{ gridTemplateColumns: 'repeat(2, minmax(0, 1fr))' }}>
                        <div class="cell">
                            <span class="label">Soubor certifikátu (.p12, .pfx)</span>
                            {/* The engine's own file field speaks English: a button of ours opens it. */}
                            <input type="file" id="facility-cert-file" accept=".p12,.pfx" hidden onChange={(event) => loadFile(event.currentTarget.files?.[0])} />
                            <button type="button" class="quiet" id="pick-facility-cert" onClick={() => document.getElementById('facility-cert-file')?.click()}>
                                Vybrat soubor…
                            </button>
                        </div>
                        <div class="cell">
                            <label for="facility-cert-password">Heslo certifikátu</label>
                            <input type="password" id="facility-cert-password" autocomplete="new-password" value={cert.password}
                                placeholder={stored.eetCertPasswordSet ? 'prázdné = ponechat uložené' : ''} onInput={(event) => change({ password: event.currentTarget.value })} />
                        </div>
                    </div>
                )}
                <div class="actions">
                    <button type="button" class="quiet" id="verify-facility-cert" disabled={certAct.busy} onClick={() => void verify()}>Ověřit certifikát</button>
                    {!props.readOnly && <>
                        <button type="button" class="quiet" id="facility-test-cert" disabled={certAct.busy} onClick={() => void playground()}>Testovací certifikát</button>
                        {(stored.eetCertPresent || cert.base64) && <button type="button" class="quiet danger" id="remove-facility-cert"
                            onClick={() => change({ base64: '__CLEAR__', name: '', password: '' })}>Odebrat certifikát</button>}
                    </>}
                    <BusyMark busy={certAct.busy} startedAt={certAct.startedAt} label="Ověřuji" />
                </div>
                {message && <p class="note" id="facility-cert-message">{message}</p>}
                {check && (
                    <div class={`cert-info${check.expired || !check.valid ? ' expired' : ''}`} id="facility-cert-check">
                        <p>{check.statusMessage}</p>
                        {check.subject && <p>Subjekt: {check.subject} · vydal: {check.issuer} · platnost {check.validFrom} – {check.validTo}</p>}
                    </div>
                )}
                <ErrorLine text={certAct.error} />
            </fieldset>
            <ErrorLine text={save.error} />
            {!props.readOnly && (
                <div class="actions">
                    <button type="submit" id="save-facility" disabled={save.busy}>Uložit pracoviště</button>
                    <BusyMark busy={save.busy} startedAt={save.startedAt} label="Ukládám" />
                </div>
            )}
        </Form>
    );
}
