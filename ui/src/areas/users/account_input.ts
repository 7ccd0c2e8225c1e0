import { errorText, invoke, type Args, type Reply } from '../../common/bridge';
import { rebase } from '../../common/fresh_row';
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

/// Saves the account; false when it is gone meanwhile and `onGone` took the refusal over.
export async function saveAccount(input: AccountInput, onGone?: OnGone): Promise<boolean> {
    try {
        await invoke('save_app_user_access', { input });
        return true;
    } catch (failure) {
        if (!onGone || !isGone(errorText(failure))) throw failure;
        await onGone(errorText(failure));
        return false;
    }
}

/// What a form built from the account, over the account as stored now: another workstation's change stays wherever the
/// person left the form alone.
export async function overStoredAccount(row: AccountRow, built: AccountInput, actorUsername: string): Promise<AccountInput> {
    if (!row.id) return built;
    const now = (await invoke('get_app_users_access', { actorUsername })).find((one) => one.id === row.id);
    return rebase(accountInput(row, actorUsername), built, now && accountInput(now, actorUsername));
}
