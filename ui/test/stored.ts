// Two stored records in every list that a screen of the area table shows as it opens, each one object that the
// replies are read from whenever they are asked: a test that changes a field of one has "another station" store it.
import type { ClinicalCard } from '../src/session/areas';
import { blankAccount } from '../src/areas/users/account_form';
import { today } from '../src/common/dates';
import { cardOf } from './card';

type Row = Record<string, unknown>;

/// The rows `make` gives for the ids, as two records of one list.
const two = (make: (id: number) => Row, ids = [1, 2]) => ids.map(make);

export function storedRecords() {
    const card = {
        visits: two((id) => ({ id, workplaceId: 1, date: `2026-12-0${id}`, time: '10:00', primaryDiagnosis: 'J06', secondaryDiagnoses: '', dekurz: `Kontrola ${id}` })),
        prescriptions: two((id) => ({ id, docType: 'Recept', issueDate: `0${id}.12.2026`, issueTime: '09:00', idSukl: '', barcodeSukl: '', repeats: 0,
            validityDays: '14', blueStripe: false, noteRcp: '', insuranceCode: '111', statusSukl: 'NEODESLANO', suklSentAt: '', suklLastCheck: '',
            dispensedAt: '', dispensedPharmacy: '', cancelReason: '', suklCancelledAt: '', suklCommunicationLog: '', epoukaz: null,
            items: [{ id: 80 + id, receptId: id, groupCode: '', codeSukl: '0012345', name: 'Paralen', supplement: '', dosageDs: '1-0-1', quantity: '1',
                priceUnit: '', reimbursementMode: '', diagnosis: 'J06', dontSubstituteNote: '', iplpJson: '' }] })),
        sickLeaves: two((id) => ({ id, workplaceId: 1, pnType: 'standard', decisionNumber: `EP123456789${id}`, issueDate: `2026-12-0${id}`,
            fromDate: `2026-12-0${id}`, diagnosisEntry: 'J06', addressStreet: '', communicationLog: '', sentToCssz: false, isTerminated: false })),
        vaccinations: two((id) => ({ id, workplaceId: 1, date: `2026-12-0${id}`, vaccineCode: 'HEPB', vaccineName: 'Engerix', doseOrder: id, sentToIsin: false })),
        // Typed in by hand, as only such a result opens in a form.
        labResults: two((id) => ({ id, category: 'OBECNE', date: `2026-12-0${id}`, time: '08:00', resultText: `CRP ${id} mg/l`, senderName: 'Ruční zápis',
            dastaVersion: 'RUCNI' })),
        documents: two((id) => ({ id, name: `Zpráva ${id}`, docType: 'PDF', description: '', date: `2026-11-0${id}`, filePath: `zprava${id}.pdf` })),
        npezDocuments: two((id) => ({ id, category: 'ELP', docSubtype: 'ELP_RP', docNumber: `P-${id}`, issueDate: `0${id}.12.2026`, statusNpez: 'LOKALNI',
            sentToNpez: false, internalNote: '', communicationLog: '' })),
        contacts: two((id) => ({ id, patientId: 7, lastName: 'Dvořáková', firstName: id === 1 ? 'Jana' : 'Karla', relationship: id === 1 ? 'manželka' : 'dcera',
            street: 'Lipová 12', city: 'Brno', zip: '60200', phone: `77700011${id}`, email: '', status: '' })),
        permanentDiagnoses: two((id) => ({ id, codeMkn10: id === 1 ? 'I10' : 'E11', name: id === 1 ? 'Hypertenze' : 'Diabetes', note: '' })),
        procedures: two((id) => ({ id, visitId: null, workplaceId: 1, date: `2026-12-0${id}`, code: '01021', name: 'Vyšetření', count: 1, diagnosis: '',
            billingStatus: '', insuranceCode: '111' })),
        zulpItems: two((id) => ({ id, visitId: null, workplaceId: 1, date: `2026-12-0${id}`, groupCode: '1', code: '0012345', name: 'Obvaz', quantity: '1',
            diagnosis: '', billingStatus: '' })),
        registrations: two((id) => ({ id, workplaceId: 1, registrationDate: `202${id}-01-01`, terminationDate: '' })),
        gravidities: two((id) => ({ id, poradi: id, zahajeni: `202${id + 4}-06-01`, popis: '' })),
    } as unknown as Partial<ClinicalCard>;
    const receipts = two((id) => ({
        id, receiptNumber: `2026/000${id}`, patientId: 7, patientName: 'Dvořák Petr', patientBirthNumber: '700101/1234', workplaceId: 1,
        workplaceIco: '12345678', workplaceName: 'Ordinace', issueDate: today(), issueTime: '09:15:00', totalAmount: 100, purposeSummary: 'Potvrzení',
        items: [{ purpose: 'Potvrzení', amount: 100 }], paymentMethod: 'Hotově', receivedByName: 'Marie Sestra', receivedByUsername: 'sestra',
        isCancelled: false, cancelledReceiptId: null, dicPoplatnika: '', idProvozovny: '', idPokladny: '', fik: '', bkp: '', pkp: '', eetStatus: '',
        eetSentAt: '', payerType: 'PATIENT', payerIco: '', payerDic: '', payerName: '', payerStreet: '', payerZip: '', payerCity: '',
    }));
    const fees = two((id) => ({ id, purpose: id === 1 ? 'Potvrzení' : 'Výpis', amount: 100, sortOrder: id }));
    const facilities = two((id) => ({ id, icz: '12345678', icp: `1234500${id}`, pcz: '001', ico: `1122334${id}`, specialtyCode: '001',
        specialtyPrescription: '001', name: id === 1 ? 'Ordinace' : 'Odloučené pracoviště', facilityType: 'Ambulance', variableSymbol: '', stampText: '',
        includeInCapitation: true, eetEnabled: false, eetMode: 'PLAYGROUND', eetDicPoplatnika: '', eetIdProvozovny: '', eetIdPokladny: '', eetCertName: '',
        eetCertPresent: false, eetCertBase64: '', eetCertPassword: '', eetCertPasswordSet: false, accountingHeader: '' }));
    const insurers = two((id) => ({ code: id === 1 ? '111' : '201', name: id === 1 ? 'VZP' : 'VoZP', contractIcz: '87654321', pointValue: '1.0200',
        pointValueNs: '', capitationFee: '62.00', transportCode: '', transportPoints: '', transportKc: '', otherInsurersTrips: false, invoiceHeader: '',
        invoiceFooter: '', addressName: id === 1 ? 'VZP' : 'VoZP', addressStreet: 'Orlická 4', addressZip: '13000', addressCity: 'Praha', web: '' }));
    const trips = two((id) => ({ id, legacyId: '', patientId: 7, patientLegacyId: '7', patientLabel: 'Dvořák Petr, 700101/1234', patientStreet: 'Lipová 12',
        patientCity: 'Brno', patientZip: '60200', insuranceCode: '111', workplaceId: 1, date: `2026-12-0${id}`, time: '09:30:00',
        worker: id === 1 ? 'Marie Veselá' : 'Jana Malá', km: 12, fromStreet: 'Hlavní 5', fromCity: 'Brno', fromZip: '60300', toStreet: 'Lipová 12',
        toCity: 'Brno', toZip: '60200', billToInsurance: true, notes: '', billingStatus: '', batchYear: '', batchNumber: '' }));
    const batches = two((id) => ({ id, legacyId: '', invoiceId: null, invoiceNumber: null, facilityCode: '', insuranceCode: '111', insuranceName: 'VZP',
        sentenceType: 'D', batchCharacter: 'P', batchType: '98', icz: '12345678', branchCode: '', year: 2026, month: 11, batchNumber: id, documentCount: 3,
        totalPoints: 100, totalAmountKc: '100.00', insuranceKind: '1', vzpDrVersion: '6.2.48', periodFrom: '', periodTo: '', pointValue: '1.0000',
        paidAmountKc: '0.00', paidDate: '', submittedInfo: '', notes: '', excludeFromInvoicing: false }));
    const invoices = two((id) => ({ id, legacyId: '', invoiceNumber: 11 + id, invoiceType: 'Faktura ZP', insuranceCode: '111', insuranceName: 'VZP',
        icz: '87654321', ico: '11223344', recipientIco: '41197518', issueDate: '05.01.2027', dueDate: '04.02.2027', periodFrom: '01.12.2026',
        periodTo: '31.12.2026', batchesTotalKc: '300.00', capitationTotalKc: '0.00', totalAmountKc: '300.00', careType: '01', paymentType: '1',
        addressName: 'VZP', addressStreet: 'Orlická 4', addressZip: '13000', addressCity: 'Praha', headerText: '', footerText: '',
        signatureText: 'MUDr. Lékař', insurerNote: `Prosinec ${id}`, internalNotes: '', batchCount: 2 }));
    const users = two((id) => ({ ...blankAccount(1), id: id + 1, username: id === 1 ? 'sestra' : 'lekar2', fullName: id === 1 ? 'Marie Sestra' : 'Jan Lékař',
        role: 'Sestra' }));
    const versions = two((id) => ({ code: `jdg${id}`, title: `Číselník jdg${id}`, provider: 'VZP', version: '1', validFrom: '2026-01-01',
        sourceUrl: `https://ciselniky.example/jdg${id}`, updatedAt: '2026-01-02 10:00:00', rowCount: 0 }));
    const procedures = two((id) => ({ id, workplaceId: 1, code: id === 1 ? '01021' : '01022', name: 'Komplexní vyšetření', note: `ráno ${id}` }));
    const parameters = [{ key: 'pocet_dni', value: '7', dataType: 'INT', description: 'Počet dní' },
        { key: 'vykony_kontrola_pracoviste', value: 'VAROVAT', dataType: 'VARCHAR', description: '' }];
    const bundles = two((id) => ({ id: id + 2, name: id === 1 ? 'Preventivní prohlídka' : 'Kontrola', defaultDiagnosis: 'Z00.0', sortOrder: id, items: [] }));
    const sickLeavesRunning = two((id) => ({ id, patientId: 7, patientLastName: 'Dvořák', patientFirstName: 'Petr', patientBirthNumber: '', workplaceId: 1,
        decisionNumber: `N${id}`, pnType: 'standard', issueDate: '01.12.2026', fromDate: '01.12.2026', confirmedDate: '', confirmedAsOfDate: '',
        checkupDate: '', diagnosisEntry: 'J069', diagnosisChange: '', sentToCssz: true }));
    // Two entries of today in the diary, so that its week shows both in one day.
    const events = two((id) => ({ id, legacyId: '', patientId: null, patientName: '', patientBirthNumber: '', patientPhone: '', patientInsuranceCode: '',
        userId: 1, workplaceId: 1, dateStart: today(), timeStart: id === 1 ? '08:30' : '13:00', dateEnd: '', timeEnd: '', summary: id === 1 ? 'Kontrola' : 'Odběr krve',
        description: '', completed: false }));
    // The catalogues of the practice.
    const doctors = two((id) => ({ id, label: id === 1 ? 'Novák' : 'Svoboda', name: id === 1 ? 'MUDr. Petr Novák' : 'MUDr. Eva Svobodová', icz: `1234567${id}`,
        specialty: '001', street: 'Nádražní 3', zip: '60200', city: 'Brno', phone: '', mobile: '', email: '', notes: '' }));
    const bloodGroups = two((id) => ({ code: id === 1 ? 'A+' : 'B+', name: id === 1 ? 'A Rh plus' : 'B Rh plus', sortOrder: id }));
    const dentalMarks = two((id) => ({ key: `Z${id}`, mark: id === 1 ? 'K' : 'X', name: id === 1 ? 'Kaz' : 'Extrakce', icon: '', sortOrder: id }));
    const devices = two((id) => ({ id, name: id === 1 ? 'EKG' : 'Spirometr', programPath: `/opt/pristroj${id}`, workingDir: '', parameters: '', encoding: 'UTF-8',
        notes: '' }));
    const diagnoses = two((id) => ({ facilityId: 1, code: id === 1 ? 'I10' : 'E11', customName: id === 1 ? 'Hypertenze' : 'Cukrovka', officialName: '', note: '' }));
    const dayCare = two((id) => ({ id, insuranceCode: '111', insuranceName: 'VZP', procedureCode: `0631${id}`, procedureName: 'Zákrok', specialtyCode: '001',
        priceKc: '100.00', note: 'Dospělí' }));
    const texts = two((id) => ({ id, name: id === 1 ? 'Ibalgin' : 'Paralen', content: 'Tablety', contentHtml: 'Tablety', scope: '', sortOrder: id }));
    const overview = () => ({ receipts, allReceipts: receipts, feeTemplates: fees, nextReceiptNumber: '2026/0008',
        nextReceiptNumbersByWorkplace: { '1': '2026/0008' }, pendingEetCount: 0 });
    const reads: Record<string, (args?: Row) => unknown> = {
        get_patient_clinical_card: () => cardOf(card, { insuranceCode: '111', ereceptNotification: '' } as never),
        get_patient_cash_receipts: overview,
        get_clinic_facilities: () => facilities,
        get_active_sick_leaves: () => sickLeavesRunning,
        get_home_visit_trips: () => ({ trips, workerSuggestions: [], nsProcedureCodes: [], clinicStreet: 'Hlavní 5', clinicCity: 'Brno', clinicZip: '60300' }),
        get_billing_batches_page: () => ({ rows: batches, totalCount: batches.length }),
        get_billing_invoices_page: () => ({ rows: invoices, totalCount: invoices.length, totalAllCount: invoices.length, totalAmountKc: 600,
            maxInvoiceNumber: 13, availableYears: [2027], appliedYear: 2027, page: 1, pageSize: 200 }),
        get_billing_invoice_detail: (args?: Row) => ({ invoice: invoices.find((one) => one.id === args?.invoiceId) ?? invoices[0], batches: [],
            fdavkaExportText: '', bankName: '', accountNumber: '', bankCode: '', specificSymbol: '', exportFolder: '', batchesSumKc: '0.00',
            matchesBatches: true }),
        get_insurance_companies: () => insurers,
        get_transport_codes: () => [],
        get_app_users_access: () => users,
        get_external_codebook_versions: () => versions,
        get_ftp_publish_status: () => ({ configured: false }),
        get_workplace_procedures: () => procedures,
        get_system_parameters: () => parameters,
        get_procedure_bundles: () => bundles,
        get_calendar_events: () => events,
        get_referring_doctors: () => doctors,
        get_blood_groups: () => bloodGroups,
        get_stom_znacky: () => dentalMarks,
        get_medical_devices: () => devices,
        get_clinic_diagnoses: () => diagnoses,
        get_day_care_procedures: () => dayCare,
        get_prepared_texts: () => texts,
        // A codebook that is not loaded: a code is taken as typed.
        search_external_codebook: (args) => ({ codebookKey: args?.codebookKey, totalCount: 0, columns: [], rows: [] }),
    };
    const rows: Row[] = [...Object.values(card).flat(), receipts, fees, facilities, insurers, trips, batches, invoices, users, versions, procedures,
        parameters, bundles, sickLeavesRunning, events, doctors, bloodGroups, dentalMarks, devices, diagnoses, dayCare, texts].flat() as Row[];
    return { reads, rows };
}
