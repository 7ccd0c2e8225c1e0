import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { ComponentType } from 'preact';
import type { Reply } from '../common/bridge';
import { isAdmin, rightLevel, useSession, type Session } from './session';

// What an area is given and how it is listed. The table of areas itself is put together above the areas, in app/,
// and handed down through `AreaTableContext`.

/// The card as its tabs are given it. Opened on another tab, it shows before its prescriptions have come, which only
/// their own tab shows: they are null until then, a frame later.
export type ClinicalCard = Omit<Reply<'get_patient_clinical_card'>, 'prescriptions'> & {
    prescriptions: Reply<'get_patient_clinical_card'>['prescriptions'] | null;
};
export type PatientRow = ClinicalCard['anamnesis'];

/// What a tab of the patient card is given: the card as last loaded, and a way to load it again after a change.
export interface PatientAreaProps {
    card: ClinicalCard;
    reload: () => Promise<void>;
    readOnly: boolean;
    /// Another station deleted the patient: the card shows what it read last and prints none of it.
    patientGone?: boolean;
    /// Back to the patient list, after the patient was deleted.
    closeCard: () => void;
}

/// What an entry of the main menu is given.
export interface MenuAreaProps {
    readOnly: boolean;
    /// Opens a patient's card, for areas that list patients.
    openPatient: (patientId: number, tab?: string) => void;
    /// What another screen sent the person here for: the item to show first.
    item?: string;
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

export type Access = 'hidden' | 'read' | 'write';

export function accessTo(session: Session, area: Pick<Area, 'adminOnly' | 'right'>): Access {
    if (isAdmin(session)) return 'write';
    if (area.adminOnly) return 'hidden';
    if (!area.right) return 'write';
    const level = rightLevel(session.prava, area.right);
    return level === 'W' ? 'write' : level === 'R' ? 'read' : 'hidden';
}

/// The table of every area, as the page put it together.
export const AreaTableContext = createContext<Area[]>([]);

export const patientAreas = (session: Session, table: Area[]) =>
    table.filter((area): area is PatientArea => area.place === 'patient' && accessTo(session, area) !== 'hidden');
export const menuAreas = (session: Session, table: Area[], place: MenuArea['place']) =>
    table.filter((area): area is MenuArea => area.place === place && accessTo(session, area) !== 'hidden');

/// The patient card's tabs that the logged-in user may see.
export function usePatientAreas(): PatientArea[] {
    return patientAreas(useSession(), useContext(AreaTableContext));
}
