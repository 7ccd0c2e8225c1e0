import { render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { cardOf } from '../../../test/card';
import { answer, replied } from '../../../test/program';
import { LoggedIn, session } from '../../../test/session';
import { PatientCard } from './patient_card';

const selectedTab = async () => (await screen.findAllByRole('tab')).find((tab) => tab.getAttribute('aria-selected') === 'true')!.textContent;

describe('a patient card', () => {
    it.each([
        ['Recepty', undefined, 'Recepty'],
        [' Očkování ', undefined, 'Očkování'],
        ['Karta', undefined, 'Návštěvy'],
        ['', undefined, 'Návštěvy'],
        ['Recepty', 'sick_leave', 'Neschopenky'],
    ])('chosen upper tab "%s", asked for %s, opens on %s', async (upper, asked, shown) => {
        answer('get_patient_clinical_card', () => cardOf());
        render(<LoggedIn as={session({ horniZalozka: upper })}><PatientCard patientId={7} tab={asked} onClose={() => {}} /></LoggedIn>);
        await screen.findByText('Dvořák', { exact: false });
        expect(await selectedTab()).toBe(shown);
        // Opened on another tab, the card's prescriptions come after it.
        await replied('get_patient_clinical_card');
    });
});
