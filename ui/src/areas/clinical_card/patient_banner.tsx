import type { ComponentChildren } from 'preact';
import type { PatientRow } from '../../session/areas';
import { ageOn, parseDate } from '../../common/dates';
import { counted, nouns } from '../../common/plural';

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

/// Who the card belongs to, always in view above its tabs.
export function PatientBanner(props: { patient: PatientRow; onBack: () => void; children?: ComponentChildren }) {
    const patient = props.patient;
    const name = [patient.titleBefore, patient.lastName, patient.firstName, patient.titleAfter].map(text).filter(Boolean).join(' ');
    // The card gives the birth date as dd.mm.yyyy.
    const born = parseDate(text(patient.birthDate));
    const age = born.ok ? ageOn(born.value) : null;
    const allergies = text(patient.allergies).trim();
    return (
        <div class="banner" id="patient-identity">
            <button type="button" class="quiet" id="back-to-list" onClick={props.onBack}>← Pacienti</button>
            <strong class="patient-name">{name}</strong>
            <span>RČ {text(patient.birthNumber) || '—'}</span>
            {age !== null && <span>{counted(age, nouns.year)}</span>}
            <span>Pojišťovna {text(patient.insuranceCode) || '—'}</span>
            <span class={allergies ? 'allergy' : 'muted'} id="patient-allergies">Alergie: {allergies || 'neuvedeny'}</span>
            {props.children}
        </div>
    );
}
