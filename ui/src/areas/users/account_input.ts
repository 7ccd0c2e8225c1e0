import { invoke, namesLine, refusalKind, refusedFields, type Args, type Reply } from '../../common/bridge';
import { isChangedElsewhere, listsStaleAfter } from '../../common/fresh_row';
import { isGone } from '../../common/gone';
import { fieldMarks } from '../../common/refusal_marks';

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

/// What a screen does when the account it saves is gone: it is given the command's refusal.
export type OnGone = (failure: unknown) => Promise<void>;

/// Saves the account; false when it is gone meanwhile and `onGone` took the refusal over. `over` is what
/// `accountAsRead` gave: the program compares what the form read, keeps what another station stored in the fields and
/// workplaces left alone, and a refusal shows through `mark` what another station stored in each field changed here.
export async function saveAccount(input: AccountInput | AsRead, onGone?: OnGone,
    mark?: (errors: Record<string, string>) => void): Promise<boolean> {
    const over = 'input' in input ? input : null;
    try {
        await invoke('save_app_user_access', over ? { input: over.input, read: over.read } : { input: input as AccountInput });
        return true;
    } catch (failure) {
        // Told what the other station stored, the person may save again over it.
        if (over && isChangedElsewhere(failure)) {
            mark?.(fieldMarks(failure));
            accepted.set(over.row, acceptedAfterRefusal(accepted.get(over.row) ?? over.row, failure));
        } else if (refusalKind(failure) === 'valueRefused') {
            mark?.(fieldMarks(failure));
        }
        listsStaleAfter(failure);
        if (!onGone || !isGone(failure)) throw failure;
        await onGone(failure);
        return false;
    }
}

/// A form's account as stored when a save was refused over it, which the next save compares with.
const accepted = new WeakMap<AccountRow, AccountRow>();

/// What the next save compares with once one was refused: what the refusal says is stored in each field that the
/// person changed, so that saving again overwrites it, and the read one of every other, which the form still shows.
function acceptedAfterRefusal(read: AccountRow, failure: unknown): AccountRow {
    const out: Record<string, unknown> = { ...read };
    for (const field of refusedFields(failure)) if (field.changedHere && !namesLine(field)) out[field.key === 'userId' ? 'id' : field.key] = field.read;
    return out as unknown as AccountRow;
}

export type AsRead = { input: AccountInput; read: AccountInput; row: AccountRow; actor: string };

/// What a form built from the account, beside what it read of it: the account as opened, or as stored once a save was
/// refused over it, so that saving again overwrites what the person changed and nothing else.
export function accountAsRead(row: AccountRow, built: AccountInput, actorUsername: string): AccountInput | AsRead {
    if (!row.id) return built;
    const original: Record<string, unknown> = { ...accountInput(row, actorUsername) };
    const read = accountInput(accepted.get(row) ?? row, actorUsername);
    const input = { ...read };
    for (const [key, value] of Object.entries(built)) if (JSON.stringify(value) !== JSON.stringify(original[key])) Object.assign(input, { [key]: value });
    return { input, read, row, actor: actorUsername };
}
