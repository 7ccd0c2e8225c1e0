import { describe, expect, it } from 'vitest';
import type { ConnectTrouble } from '../generated/commands';
import { Refused } from './bridge';
import { connectionTrouble, systemCause } from './outside_causes';

const trouble = (kind: string, more: Partial<ConnectTrouble> = {}): ConnectTrouble =>
    ({ kind, host: '', account: '', database: '', clause: '', ...more });

describe('the cause that the connect found', () => {
    it.each([
        [trouble('noServer', { host: '127.0.0.1' }), /^Na tomto počítači neběží databázový server: ještě nebyl nainstalován, nebo je zastavený\.$/, /nainstalujte/],
        [trouble('noServer', { host: '' }), /^Na tomto počítači neběží/, /nainstalujte/],
        [trouble('noServer', { host: '192.168.1.20' }), /^Databázový server na počítači 192\.168\.1\.20 neodpovídá: počítač je vypnutý nebo mimo síť, server na něm neběží, nebo nepřijímá připojení ze sítě\.$/, /přístup ze sítě/],
        [trouble('hostUnknown', { host: 'ordinace-server' }), /^Počítač se jménem „ordinace-server“ se nepodařilo najít: adresa je zapsaná chybně/, /IP adresu/],
        [trouble('handshake', { host: '127.0.0.1' }), /^Na zadané adrese neodpověděl databázový server: naslouchá tam jiný program/, /port/],
        [trouble('accessDenied', { account: 'talvoran' }), /^Databázový server odmítl přihlášení účtu talvoran: jméno nebo heslo neplatí\.$/, /heslem/],
        [trouble('unknownDatabase', { database: 'praxe2' }), /^Databáze praxe2 na serveru neexistuje\.$/, /název databáze/],
        [trouble('schemaUpdate'), /nepodařilo se ji připravit/, /správce/],
        [trouble('other'), /^Program se k databázovému serveru nepřipojil\.$/, /adresu/],
        // Where the program could tell the cause, its own Czech words come first.
        [trouble('notInstalledHere', { host: '127.0.0.1', clause: 'Na tomto počítači zatím není nainstalován databázový server' }), /^Na tomto počítači zatím není nainstalován databázový server\.$/, /nainstalujte/],
        [trouble('notRunningHere', { host: '127.0.0.1', clause: 'Databázový server na tomto počítači neběží' }), /^Databázový server na tomto počítači neběží\.$/, /heslo/],
        [trouble('refusedAt', { host: '127.0.0.2', clause: 'Na adrese 127.0.0.2:3307 nepřijímá spojení žádný databázový server: neběží, nebo naslouchá na jiném portu' }), /^Na adrese 127\.0\.0\.2:3307 nepřijímá/, /nainstalujte/],
        [trouble('refusedAt', { host: '192.168.1.20', clause: 'Na adrese 192.168.1.20:3306 nepřijímá spojení žádný databázový server: neběží, nebo naslouchá na jiném portu' }), /^Na adrese 192\.168\.1\.20:3306 nepřijímá/, /přístup ze sítě/],
        [trouble('noAnswer', { host: '192.0.2.9', clause: 'Počítač 192.0.2.9 neodpověděl do 20 s: adresa je zapsána špatně, počítač je vypnutý, nebo spojení blokuje firewall' }), /^Počítač 192\.0\.2\.9 neodpověděl do 20 s/, /přístup ze sítě/],
        [trouble('unreachable', { host: '192.0.2.1', clause: 'Počítač 192.0.2.1 není v síti dosažitelný: adresa je zapsána špatně, nebo počítač není připojen k síti' }), /^Počítač 192\.0\.2\.1 není v síti dosažitelný/, /přístup ze sítě/],
        [trouble('hostUnknown', { host: 'ordinace-server', clause: 'Počítač s názvem „ordinace-server“ se v síti nenašel' }), /^Počítač s názvem „ordinace-server“ se v síti nenašel\.$/, /IP adresu/],
        [trouble('hostUnknown', { host: 'ordinace-server', clause: 'Název „ordinace-server“ se nepodařilo přeložit na adresu do 20 s, jmenný server (DNS) neodpovídá' }), /^Název „ordinace-server“ se nepodařilo přeložit na adresu do 20 s, jmenný server \(DNS\) neodpovídá\.$/, /IP adresu/],
    ])('%o', (found, cause, todo) => {
        const meaning = connectionTrouble(found);
        expect(meaning?.cause).toMatch(cause);
        expect(meaning?.todo).toMatch(todo);
    });

    it('says nothing more where the connect found no cause', () => expect(connectionTrouble(trouble(''))).toBeNull());
});

describe("the system's refusal of a file or folder", () => {
    it.each([
        ['fileMissing', /neexistuje/],
        ['noPermission', /oprávnění/],
        ['notAFolder', /soubor, ne složka/],
        ['isAFolder', /složka stejného jména/],
        ['diskFull', /došlo místo/],
        ['readOnly', /jen pro čtení/],
        ['nameTooLong', /příliš dlouhá/],
        ['diskError', /chybu čtení nebo zápisu/],
        ['diskUnavailable', /není dostupný/],
    ])('%s', (kind, meaning) => expect(systemCause(new Refused('Nelze vytvořit cílovou složku pro uložení zálohy: …', { kind, fields: [] }))).toMatch(meaning));

    it('finds none in a refusal of another kind or in a text', () => {
        expect(systemCause(new Refused('Není zadána cílová cesta pro uložení ZIP souboru zálohy.'))).toBeNull();
        expect(systemCause('Nelze vytvořit cílovou složku pro uložení zálohy: No such file or directory')).toBeNull();
    });
});
