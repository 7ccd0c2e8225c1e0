import type { ConnectTrouble } from '../generated/commands';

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

// The system's words for a file or folder that could not be used, as they end a refusal of the program's.
const systemCauses: [RegExp, string][] = [
    [/no such file or directory/i, 'Složka na té cestě nebo její část neexistuje (například smazaná složka nebo odpojený disk).'],
    [/permission denied|operation not permitted/i, 'Na to místo nemá program oprávnění zapisovat.'],
    [/not a directory/i, 'Část cesty je soubor, ne složka.'],
    [/is a directory/i, 'Na místě souboru je složka stejného jména.'],
    [/read-only file system/i, 'Disk je připojen jen pro čtení.'],
    [/no space left on device|disk quota exceeded/i, 'Na disku došlo místo.'],
    [/file name too long/i, 'Název souboru nebo cesta je příliš dlouhá.'],
    [/input\/output error/i, 'Disk ohlásil chybu čtení nebo zápisu.'],
    [/transport endpoint is not connected|stale file handle|no such device/i, 'Síťový nebo vyměnitelný disk není dostupný.'],
];

/// What the system's English cause in a refusal means, or null where there is none.
export function systemCause(text: string): string | null {
    return systemCauses.find(([words]) => words.test(text))?.[1] ?? null;
}

/// A refusal that the program ends with the server's or the system's own words: what it says in Czech, and those
/// words apart.
export function withDetail(text: string): { said: string; detail: string } {
    const at = text.indexOf(' Podrobnosti: ');
    return at < 0 ? { said: text, detail: '' } : { said: text.slice(0, at), detail: text.slice(at + ' Podrobnosti: '.length) };
}
