// The replies of the commands that the screens use, as the program writes them.

export interface SystemStatus {
    dbConnected: boolean;
    dbUrlMasked: string;
    dbMessage: string;
    programTitle: string;
    needsFirstRunSetup: boolean;
}

export interface Workplace {
    id: number;
    icz: string;
    icp: string;
    specialtyCode: string;
    name: string;
    isDefault: boolean;
}

export interface LoginOptions {
    found: boolean;
    username: string;
    fullName: string;
    defaultWorkplaceId: number;
    workplaces: Workplace[];
}

export interface Session {
    userId: number;
    username: string;
    fullName: string;
    role: string;
    workplaceId: number;
    workplaceName: string;
    specialtyCode: string;
    mustChangePassword: boolean;
}

export interface PatientListRow {
    id: number;
    firstName: string;
    lastName: string;
    titleBefore: string;
    birthNumber: string;
    birthDate: string;
    insuranceCode: string;
    allergies: string;
    inWaitingRoom: boolean;
    lastVisit: string;
    note: string;
    visitCount: number;
}

/// The stored card, kept whole so that a save sends back the fields that no form shows.
export type PatientRow = Record<string, unknown> & { id: number };

export interface ContactRow {
    id: number;
    patientId: number;
    lastName: string;
    firstName: string;
    relationship: string;
    phone: string;
    email: string;
}

export interface DiagnosisRow {
    id: number;
    codeMkn10: string;
    name: string;
    diagType: string;
    dateFrom: string;
    dateTo: string;
    note: string;
}

export interface VisitRow {
    id: number;
    workplaceId: number;
    workplaceName: string;
    visitType: string;
    date: string;
    time: string;
    primaryDiagnosis: string;
    secondaryDiagnoses: string;
    dekurz: string;
    dekurzHtml?: string | null;
    finding: string;
    findingHtml?: string | null;
    weightKg: string;
    bloodPressure: string;
    glycemic: string;
    [key: string]: unknown;
}

export interface ProcedureRow {
    id: number;
    visitId: number;
    date: string;
    code: string;
    name: string;
    points: number;
    count: number;
    diagnosis: string;
    specialty: string;
    priceKc: number;
    billingStatus: string;
    [key: string]: unknown;
}

export interface ZulpRow {
    id: number;
    visitId: number;
    groupCode: string;
    code: string;
    name: string;
    quantity: number;
    priceKc: number;
    diagnosis: string;
    billingStatus: string;
    [key: string]: unknown;
}

export interface ClinicalCard {
    anamnesis: PatientRow;
    contacts: ContactRow[];
    permanentDiagnoses: DiagnosisRow[];
    visits: VisitRow[];
    procedures: ProcedureRow[];
    zulpItems: ZulpRow[];
    prescriptions: unknown[];
    vaccinations: unknown[];
    sickLeaves: unknown[];
    labResults: unknown[];
    documents: unknown[];
    registrations: unknown[];
}
