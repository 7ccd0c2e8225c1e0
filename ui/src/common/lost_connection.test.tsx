import { render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { isLostConnection, WorkRefusal } from './lost_connection';

describe('a long task that lost its connection', () => {
    it.each([
        ['chyba spojení s databází: Server has gone away', true],
        ['Chyba při obnově databáze ze zálohy: ERROR 2013 (HY000) at line 9: Lost connection to server during query. Databáze zůstala beze změny.', true],
        ["chyba spojení s databází: Can't connect to server on '127.0.0.1' (111)", true],
        ['Chyba SQL při importu (INSERT INTO `uzivatele`...): error returned from database: 1927 (70100): Connection was killed', true],
        ['MariaDB databáze není připojena.', false],
        ['Lokální složka GDrive s číselníky nebyla nalezena: /srv/ciselniky', false],
    ])('%s', (text, lost) => expect(isLostConnection(text)).toBe(lost));

    it('shows any other refusal as it stands', () => {
        render(<WorkRefusal text="Zadejte soubor zálohy." failed="Záloha se nevytvořila." stays="Nic se nezměnilo." />);
        expect(screen.getByRole('alert').textContent).toBe('Zadejte soubor zálohy.');
    });
});
