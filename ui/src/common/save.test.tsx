import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { invoke } from './bridge';
import { ErrorLine, useSave } from './form';
import { answer, replied, sent } from '../../test/program';

function SaveButton() {
    const save = useSave();
    return (
        <form onSubmit={(event) => { event.preventDefault(); void save.run(() => invoke('update_patient_list_note', { patientId: 7, note: 'Kontrola za týden' })); }}>
            <button type="submit" disabled={save.busy}>Uložit</button>
            <ErrorLine text={save.error} />
        </form>
    );
}

describe('a save', () => {
    it('runs once however often the button is pressed while it runs', async () => {
        answer('update_patient_list_note', () => true);
        render(<SaveButton />);
        const button = screen.getByRole('button', { name: 'Uložit' });
        fireEvent.click(button);
        fireEvent.click(button);
        fireEvent.submit(button.closest('form')!);
        await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
        expect(sent.filter((call) => call.command === 'update_patient_list_note')).toHaveLength(1);
    });

    it('shows the command\'s refusal and can be tried again', async () => {
        answer('update_patient_list_note', () => {
            throw 'Poznámka je příliš dlouhá.';
        });
        render(<SaveButton />);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        expect((await screen.findByRole('alert')).textContent).toBe('Poznámka je příliš dlouhá.');
        answer('update_patient_list_note', () => true);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit' }));
        await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
        expect(sent.filter((call) => call.command === 'update_patient_list_note')).toHaveLength(2);
        await replied('update_patient_list_note');
    });
});
