import { errorText, invoke, type Args, type Reply } from '../../common/bridge';
import { fieldsChangedElsewhere, isChangedElsewhere, listsStaleAfter, readBasis, rebase } from '../../common/fresh_row';
import { isGone } from '../../common/gone';

export type AccountRow = Reply<'get_app_users_access'>[number];
export type AccountInput = Args<'save_app_user_access'>['input'];

/// The account's save writes exactly what it is sent, so every form starts from the stored row: the same keys, `id`
/// as `userId`, and every secret empty, which keeps the stored one.
export function accountInput(row: AccountRow, actorUsername: string): AccountInput {
    return {
        actorUsername,
        userId: row.id,
        username: row.username,
        newPassword: '',
        fullName: row.fullName,
        role: row.role,
        phone: row.phone,
        email: row.email,
        defaultWorkplaceId: row.defaultWorkplaceId,
        defaultCardType: row.defaultCardType,
        horniZalozka: row.horniZalozka,
        dolniZalozka: row.dolniZalozka,
        rychlaSestava: row.rychlaSestava,
        prava: row.prava,
        allowedWorkplaceIds: row.allowedWorkplaceIds,
        erpMode: row.erpMode,
        erpWorkplaceCode: row.erpWorkplaceCode,
        erpDoctorCode: row.erpDoctorCode,
        suklRegionCode: row.suklRegionCode,
        erpAccountPassword: '',
        erpCaCertName: row.erpCaCertName,
        erpCaCertBase64: '',
        erpCaPassword: '',
        erpSslCertName: row.erpSslCertName,
        erpSslCertBase64: '',
        erpSslPassword: '',
        epnMode: row.epnMode,
        epnIcpe: row.epnIcpe,
        epnSszCode: row.epnSszCode,
    } as AccountInput;
}

/// What a screen does when the account it saves is gone: it is told the command's words.
export type OnGone = (text: string) => Promise<void>;

/// Saves the account; false when it is gone meanwhile and `onGone` took the refusal over. `over` is what
/// `overStoredAccount` gave: the program compares what the form read of the fields that the person changed, and a
/// refusal shows through `mark` what another station stored in each of them.
export async function saveAccount(input: AccountInput | StoredOver, onGone?: OnGone,
    mark?: (errors: Record<string, string>) => void): Promise<boolean> {
    const over = 'input' in input ? input : null;
    try {
        await invoke('save_app_user_access', over ? { input: over.input, read: over.read } : { input: input as AccountInput });
        return true;
    } catch (failure) {
        // Told what the other station stored, the person may save again over it.
        if (over?.now && isChangedElsewhere(failure)) {
            mark?.(over.marks);
            accepted.set(over.row, over.now);
        }
        listsStaleAfter(failure);
        if (!onGone || !isGone(failure)) throw failure;
        await onGone(errorText(failure));
        return false;
    }
}

/// A form's account as stored when a save was refused over it, which the next save compares with.
const accepted = new WeakMap<AccountRow, AccountRow>();

export type StoredOver = { input: AccountInput; read: AccountInput; row: AccountRow; now: AccountRow | null; marks: Record<string, string> };

/// What a form built from the account, over the account as stored now: another workstation's change stays wherever the
/// person left the form alone.
export async function overStoredAccount(row: AccountRow, built: AccountInput, actorUsername: string): Promise<AccountInput | StoredOver> {
    if (!row.id) return built;
    const now = (await invoke('get_app_users_access', { actorUsername })).find((one) => one.id === row.id) ?? null;
    // The form was built from the row it opened; once a save was refused, what the person changed goes over the
    // account as it was stored then.
    const original: Record<string, unknown> = { ...accountInput(row, actorUsername) };
    const opened = accountInput(accepted.get(row) ?? row, actorUsername);
    const edited = { ...opened };
    for (const [key, value] of Object.entries(built)) if (JSON.stringify(value) !== JSON.stringify(original[key])) Object.assign(edited, { [key]: value });
    const stored = now && accountInput(now, actorUsername);
    return { input: rebase(opened, edited, stored), read: readBasis(opened, edited, stored), row, now,
        marks: fieldsChangedElsewhere(opened, edited, stored) };
}
