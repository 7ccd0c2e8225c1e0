/*
 * Registers the catalogue commands in the command table: each gets the name it is called by, its
 * handler, the names of its arguments if it has some, and a mark of what it does to stored
 * records. The argument names stand in the order of the handler's parameters after the Call, so
 * the two must be changed together. Where a save is compared, its mark also takes the field list
 * from the feature's accessor and a clause that finds the stored row.
 */
#include "features/catalogues/commands.h"

#include "db/compared_save.h"

#include "features/catalogues/blood_groups.h"
#include "features/catalogues/clinic_diagnoses.h"
#include "features/catalogues/day_care.h"
#include "features/catalogues/dental_marks.h"
#include "features/catalogues/device_launch.h"
#include "features/catalogues/medical_devices.h"
#include "features/catalogues/prepared_texts.h"
#include "features/catalogues/referring_doctors.h"
#include "features/catalogues/transport_and_marital.h"
#include "features/catalogues/workplace_procedure_import.h"
#include "features/catalogues/workplace_procedures.h"

namespace talvoran::catalogues {
namespace {

/// The group's code, its key, which its save writes without comparing it.
const std::vector<ComparedField> blood_group_key = {{"code", "Kód", "kod"}};

}  // namespace

void add_commands(CommandTable& table) {
    table.add("get_workplace_procedures", get_workplace_procedures, {"workplaceId"}).no_stored_record();
    // The entry is made from a workplace, whose id is given as a path into the argument named
    // input.
    table.add("save_workplace_procedure", save_workplace_procedure, {"input", "read"})
        .makes_from("workplace", "input.workplaceId");
    // Unlike the other deletes here it takes no `read` argument, so the caller sends only the key.
    table.add("delete_workplace_procedure", delete_workplace_procedure, {"workplaceId", "code"})
        .deletes("workplace_procedure", "code");
    table.add("search_visit_procedures_codebook", search_visit_procedures_codebook, {"workplaceId", "query", "limit"})
        .no_stored_record();
    table.add("validate_workplace_procedures", validate_workplace_procedures, {"workplaceId", "codes"})
        .no_stored_record();
    // The workplace id is an argument of its own here, so its path has no input in front.
    table
        .add("populate_workplace_procedures_from_history", populate_workplace_procedures_from_history,
             {"workplaceId", "yearsBack"})
        .makes_from("workplace", "workplaceId");
    table
        .add("import_workplace_procedures_xml", import_workplace_procedures_xml,
             {"xmlContent", "replaceExisting", "ignoreObsolete"})
        .no_stored_record();

    table.add("get_medical_devices", get_medical_devices).no_stored_record();
    // item.id feeds the single placeholder of the clause, which leads to the stored device whose
    // fields are compared.
    table.add("save_medical_device", save_medical_device, {"item", "read"})
        .saves("device", "item.id", device_compared_fields(), "FROM pristroje WHERE id = ?");
    table.add("delete_medical_device", delete_medical_device, {"id", "read"}).deletes("device", "id");
    table.add("get_medical_device_command", get_medical_device_command, {"deviceId"}).no_stored_record();
    // No `read` is sent with a confirmation, so the mark names the device alone, without compared
    // fields or a clause.
    table.add("confirm_medical_device_command", confirm_medical_device_command, {"deviceId", "program", "parameters"})
        .saves("device", "deviceId");
    table.add("launch_medical_device", launch_medical_device, {"input"}).sends("device", "input.deviceId");
    table.add("pick_medical_device_exe", pick_medical_device_exe, {"initialPath"}).no_stored_record();
    table.add("pick_medical_device_dir", pick_medical_device_dir, {"initialDir"}).no_stored_record();

    table.add("get_day_care_procedures", get_day_care_procedures).no_stored_record();
    // The id is optional in the input: without one the save inserts a price, or changes the one
    // already held for that insurer and procedure.
    table.add("save_day_care_procedure", save_day_care_procedure, {"input", "read"})
        .saves("day_care_procedure", "input.id", day_care_compared_fields(), "FROM jednodenni_pece WHERE id = ?");
    table.add("delete_day_care_procedure", delete_day_care_procedure, {"id", "read"})
        .deletes("day_care_procedure", "id");

    table.add("get_transport_codes", get_transport_codes).no_stored_record();
    table.add("get_marital_statuses", get_marital_statuses).no_stored_record();

    table.add("get_referring_doctors", get_referring_doctors).no_stored_record();
    table.add("save_referring_doctor", save_referring_doctor, {"item", "read"})
        .saves("referring_doctor", "item.id", referring_doctor_compared_fields(),
               "FROM osetrujici_lekari WHERE id = ?");
    table.add("delete_referring_doctor", delete_referring_doctor, {"id", "read"}).deletes("referring_doctor", "id");

    table.add("get_prepared_texts", get_prepared_texts).no_stored_record();
    table.add("save_prepared_text", save_prepared_text, {"item", "read"})
        .saves("prepared_text", "item.id", prepared_text_compared_fields(), "FROM texty WHERE id = ?");
    table.add("delete_prepared_text", delete_prepared_text, {"id", "read"}).deletes("prepared_text", "id");

    table.add("get_clinic_diagnoses", get_clinic_diagnoses).no_stored_record();
    // The clause has two placeholders, filled in order: kod_dg from input.code, then pracoviste_id
    // from input.facilityId. The code alone would not do, as two workplaces can each hold the same
    // diagnosis. The workplace is named again as the record that the entry is made from.
    table.add("save_clinic_diagnosis", save_clinic_diagnosis, {"input", "read"})
        .saves("clinic_diagnosis", "input.code", clinic_diagnosis_compared_fields(),
               "FROM pracoviste_diagnozy WHERE kod_dg = ? AND pracoviste_id = ?", "input.facilityId")
        .makes_from("workplace", "input.facilityId");
    table.add("delete_clinic_diagnosis", delete_clinic_diagnosis, {"facilityId", "code", "read"})
        .deletes("clinic_diagnosis", "code");

    table.add("get_stom_znacky", get_stom_znacky).no_stored_record();
    // The key of a mark is text such as 01, so the row is found by klic and not by a numeric id.
    table.add("save_stom_znacka", save_stom_znacka, {"item", "read"})
        .saves("dental_mark", "item.key", dental_mark_compared_fields(), "FROM stom_znacky WHERE klic = ?");
    table.add("delete_stom_znacka", delete_stom_znacka, {"key", "read"}).deletes("dental_mark", "key");

    table.add("get_blood_groups", get_blood_groups).no_stored_record();
    // The save writes kod along with the compared fields, which leave it out, so the key is
    // declared apart through also_writes.
    table.add("save_blood_group", save_blood_group, {"item", "read"})
        .saves("blood_group", "item.code", blood_group_compared_fields(), "FROM cis_krevni_skupiny WHERE kod = ?")
        .also_writes("cis_krevni_skupiny", blood_group_key);
    table.add("delete_blood_group", delete_blood_group, {"code", "read"}).deletes("blood_group", "code");
}

}  // namespace talvoran::catalogues
