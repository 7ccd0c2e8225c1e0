import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { cardOf } from '../../test/card';
import { answer, replied, sent, refusal } from '../../test/program';
import { LoggedIn } from '../../test/session';
import { invoke } from '../common/bridge';
import { ErrorLine, useSave } from '../common/form';
import { PatientCard } from '../areas/clinical_card/patient_card';
import { areas } from './areas';

/// A save anywhere on the page that another station's deletion refuses.
function RefusedElsewhere() {
    const save = useSave();
    return (
        <div>
            <button type="button" onClick={() => void save.run(() => invoke('delete_calendar_event', { eventId: 1 }))}>Smazat jinde</button>
            <ErrorLine text={save.error} />
        </div>
    );
}

// What the program and the computer are in, rather than records that a station deletes.
const states = new Set(['get_db_config', 'get_system_status', 'get_system_printers', 'get_ftp_publish_status']);
const reads = () => new Set(sent.filter((call) => /^get_/.test(call.command) && !states.has(call.command)).map((call) => call.command));

// Every area of the table, the card's tabs among them, as it opens.
describe.each(areas.map((area) => [area.title, area] as const))('the area „%s“', (_, area) => {
    it('reads again what it read on opening once a refusal says that a record is gone', async () => {
        answer('get_patient_clinical_card', () => cardOf());
        answer('delete_calendar_event', () => {
            throw refusal('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.', 'deletedElsewhere');
        });
        const Screen = area.place === 'patient' ? null : area.screen;
        render(
            <LoggedIn>
                {Screen ? <Screen readOnly={false} openPatient={() => {}} /> : <PatientCard patientId={7} tab={area.key} onClose={() => {}} />}
                <RefusedElsewhere />
            </LoggedIn>,
        );
        await replied();
        const opened = reads();
        sent.length = 0;
        fireEvent.click(screen.getByRole('button', { name: 'Smazat jinde' }));
        await screen.findByText('Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.');
        await replied();
        await waitFor(() => expect([...opened].filter((command) => !reads().has(command))).toEqual([]));
    });
});
