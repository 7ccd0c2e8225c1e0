import type { ComponentType } from 'preact';
import type { Reply } from '../common/bridge';
import { Backup } from '../areas/backup/backup';
import { Contacts } from '../areas/clinical_card/contacts';
import { PatientDetails } from '../areas/clinical_card/patient_details';
import { Connection } from '../areas/connection/connection';
import { PrinterSettings } from '../areas/printing/printers';
import { SystemSettings } from '../areas/settings/settings';
import { RemoteSupport } from '../areas/updates/remote_support';
import { Updates } from '../areas/updates/updates';
import { PersonalSettings } from '../areas/users/personal_settings';
import { Users } from '../areas/users/users';
import { StandingDiagnoses } from '../areas/visits/standing_diagnoses';
import { Visits } from '../areas/visits/visits';
import { isAdmin, rightLevel, type Session } from './session';

export type ClinicalCard = Reply<'get_patient_clinical_card'>;
export type PatientRow = ClinicalCard['anamnesis'];

/// What a tab of the patient card is given: the card as last loaded, and a way to load it again after a change.
export interface PatientAreaProps {
    card: ClinicalCard;
    reload: () => Promise<void>;
    readOnly: boolean;
    /// Back to the patient list, after the patient was deleted.
    closeCard: () => void;
}

/// What an entry of the main menu is given.
export interface MenuAreaProps {
    readOnly: boolean;
    /// Opens a patient's card, for areas that list patients.
    openPatient: (patientId: number, tab?: string) => void;
}

interface AreaBase {
    key: string;
    title: string;
    /// The right that hides the area (level 0) or makes it read-only (R); none: everyone may work in it.
    right?: string;
    /// Only administrators see it.
    adminOnly?: boolean;
}
export type PatientArea = AreaBase & { place: 'patient'; screen: ComponentType<PatientAreaProps> };
export type MenuArea = AreaBase & { place: 'practice' | 'administration'; screen: ComponentType<MenuAreaProps> };
export type Area = PatientArea | MenuArea;

// One line an area: where it sits, who may see it and its screen. An area appears here once it is built.
export const areas: Area[] = [
    { key: 'visits', title: 'Návštěvy', place: 'patient', screen: Visits },
    { key: 'details', title: 'Karta a anamnéza', place: 'patient', screen: PatientDetails },
    { key: 'contacts', title: 'Kontakty', place: 'patient', screen: Contacts },
    { key: 'diagnoses', title: 'Trvalé diagnózy', place: 'patient', screen: StandingDiagnoses },
    { key: 'connection', title: 'Připojení k databázi', place: 'administration', adminOnly: true, screen: Connection },
    { key: 'users', title: 'Uživatelé', place: 'administration', adminOnly: true, screen: Users },
    { key: 'printers', title: 'Tiskárny', place: 'administration', screen: PrinterSettings },
    { key: 'backup', title: 'Zálohování', place: 'administration', adminOnly: true, screen: Backup },
    { key: 'settings', title: 'Nastavení systému', place: 'administration', adminOnly: true, screen: SystemSettings },
    { key: 'updates', title: 'Aktualizace', place: 'administration', adminOnly: true, screen: Updates },
    { key: 'remote-support', title: 'Vzdálená pomoc', place: 'administration', screen: RemoteSupport },
    { key: 'personal', title: 'Osobní nastavení', place: 'administration', screen: PersonalSettings },
];

export type Access = 'hidden' | 'read' | 'write';

export function accessTo(session: Session, area: Area): Access {
    if (isAdmin(session)) return 'write';
    if (area.adminOnly) return 'hidden';
    if (!area.right) return 'write';
    const level = rightLevel(session.prava, area.right);
    return level === 'W' ? 'write' : level === 'R' ? 'read' : 'hidden';
}

export const patientAreas = (session: Session) =>
    areas.filter((area): area is PatientArea => area.place === 'patient' && accessTo(session, area) !== 'hidden');
export const menuAreas = (session: Session, place: MenuArea['place']) =>
    areas.filter((area): area is MenuArea => area.place === place && accessTo(session, area) !== 'hidden');
