// An area of the table as the frame shows it, for the tests that walk the table.
import { PatientCard } from '../src/areas/clinical_card/patient_card';
import type { Area } from '../src/session/areas';

/// A menu's screen, or the card of patient 7 opened at the area's tab.
export function AreaUnderTest({ area }: { area: Area }) {
    const Screen = area.place === 'patient' ? null : area.screen;
    return (
        <div id="area-under-test">
            {Screen ? <Screen readOnly={false} openPatient={() => {}} /> : <PatientCard patientId={7} tab={area.key} onClose={() => {}} />}
        </div>
    );
}
