#pragma once

#include <cstdint>
#include <vector>

#include "db/db.h"
#include "features/laboratory/lab_result.h"
#include "features/medical_reports/npez_document.h"
#include "features/patients/dental_cross_row.h"
#include "features/patients/patient_card_fields.h"
#include "features/patients/patient_contact_row.h"
#include "features/patients/patient_document_row.h"
#include "features/patients/pregnancy_row.h"
#include "features/patients/registration_row.h"
#include "features/prescriptions/prescription_row.h"
#include "features/sick_leave/sick_leave_record.h"
#include "features/vaccinations/vaccination_row.h"
#include "features/visits/rows.h"

namespace talvoran::clinical_card {

/// Everything the patient's card shows, in one reply.
struct PatientClinicalCard {
    patients::PatientRow anamnesis;
    std::vector<patients::PatientContactRow> contacts;
    std::vector<patients::RegistrationRow> registrations;
    std::vector<patients::PregnancyRow> gravidities;
    std::vector<patients::DentalCrossRow> dental_cross;
    std::vector<visits::PatientDiagnosisRow> permanent_diagnoses;
    std::vector<visits::VisitRow> visits;
    std::vector<visits::VisitProcedureRow> procedures;
    std::vector<visits::ZulpItemRow> zulp_items;
    std::vector<prescriptions::PrescriptionRow> prescriptions;
    std::vector<vaccinations::VaccinationRow> vaccinations;
    std::vector<sick_leave::SickLeaveRecord> sick_leaves;
    std::vector<medical_reports::NpezDocument> npez_documents;
    std::vector<laboratory::LabResult> lab_results;
    std::vector<patients::PatientDocumentRow> documents;

    void describe(Fields& f);
};

/// Reads the card and does the upkeep that it needs on the way. Only a missing table or column empties a list:
/// any other failure fails the whole card, so that a lost connection never looks like a patient without records.
PatientClinicalCard load_clinical_card(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::clinical_card
