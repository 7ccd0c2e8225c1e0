import { render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { Refused } from './bridge';
import { isLostConnection, WorkRefusal } from './lost_connection';

describe('a long task that lost its connection', () => {
    // Told by the refusal's kind alone: the same words of another kind, or a text of the screen's own, are no cut.
    it.each([
        ['a cut connection', new Refused('chyba spojení s databází: Server has gone away', { kind: 'noConnection' }), true],
        ['the server told in Czech', new Refused('Databázový server přestal odpovídat; nic se neuložilo. Podrobnosti: chyba spojení s databází: Lost connection', { kind: 'serverLost' }), false],
        ['the same words of no kind', new Refused('chyba spojení s databází: Server has gone away'), false],
        ['a text of its own', 'chyba spojení s databází: Server has gone away', false],
    ])('%s', (_, failure, lost) => expect(isLostConnection(failure)).toBe(lost));

    it('says in Czech what failed and what stays, with the program\'s words below', () => {
        const text = 'Chyba při vytváření zálohy: chyba spojení s databází: Lost connection to server during query';
        render(<WorkRefusal text={text} refused={new Refused(text, { kind: 'noConnection' })} failed="Záloha se nevytvořila." stays="Nic se nezměnilo." />);
        const alert = screen.getByRole('alert');
        expect(alert.querySelector('.work-refusal-cause')?.textContent).toBe('Záloha se nevytvořila. Spojení s databází se přerušilo. Nic se nezměnilo.');
        expect(alert.querySelector('.work-refusal-detail')?.textContent).toBe(`Podrobnosti: ${text}`);
    });

    it('shows any other refusal as it stands', () => {
        render(<WorkRefusal text="Zadejte soubor zálohy." failed="Záloha se nevytvořila." stays="Nic se nezměnilo." />);
        expect(screen.getByRole('alert').textContent).toBe('Zadejte soubor zálohy.');
    });
});
