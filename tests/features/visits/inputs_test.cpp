/*
 * Checks how commands decode records sent as JSON arrays or objects, before and after the point
 * where a short array becomes acceptable. One table-driven test lists inputs that must be refused
 * with an exact message, and the other sends short arrays that must get through to the command
 * itself.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class InputsTest : public CommandTest {};

// Which elements an array may leave off follows from each field's presence.
TEST_F(InputsTest, ArraysMayEndOnlyWhereEveryLaterFieldHasADefault) {
    // For a short array the reported length is the index of the first missing element that has no
    // default. An empty diagnosis array therefore says 1, not 0: its first element may be absent,
    // but the patient id at index 1 may not. The bulk item says 0 because already its first field
    // is required. An explicit null does not stand for a default in text or boolean fields.
    const struct {
        std::string command;
        json input;
        std::string error;
    } cases[] = {
        {"add_patient_diagnosis", json::array(),
         "invalid length 1, expected struct CreatePatientDiagnosisInput with 6 elements"},
        {"add_patient_diagnosis",
         {nullptr, 1, "I10"},
         "invalid length 3, expected struct CreatePatientDiagnosisInput with 6 elements"},
        {"add_patient_diagnosis",
         {{"patientId", 1}, {"codeMkn10", "I10"}, {"name", nullptr}},
         "invalid type: null, expected a string"},
        {"bulk_add_patient_diagnoses",
         {{1}, {json::array()}},
         "invalid length 0, expected struct BulkDiagnosisItemInput with 3 elements"},
        {"bulk_add_patient_diagnoses", json{{"patientIds", {1.5}}}, "invalid type: floating point `1.5`, expected i64"},
        {"bulk_add_patient_diagnoses",
         json{{"patientIds", {1}}, {"diagnoses", json::array()}, {"skipDuplicates", nullptr}},
         "invalid type: null, expected a boolean"},
        {"save_procedure_bundle",
         {nullptr, "A", ""},
         "invalid length 3, expected struct SaveProcedureBundleInput with 4 elements"},
        {"save_procedure_bundle_item",
         {nullptr, 1, "V", "", "09543", "", "1", "", ""},
         "invalid length 9, expected struct SaveProcedureBundleItemInput with 10 elements"},
        {"save_procedure_bundle_item",
         {{"bundleId", 1}, {"code", 5}, {"quantity", 2}},
         "invalid type: integer `5`, expected a string"},
        {"apply_procedure_bundle_to_patient",
         {1, 2},
         "invalid length 2, expected struct ApplyProcedureBundleInput with 8 elements"},
        {"apply_procedure_bundle_to_patient", json::object(), "missing field `patientId`"},
        {"save_patient_procedure",
         {nullptr, 7, nullptr, nullptr, "", "", 0, "", "", "", "", "", "", "", ""},
         "invalid length 15, expected fewer elements in array"},
    };
    for (const auto& [command, input, error] : cases) {
        // No patient is created for these cases, since each must be refused while its input is
        // decoded. The prefix names the whole argument, not the field inside it.
        EXPECT_EQ(error_of(command, {{"input", input}}),
                  fmt::format("invalid args `input` for command `{}`: {}", command, error))
            << command << " " << input.dump();
    }
}

TEST_F(InputsTest, ShortArraysThatDefaultTheRestAreSaved) {
    const auto patient = add_patient();
    // Bundle 99 does not exist, so getting the message about a deleted bundle proves that the
    // array was decoded. The null in third place may be empty but not left out: the two-element
    // array above was refused.
    EXPECT_EQ(error_of("apply_procedure_bundle_to_patient", {{"input", {patient, 99, nullptr}}}),
              bundle_deleted_elsewhere);
    // The array ends with the code in sixth place, and the omitted count comes back as 1.
    EXPECT_THAT(call("save_patient_procedure", {{"input", {nullptr, patient, nullptr, nullptr, "", "09543"}}}),
                Has({{"code", "09543"}, {"count", 1}}));
    // Both the outer record and the diagnosis inside it are arrays cut after their last required
    // element.
    EXPECT_THAT(call("bulk_add_patient_diagnoses", {{"input", {{patient}, {{"I10"}}}}}), Has({{"insertedCount", 1}}));
}

}  // namespace
}  // namespace talvoran::test
