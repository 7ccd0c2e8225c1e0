import type { ConnectTrouble } from '../generated/commands';
import { detailOf, refusalKind, type RefusalKind } from './bridge';

// What the English of the database client and of the operating system means, said in Czech with what to do. The
// program's own text stays beside it as the detail.

export interface Meaning {
    cause: string;
    todo: string;
}

const isLocal = (host: string) => /^(localhost|127(\.\d+){3}|::1|)$/i.test(host.trim());

const localTodo =
    'Při prvním spuštění jej nainstalujte níže. Je-li už nainstalován, zadejte níže jeho heslo jako při instalaci. Jsou-li data ordinace na jiném počítači, zadejte níže jeho adresu.';
const remoteTodo =
    'Zkontrolujte, že počítač se serverem běží a má povolený přístup ze sítě (Správa → Připojení k databázi), nebo níže opravte adresu.';
const nameTodo = 'Opravte níže adresu serveru; bez jmenného serveru zadejte jeho IP adresu.';

/// What to do where the program told the cause in its own Czech clause, by the cause.
const toldTodo: Record<string, (trouble: ConnectTrouble) => string> = {
    notInstalledHere: () => localTodo,
    notRunningHere: () => localTodo,
    refusedAt: (trouble) => (isLocal(trouble.host) ? localTodo : remoteTodo),
    unreachable: () => remoteTodo,
    noAnswer: () => remoteTodo,
    hostUnknown: () => nameTodo,
};

/// Why the program could not reach its database, by the cause that the connect found; null where it found none.
export function connectionTrouble(trouble: ConnectTrouble): Meaning | null {
    const told = trouble.clause ? toldTodo[trouble.kind] : undefined;
    if (told) return { cause: `${trouble.clause}.`, todo: told(trouble) };
    switch (trouble.kind) {
        case 'schemaUpdate':
            return {
                cause: 'Program se k databázi připojil, ale nepodařilo se ji připravit pro tuto verzi programu.',
                todo: 'Obraťte se na správce ordinace; podrobnosti níže říkají, co databáze odmítla.',
            };
        case 'noServer':
            return isLocal(trouble.host)
                ? {
                    cause: 'Na tomto počítači neběží databázový server: ještě nebyl nainstalován, nebo je zastavený.',
                    todo: localTodo,
                }
                : {
                    cause: `Databázový server na počítači ${trouble.host} neodpovídá: počítač je vypnutý nebo mimo síť, server na něm neběží, nebo nepřijímá připojení ze sítě.`,
                    todo: remoteTodo,
                };
        case 'hostUnknown':
            return {
                cause: `Počítač se jménem „${trouble.host}“ se nepodařilo najít: adresa je zapsaná chybně, nebo ji bez sítě či jmenného serveru nelze přeložit.`,
                todo: nameTodo,
            };
        case 'handshake':
            return {
                cause: 'Na zadané adrese neodpověděl databázový server: naslouchá tam jiný program, nebo spojení přerušila síť či firewall.',
                todo: 'Zkontrolujte níže adresu a port serveru.',
            };
        case 'accessDenied':
            return {
                cause: `Databázový server odmítl přihlášení účtu ${trouble.account}: jméno nebo heslo neplatí.`,
                todo: 'Zadejte níže adresu se správným jménem a heslem; všechny počítače ordinace používají stejné heslo programu.',
            };
        case 'unknownDatabase':
            return { cause: `Databáze ${trouble.database} na serveru neexistuje.`, todo: 'Opravte níže název databáze v adrese.' };
        case 'other':
            return {
                cause: 'Program se k databázovému serveru nepřipojil.',
                todo: 'Zkontrolujte níže adresu serveru, nebo nainstalujte databázový server na tento počítač.',
            };
        default:
            return null;
    }
}

// What the system's refusal of a file or folder means, by its kind; an archive that cannot be read too.
const fileCauses: Partial<Record<RefusalKind, string>> = {
    fileMissing: 'Složka na té cestě nebo její část neexistuje (například smazaná složka nebo odpojený disk).',
    noPermission: 'Na to místo nemá program oprávnění zapisovat.',
    notAFolder: 'Část cesty je soubor, ne složka.',
    isAFolder: 'Na místě souboru je složka stejného jména.',
    readOnly: 'Disk je připojen jen pro čtení.',
    diskFull: 'Na disku došlo místo.',
    nameTooLong: 'Název souboru nebo cesta je příliš dlouhá.',
    diskError: 'Disk ohlásil chybu čtení nebo zápisu.',
    diskUnavailable: 'Síťový nebo vyměnitelný disk není dostupný.',
    damagedArchive: 'Soubor není celý archiv ZIP nebo je poškozený (například neúplně zkopírovaný).',
};

/// What a kind of a file's or folder's refusal means, or null where it is of none.
export const fileCause = (kind: string): string | null => fileCauses[kind as RefusalKind] ?? null;

/// What the system's refusal of a file or folder in a failure means, or null where there is none.
export const systemCause = (failure: unknown): string | null => fileCause(refusalKind(failure));

/// A refusal that the program ends with the server's or the system's own words: what it says in Czech, and those
/// words apart, as the refusal tells them.
export function withDetail(text: string, failure?: unknown): { said: string; detail: string } {
    const detail = detailOf(text, failure);
    const told = detail ? ` Podrobnosti: ${detail}` : '';
    return told && text.endsWith(told) ? { said: text.slice(0, -told.length), detail } : { said: text, detail: '' };
}
