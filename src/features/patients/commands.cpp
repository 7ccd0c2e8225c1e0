#include "features/patients/commands.h"

#include "features/patients/anamnesis.h"
#include "features/patients/contacts.h"
#include "features/patients/dental_cross.h"
#include "features/patients/documents.h"
#include "features/patients/new_patient.h"
#include "features/patients/patient_deletion.h"
#include "features/patients/patient_list.h"
#include "features/patients/pregnancies.h"
#include "features/patients/registrations.h"

namespace talvoran::patients {
void add_commands(CommandTable& table) {
    table.add("get_patients", get_patients);
    table.add("create_patient", create_patient, {"input"});
    table.add("update_patient_anamnesis", update_patient_anamnesis, {"input", "read"});
    table.add("delete_patient", delete_patient, {"patientId", "actorUsername"});
    table.add("update_patient_list_note", update_patient_list_note, {"patientId", "note", "read"});
    table.add("save_patient_registration", save_patient_registration, {"input", "read"});
    table.add("delete_patient_registration", delete_patient_registration, {"registrationId", "patientId"});
    table.add("save_patient_gravidita", save_patient_gravidita, {"input", "read"});
    table.add("delete_patient_gravidita", delete_patient_gravidita, {"graviditaId", "patientId"});
    table.add("save_patient_dental_cross", save_patient_dental_cross, {"input", "read"});
    table.add("save_patient_contact", save_patient_contact, {"input", "read"});
    table.add("delete_patient_contact", delete_patient_contact, {"contactId"});
    table.add("save_patient_document", save_patient_document, {"input", "read"});
    table.add("delete_patient_document", delete_patient_document, {"documentId", "patientId"});
    table.add("get_patient_document_content", get_patient_document_content, {"documentId"});
    table.add("open_patient_document_os", open_patient_document_os, {"documentId"});
}

}  // namespace talvoran::patients
