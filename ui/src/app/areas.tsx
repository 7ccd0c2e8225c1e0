import { PatientReceipts } from '../areas/cash/patient_receipts';
import { Billing } from '../areas/billing/billing';
import { Catalogues } from '../areas/catalogues/catalogues';
import { Codebooks } from '../areas/codebooks/codebooks';
import { PracticeCash } from '../areas/cash/practice_cash';
import { Insurers } from '../areas/invoices/insurers';
import { Invoices } from '../areas/invoices/invoices';
import { Trips } from '../areas/invoices/trips';
import { Backup } from '../areas/backup/backup';
import { Contacts } from '../areas/clinical_card/contacts';
import { Calendar } from '../areas/reports/calendar';
import { Reports } from '../areas/reports/reports';
import { DentalCross } from '../areas/clinical_card/dental_cross';
import { Documents } from '../areas/clinical_card/documents';
import { Pregnancies } from '../areas/clinical_card/pregnancies';
import { Registrations } from '../areas/clinical_card/registrations';
import { Laboratory } from '../areas/laboratory/laboratory';
import { CareOutsideVisit } from '../areas/visits/outside_visit';
import { Prescriptions } from '../areas/prescriptions/prescriptions';
import { PatientDetails } from '../areas/clinical_card/patient_details';
import { MedicalReports } from '../areas/medical_reports/medical_reports';
import { RunningSickLeaves } from '../areas/sick_leave/running_sick_leaves';
import { SickLeaves } from '../areas/sick_leave/sick_leave';
import { Vaccinations } from '../areas/vaccinations/vaccinations';
import { Connection } from '../areas/connection/connection';
import { PrinterSettings } from '../areas/printing/printers';
import { SystemSettings } from '../areas/settings/settings';
import { RemoteSupport } from '../areas/updates/remote_support';
import { Updates } from '../areas/updates/updates';
import { PersonalSettings } from '../areas/users/personal_settings';
import { Users } from '../areas/users/users';
import { StandingDiagnoses } from '../areas/visits/standing_diagnoses';
import { Visits } from '../areas/visits/visits';
import { ProcedureBundles } from '../areas/visits/bundles';
import { rights } from '../session/rights';
import type { Area } from '../session/areas';

// One line an area: where it sits, who may see it and its screen. An area appears here once it is built.
export const areas: Area[] = [
    // The card's tabs, the most used first.
    { key: 'visits', title: 'Návštěvy', place: 'patient', screen: Visits },
    { key: 'prescriptions', title: 'Recepty', place: 'patient', screen: Prescriptions },
    { key: 'sick_leave', title: 'Neschopenky', place: 'patient', screen: SickLeaves },
    { key: 'vaccinations', title: 'Očkování', place: 'patient', screen: Vaccinations },
    { key: 'laboratory', title: 'Laboratoř', place: 'patient', screen: Laboratory },
    { key: 'documents', title: 'Dokumenty', place: 'patient', screen: Documents },
    { key: 'medical_reports', title: 'Zprávy', place: 'patient', screen: MedicalReports },
    { key: 'details', title: 'Karta a anamnéza', place: 'patient', screen: PatientDetails },
    { key: 'contacts', title: 'Kontakty', place: 'patient', screen: Contacts },
    { key: 'diagnoses', title: 'Trvalé diagnózy', place: 'patient', screen: StandingDiagnoses },
    { key: 'care', title: 'Výkony a materiál', place: 'patient', screen: CareOutsideVisit },
    { key: 'registrations', title: 'Registrace', place: 'patient', screen: Registrations },
    { key: 'pregnancies', title: 'Těhotenství', place: 'patient', screen: Pregnancies },
    { key: 'dental-cross', title: 'Zubní kříž', place: 'patient', screen: DentalCross },
    { key: 'cash', title: 'Pokladna', place: 'patient', screen: PatientReceipts },
    // The practice's own work, in the main menu.
    { key: 'calendar', title: 'Diář', place: 'practice', screen: Calendar },
    { key: 'practice-cash', title: 'Pokladna', place: 'practice', right: rights.cash, screen: PracticeCash },
    { key: 'running_sick_leaves', title: 'Běžící neschopenky', place: 'practice', screen: RunningSickLeaves },
    { key: 'trips', title: 'Doprava', place: 'practice', right: rights.trips, screen: Trips },
    { key: 'billing', title: 'Dávky', place: 'practice', right: rights.billing, screen: Billing },
    { key: 'invoices', title: 'Faktury', place: 'practice', right: rights.invoices, screen: Invoices },
    { key: 'insurers', title: 'Pojišťovny', place: 'practice', right: rights.insurers, screen: Insurers },
    { key: 'reports', title: 'Přehledy', place: 'practice', screen: Reports },
    // The administration. Everyone searches the codebooks and reads the catalogues, what changes them the screens
    // keep for administrators; the last three are everyone's own.
    { key: 'users', title: 'Uživatelé', place: 'administration', adminOnly: true, screen: Users },
    { key: 'connection', title: 'Připojení k databázi', place: 'administration', adminOnly: true, screen: Connection },
    { key: 'codebooks', title: 'Číselníky', place: 'administration', screen: Codebooks },
    { key: 'catalogues', title: 'Katalogy ambulance', place: 'administration', screen: Catalogues },
    { key: 'bundles', title: 'Soubory výkonů', place: 'administration', screen: ProcedureBundles },
    { key: 'settings', title: 'Nastavení systému', place: 'administration', adminOnly: true, screen: SystemSettings },
    { key: 'backup', title: 'Zálohování', place: 'administration', adminOnly: true, screen: Backup },
    { key: 'updates', title: 'Aktualizace', place: 'administration', adminOnly: true, screen: Updates },
    { key: 'printers', title: 'Tiskárny', place: 'administration', screen: PrinterSettings },
    { key: 'personal', title: 'Osobní nastavení', place: 'administration', screen: PersonalSettings },
    { key: 'remote-support', title: 'Vzdálená pomoc', place: 'administration', screen: RemoteSupport },
];
