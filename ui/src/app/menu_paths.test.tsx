import { fireEvent, render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { answer } from '../../test/program';
import { cardOf, Doctor } from '../../test/card';
import { CareOutsideVisit } from '../areas/visits/outside_visit';
import { areas } from './areas';

// A screen that sends a person to a menu entry names an entry of the table as it stands.
describe('a bundle outside a visit', () => {
    it('sends the person to the menu entry where bundles are made when there is none', async () => {
        answer('get_procedure_bundles', () => []);
        render(<Doctor><CareOutsideVisit card={cardOf()} reload={async () => {}} readOnly={false} closeCard={() => {}} /></Doctor>);
        fireEvent.click(screen.getByRole('button', { name: 'Vložit soubor výkonů…' }));
        const bundles = areas.find((area) => area.key === 'bundles')!;
        expect(bundles.place).toBe('administration');
        expect((await screen.findByText(/Žádný soubor výkonů/)).textContent).toContain(`Správa → ${bundles.title}`);
    });
});
