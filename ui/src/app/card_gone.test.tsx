import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { cardOf } from '../../test/card';
import { offered, withPageStyle } from '../../test/offered';
import { answer, replied } from '../../test/program';
import { LoggedIn } from '../../test/session';
import { areas } from './areas';
import { invoke } from '../common/bridge';
import { ErrorLine, useSave } from '../common/form';
import type { ClinicalCard } from '../session/areas';
import { PatientCard } from '../areas/clinical_card/patient_card';

function RefusedElsewhere() {
    const save = useSave();
    return (
        <div id="elsewhere">
            <button type="button" onClick={() => void save.run(() => invoke('delete_calendar_event', { eventId: 1 }))}>Uložit jinde</button>
            <ErrorLine text={save.error} />
        </div>
    );
}

const card = cardOf({
    visits: [{ id: 21, workplaceId: 1, date: '2026-12-02', time: '10:00', primaryDiagnosis: 'J06', secondaryDiagnoses: '', dekurz: 'Kontrola' }],
    vaccinations: [{ id: 6, workplaceId: 1, date: '2026-12-01', vaccineCode: 'HEPB', vaccineName: 'Engerix', doseOrder: 1 }],
    labResults: [{ id: 5, category: 'OBECNE', date: '2026-12-02', time: '08:00', resultText: 'CRP 4 mg/l', senderName: 'Ruční zápis', dastaVersion: '' }],
    documents: [{ id: 3, name: 'Zpráva', docType: 'PDF', description: '', date: '2026-11-05', filePath: 'zprava.pdf' }],
    contacts: [{ id: 4, name: 'Jana Dvořáková', relation: 'manželka', phone: '777000111' }],
    registrations: [{ id: 9, workplaceId: 1, registrationDate: '2025-01-01', terminationDate: '' }],
    gravidities: [{ id: 4, poradi: 2, zahajeni: '2026-06-01', popis: '' }],
} as unknown as Partial<ClinicalCard>);

// What makes or saves a record of the patient, or hands the patient to a program outside.
const writes = /^(Nov|Přidat|Uložit|Založit|Vystavit|Smazat|Odeslat|Vložit|Zapsat|Nahrát|Import|Použít|Vytvořit|Upravit|Odebrat|Ukončit|Přístroje)/;

describe.each(areas.filter((area) => area.place === 'patient').map((area) => [area.title, area.key] as const))('the card\'s tab „%s“', (_, tab) => {
    it('offers no new record and no save once the card learns that its patient is gone', async () => {
        withPageStyle();
        let gone = false;
        answer('get_patient_clinical_card', () => {
            if (gone) throw 'Chyba při načítání karty: záznam už v databázi není (mezitím jej mohl smazat jiný uživatel)';
            return card;
        });
        answer('delete_calendar_event', () => {
            gone = true;
            throw 'Pacienta mezitím smazala jiná stanice; nic se neuložilo.';
        });
        render(<LoggedIn><PatientCard patientId={7} tab={tab} onClose={() => {}} /><RefusedElsewhere /></LoggedIn>);
        await replied();
        const before = offered(document.querySelector('.card-screen')!);
        fireEvent.click(screen.getByRole('button', { name: 'Uložit jinde' }));
        await screen.findByText(/karta ukazuje, co bylo načteno naposledy/);
        await replied();
        await waitFor(() => expect(offered(document.querySelector('.card-screen')!).filter((name) => writes.test(name))).toEqual([]));
        // What the tab offered before, that the test looked at.
        expect(before.some((name) => writes.test(name))).toBe(true);
    });
});
