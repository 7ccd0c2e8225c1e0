/*
 * Enters the patient commands into the command table: each gets its public name, its handler and
 * the names of its arguments. The calls chained to an entry state which stored record the command
 * saves, deletes, makes or writes to a file, and by which argument that record is found. The work
 * itself is done in the handlers.
 */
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
// The argument names stand in the order of the handler's parameters after the call. A dotted path
// such as "input.patientId" reaches into an argument and must match a key that its record
// describes.
void add_commands(CommandTable& table) {
    table.add("get_patients", get_patients).no_stored_record();
    table.add("create_patient", create_patient, {"input"}).no_stored_record();
    // The compared fields are the same list that the handler's own save uses, so the two cannot
    // drift apart.
    table.add("update_patient_anamnesis", update_patient_anamnesis, {"input", "read"})
        .saves("patient", "input.patientId", anamnesis_compared_fields(), "FROM pacienti WHERE id = ?");
    table.add("delete_patient", delete_patient, {"patientId", "actorUsername"}).deletes("patient", "patientId");
    // Gives no field list, as the handler builds its single compared field itself.
    table.add("update_patient_list_note", update_patient_list_note, {"patientId", "note", "read"})
        .saves("patient", "patientId");
    // Names two records: the registration by its own id, and the patient from whom one is made.
    table.add("save_patient_registration", save_patient_registration, {"input", "read"})
        .saves("registration", "input.id", registration_compared_fields(), "FROM registrace_kapitace WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("delete_patient_registration", delete_patient_registration, {"registrationId", "patientId"})
        .deletes("registration", "registrationId")
        .of_patient("patientId");
    table.add("save_patient_gravidita", save_patient_gravidita, {"input", "read"})
        .saves("pregnancy", "input.id", pregnancy_compared_fields(), "FROM seznam_gravidit WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("delete_patient_gravidita", delete_patient_gravidita, {"graviditaId", "patientId"})
        .deletes("pregnancy", "graviditaId")
        .of_patient("patientId");
    // Has no saved record of its own here, only the patient it is made from.
    table.add("save_patient_dental_cross", save_patient_dental_cross, {"input", "read"})
        .makes_from("patient", "input.patientId");
    table.add("save_patient_contact", save_patient_contact, {"input", "read"})
        .saves("contact", "input.id", contact_compared_fields(), "FROM pacient_kontakty WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    // Takes the contact's id alone, so there is no patient argument to name as in the other
    // deletions.
    table.add("delete_patient_contact", delete_patient_contact, {"contactId"}).deletes("contact", "contactId");
    table.add("save_patient_document", save_patient_document, {"input", "read"})
        .saves("document", "input.id", document_compared_fields(), "FROM dokumenty WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("delete_patient_document", delete_patient_document, {"documentId", "patientId"})
        .deletes("document", "documentId")
        .of_patient("patientId");
    table.add("get_patient_document_content", get_patient_document_content, {"documentId"}).no_stored_record();
    table.add("open_patient_document_os", open_patient_document_os, {"documentId"})
        .writes_file("document", "documentId");
}

}  // namespace talvoran::patients
