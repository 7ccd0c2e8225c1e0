import { describe, expect, it } from 'vitest';
import { connectionTrouble, systemCause } from './outside_causes';

describe("the database client's words", () => {
    it.each([
        ["Nepřipojeno k MariaDB (chyba spojení s databází: Can't connect to server on 'localhost' (115))", /Na tomto počítači neběží databázový server/, /nainstalujte/],
        ["Nepřipojeno k MariaDB (chyba spojení s databází: Can't connect to local server through socket '/run/mysqld/mysqld.sock' (2))", /Na tomto počítači neběží/, /nainstalujte/],
        ["Nepřipojeno k MariaDB (chyba spojení s databází: Can't connect to server on '192.168.1.20' (113))", /na počítači 192\.168\.1\.20 neodpovídá/, /přístup ze sítě/],
        ["Nepřipojeno k MariaDB (chyba spojení s databází: Unknown server host 'ordinace-server' (-3))", /„ordinace-server“ se nepodařilo najít/, /IP adresu/],
        ["Nepřipojeno k MariaDB (chyba spojení s databází: Lost connection to server at 'handshake: reading initial communication packet', system error: 104)", /neodpověděl databázový server/, /port/],
        ["Nepřipojeno k MariaDB (error returned from database: 1045 (28000): Access denied for user 'talvoran'@'localhost' (using password: YES))", /odmítl přihlášení účtu talvoran/, /heslem/],
        ["Nepřipojeno k MariaDB (error returned from database: 1049 (42000): Unknown database 'praxe2')", /Databáze praxe2 na serveru neexistuje/, /název databáze/],
        ['Připojeno k MariaDB, ale selhala aktualizace schématu DB: error returned from database: 1005 (HY000): Can\'t create table', /nepodařilo se ji připravit/, /správce/],
        ['Nepřipojeno k MariaDB (chyba spojení s databází: Too many connections)', /nepřipojil/, /adresu/],
        // Where the program could tell the cause, its own Czech words come first.
        ["Nepřipojeno k MariaDB (Na tomto počítači zatím není nainstalován databázový server; chyba spojení s databází: Can't connect to server on 'localhost' (115))", /^Na tomto počítači zatím není nainstalován databázový server\.$/, /nainstalujte/],
        ["Nepřipojeno k MariaDB (Databázový server na tomto počítači neběží; chyba spojení s databází: Can't connect to server on 'localhost' (115))", /^Databázový server na tomto počítači neběží\.$/, /heslo/],
        ["Nepřipojeno k MariaDB (Na adrese 127.0.0.2:3307 nepřijímá spojení žádný databázový server: neběží, nebo naslouchá na jiném portu; chyba spojení s databází: Can't connect to server on '127.0.0.2' (115))", /^Na adrese 127\.0\.0\.2:3307 nepřijímá/, /nainstalujte/],
        ["Nepřipojeno k MariaDB (Počítač 192.0.2.9 neodpověděl do 20 s: adresa je zapsána špatně, počítač je vypnutý, nebo spojení blokuje firewall; chyba spojení s databází: Can't connect to server on '192.0.2.9' (115))", /^Počítač 192\.0\.2\.9 neodpověděl do 20 s/, /přístup ze sítě/],
        ['Nepřipojeno k MariaDB (chyba spojení s databází: Počítač s názvem „ordinace-server“ se v síti nenašel; zkontrolujte adresu serveru.)', /^Počítač s názvem „ordinace-server“ se v síti nenašel\.$/, /IP adresu/],
        ['Nepřipojeno k MariaDB (chyba spojení s databází: Název „ordinace-server“ se nepodařilo přeložit na adresu do 20 s, jmenný server (DNS) neodpovídá; zadejte adresu IP serveru nebo zkontrolujte připojení k síti.)', /^Název „ordinace-server“ se nepodařilo přeložit na adresu do 20 s, jmenný server \(DNS\) neodpovídá\.$/, /IP adresu/],
    ])('%s', (text, cause, todo) => {
        const meaning = connectionTrouble(text);
        expect(meaning?.cause).toMatch(cause);
        expect(meaning?.todo).toMatch(todo);
    });

    it('leaves a Czech text of the program alone', () => {
        expect(connectionTrouble('Inicializace připojení k MariaDB...')).toBeNull();
        expect(connectionTrouble('MariaDB databáze není připojena.')).toBeNull();
    });
});

describe("the system's words for a file or folder", () => {
    it.each([
        ['Nelze vytvořit cílovou složku pro uložení zálohy: No such file or directory', /neexistuje/],
        ['Nelze vytvořit cílovou složku pro uložení zálohy: Permission denied', /oprávnění/],
        ['Nelze vytvořit cílovou složku pro uložení zálohy: Not a directory', /soubor, ne složka/],
        ['Nelze přepsat existující ZIP soubor (/zalohy/z.zip): Is a directory', /složka stejného jména/],
        ['Chyba při vytváření ZIP souboru zálohy: No space left on device', /došlo místo/],
        ['Nelze vytvořit cílovou složku pro uložení zálohy: Read-only file system', /jen pro čtení/],
    ])('%s', (text, meaning) => expect(systemCause(text)).toMatch(meaning));

    it('finds none in a Czech refusal', () => expect(systemCause('Není zadána cílová cesta pro uložení ZIP souboru zálohy.')).toBeNull());
});
