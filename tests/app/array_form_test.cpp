/*
 * Feeds records written as JSON arrays of the wrong length to the commands or file readers that
 * take them, and compares the error texts. A table gives each record's element count and the
 * positions that must be filled. The command table's parameter types are walked to learn where a
 * record sits, and the route found that way rebuilds valid arguments around the array under test.
 * The first test runs the table through this and then checks that no record of the commands is
 * missing from it; the second decodes short arrays directly and looks at the fields left out.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>

#include <charconv>
#include <map>
#include <ranges>
#include <set>

#include "app/assembly.h"
#include "features/backup/backup.h"
#include "features/cash/eet_resend.h"
#include "features/codebooks/publish_config.h"
#include "features/codebooks/records.h"
#include "features/medical_reports/npez_service.h"
#include "features/prescriptions/prescription_input.h"
#include "features/printing/print_jobs.h"
#include "features/reports/calendar.h"
#include "features/updates/update_check.h"
#include "features/vaccinations/register_patient_services.h"
#include "records/reader.h"
#include "shell/window_state.h"
#include "support/decodable_values.h"
#include "support/sandbox.h"
#include "support/workstation.h"

// Every record given as an array too short or too long for it, each length in turn, through the command that takes it
// or the file that holds it.
namespace talvoran::test {
namespace {

using testing::StartsWith;

/// A record that is only read from a file, given as that file's text.
struct FileReader {
    // Null for a record that goes through a command. The test looks at this pointer alone to
    // choose between file and command, so both pointers have to be set together.
    const ValueType& (*type)() = nullptr;
    // The error text of reading `text`, or "decoded" when it reads without an error.
    std::string (*failure)(const std::string& text) = nullptr;
};

// Fills both pointers for T. The outer lambda captures nothing, which is what lets it convert to a
// plain function pointer.
template <class T>
constexpr FileReader from_file() {
    return {type_of<T>,
            [](const std::string& text) { return failure_of([&] { from_json_text<T>(text); }).value_or("decoded"); }};
}

// One row of the table. `elements` counts the keyed fields and is compared with the record's type
// before anything else, so a field added to a record fails the test until its row follows.
struct ArrayForm {
    std::string_view record;
    std::size_t elements;
    /// The positions that an array must reach, such as "0-9,18"; none when every field has a default.
    std::string_view needed;
    FileReader file = {};
};

// In a row such as 19 elements with "0-9,18", the fields 10 to 17 may be absent, yet an array of
// 12 still fails: an array is cut at its end, so position 18 is lacking too.
const ArrayForm array_forms[] = {
    {"AdresaPosouzeniZsItem", 4, "1-2"},
    {"AppUpdateManifest", 7, "0-5", from_file<updates::AppUpdateManifest>()},
    {"ApplyProcedureBundleInput", 8, "0-2"},
    {"BillingBatchesPageInput", 8, ""},
    {"BillingInvoicesPageInput", 5, ""},
    {"BloodGroupItem", 3, "0-2"},
    {"BulkAddPatientDiagnosesInput", 4, "0-1"},
    {"BulkCreateBillingBatchesInput", 11, "1-7"},
    {"BulkDiagnosisItemInput", 3, "0"},
    {"BulkExtendSickLeavesInput", 4, ""},
    {"CashReceiptLineItem", 3, ""},
    {"CheckBatchVzpKontrolInput", 5, "0-1"},
    {"ClinicFacility", 23, "0-10"},
    {"CodebookManifest", 4, "0-1,3", from_file<codebooks::CodebookManifest>()},
    {"CodebookManifestEntry", 7, "0-6", from_file<codebooks::CodebookManifestEntry>()},
    {"CreateBillingBatchInput", 19, "0-9,18"},
    {"CreateCorrectiveBatchFromDocsInput", 5, "0-1"},
    {"CreatePatientDiagnosisInput", 6, "1-5"},
    {"CreatePatientInput", 10, "0-2,6-9"},
    {"CreateVisitInput", 33, "1"},
    {"CsszEpnServiceRequestInput", 5, "0,2"},
    {"DbBackupManifest", 11, "0-10", from_file<backup::DbBackupManifest>()},
    {"DbConnectionConfig", 7, "0-4"},
    {"DbProfileItem", 2, ""},
    {"DirectPrintItemInput", 9, "0-8"},
    {"DirectPrintPrescriptionInput", 34, "0-33"},
    {"DirectPrintVisitLabeledBlock", 2, ""},
    {"DirectPrintVisitReportInput", 48, "1"},
    {"EpoukazMetadata", 36, ""},
    {"FtpPublishConfig", 8, "0,2-6", from_file<codebooks::FtpPublishConfig>()},
    {"InsuranceCompany", 17, "0-3,12-16"},
    {"IplpIngredient", 6, "", from_file<prescriptions::IplpIngredient>()},
    {"IsinServiceRequestInput", 5, "0-1"},
    {"LaunchMedicalDeviceInput", 6, "0-5"},
    {"MagistraliterTemplate", 7, "0-6"},
    {"MedicalDeviceItem", 7, "0-6"},
    {"MedicationRecordQueryInput", 12, "0"},
    {"NpezServiceRequestInput", 4, "0-1"},
    {"PreparedTextItem", 6, "0-2,4-5"},
    {"ReferringDoctor", 12, "0-11"},
    {"ReleaseBillingDocumentInput", 2, "0"},
    {"ReleasePatientItemForCorrectionInput", 2, "0-1"},
    {"ResendPendingEetInput", 3, ""},
    {"SaveAppUserAccessInput", 29, "1"},
    {"SaveBillingExportInput", 9, "0-1"},
    {"SaveBillingInvoiceInput", 26, "0-25"},
    {"SaveCalendarEventInput", 11, "4,8"},
    {"SaveCashFeeTemplateInput", 4, "0-2"},
    {"SaveClinicDiagnosisInput", 4, "0-3"},
    {"SaveDayCareProcedureInput", 6, "0-2,4"},
    {"SaveHomeVisitTripInput", 20, "0-1,5-18"},
    {"SavePatientCashReceiptInput", 27, "0-2,5-7,12"},
    {"SavePatientContactInput", 11, "0-10"},
    {"SavePatientDentalCrossInput", 5, "0-4"},
    {"SavePatientDocumentInput", 8, "0-7"},
    {"SavePatientGraviditaInput", 24, "1"},
    {"SavePatientLabResultInput", 7, "0-6"},
    {"SavePatientNpezDocumentInput", 29, "1"},
    {"SavePatientPosouzeniZsInput", 18, "0"},
    {"SavePatientPrescriptionInput", 18, "1"},
    {"SavePatientProcedureInput", 14, "1"},
    {"SavePatientRegistrationInput", 8, "0-7"},
    {"SavePatientSickLeaveInput", 72, "1"},
    {"SavePatientVaccinationInput", 18, "1,4"},
    {"SavePatientZulpInput", 14, "1"},
    {"SavePrescriptionItemInput", 12, ""},
    {"SaveProcedureBundleInput", 4, "0-1,3"},
    {"SaveProcedureBundleItemInput", 10, "0-2,4,9"},
    {"SaveVisitProcedureItem", 8, ""},
    {"SaveVisitZulpItem", 8, ""},
    {"SaveWorkplaceProcedureInput", 3, "0-1"},
    {"SavedWindowState", 5, "0-4", from_file<shell::SavedWindowState>()},
    {"StomZnackaItem", 5, "0-4"},
    {"SyncStomagPricesInput", 5, "0-1"},
    {"SystemPrintersInfo", 2, "0-1", from_file<printing::SystemPrintersInfo>()},
    {"UpdateBillingBatchStatusInput", 8, "0-4"},
    {"UpdateBillingDocumentInput", 12, "0-4"},
    {"UpdateBillingDocumentProcedureInput", 10, "0-7"},
    {"UpdateBillingDocumentZulpInput", 10, "0-5"},
    {"UpdateCodebookVersionInput", 4, "0-3"},
    {"UpdatePatientAnamnesisInput", 9, "0-8"},
    {"UpdatePatientCardInput", 120, "0-33,39-44,51-58,99-114,116-118"},
    {"UpdateSystemParameterInput", 2, "0-1"},
};

// Expands "0-9,18" to 0 to 9 and 18. An empty text splits into no parts and gives an empty set: no
// array is then too short.
std::set<std::size_t> positions(std::string_view ranges) {
    // Ordered, because the test asks with lower_bound for the first needed position at or past a
    // length.
    std::set<std::size_t> all;
    for (const auto part : ranges | std::views::split(',')) {
        const std::string_view range(part.begin(), part.end());
        const auto dash = range.find('-');
        std::size_t first = 0;
        // from_chars stops at the dash, so "0-9" gives 0 here and the 9 is read below. A part
        // without a dash, such as "18", keeps `last` equal to `first` and adds one position.
        std::from_chars(range.data(), range.data() + range.size(), first);
        std::size_t last = first;
        if (dash != std::string_view::npos) std::from_chars(range.data() + dash + 1, range.data() + range.size(), last);
        for (std::size_t i = first; i <= last; ++i) all.insert(i);
    }
    return all;
}

// Fields without a key take no element, so an index into the result is the position in the array.
// The result points at the entries of `fields` and must not outlive them.
std::vector<const Field*> keyed(const Fields& fields) {
    std::vector<const Field*> found;
    for (const Field& field : fields.all()) {
        if (!field.key.empty()) found.push_back(&field);
    }
    return found;
}

/// A value that the field takes, so that only the array's length can fail.
json fitting(const ValueType& type) {
    return decodable_value(type, RecordForm::array);
}

/// Where a command takes a record: the argument, then the fields of the records around it, outermost first.
struct Route {
    // Null until find_records reaches the record.
    const ValueType* type;
    std::string command;
    // Fitting values for all parameters of the command; `with` replaces the one under `key`.
    json arguments;
    std::string key;
    struct Step {
        const ValueType* record;
        // The index among the keyed fields of `record` at which the next record inward sits.
        std::size_t position;
        // Whether that field is a list, so that the inner record has to be wrapped as its one
        // element.
        bool in_list;
    };
    std::vector<Step> steps;
    bool in_list = false;

    /// The command's arguments with `array` in the record's place.
    json with(json array) const {
        // Works from the inside out, hence backwards through the steps. Each outer record is a
        // complete array with one element replaced, so an error can come only from the innermost
        // one. With a single step at position 2 in a list, the array [7] ends up as [[7]] in the
        // third element of the outer record.
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            json outer = fitting(*step->record);
            outer[step->position] = step->in_list ? json::array({std::move(array)}) : std::move(array);
            array = std::move(outer);
        }
        json all = arguments;
        all[key] = in_list ? json::array({std::move(array)}) : std::move(array);
        return all;
    }
};

// Notes for each record the route by which it was first reached. `route` is taken by value, since
// each branch adds its own steps.
void find_records(const ValueType& type, Route route, std::map<std::string, Route>& found) {
    if (type.kind == ValueType::optional || type.kind == ValueType::list) {
        // Before the first step the list is the argument itself; after that it is the field last
        // stepped into.
        if (type.kind == ValueType::list) {
            (route.steps.empty() ? route.in_list : route.steps.back().in_list) = true;
        }
        return find_records(type.element(), std::move(route), found);
    }
    // One route for each record name is enough. Together with the entry made before the fields are
    // walked, this also ends the walk on a record that contains itself.
    if (type.kind != ValueType::record || found.contains(type.fields().name())) return;
    route.type = &type;
    found.emplace(type.fields().name(), route);
    const auto fields = keyed(type.fields());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Route inner = route;
        inner.steps.push_back({&type, i, false});
        find_records(*fields[i]->type, std::move(inner), found);
    }
}

// The routes point at value types and are used after `table` is gone, so those types must not
// belong to the table.
std::map<std::string, Route> records_of_the_commands() {
    std::map<std::string, Route> found;
    const CommandTable table = build_command_table();
    for (const auto& [name, command] : table.commands()) {
        json arguments = json::object();
        for (const auto& parameter : command.parameters) {
            arguments[std::string(parameter.key)] = fitting(*parameter.type);
        }
        // A separate loop, because each route copies `arguments`, which must hold all of the
        // command's parameters by then.
        for (const auto& parameter : command.parameters) {
            find_records(*parameter.type, {nullptr, name, arguments, std::string(parameter.key), {}}, found);
        }
    }
    return found;
}

TEST(ArrayFormTest, EveryRecordNamesTheFirstFieldItLacksAndRefusesASurplus) {
    Sandbox sandbox;
    Workstation offline;
    const auto routes = records_of_the_commands();
    for (const ArrayForm& form : array_forms) {
        const std::string name(form.record);
        const auto route = routes.find(name);
        ASSERT_TRUE(form.file.type || route != routes.end()) << name << " is taken by no command";
        const ValueType& type = form.file.type ? form.file.type() : *route->second.type;
        // Checked first, since the lengths tried below are counted from this number.
        ASSERT_EQ(keyed(type.fields()).size(), form.elements) << name;

        const json full = fitting(type);
        // Sends the first `length` elements of the full array, with null for those past its end.
        const auto failure = [&](std::size_t length) -> std::string {
            json array = json::array();
            for (std::size_t i = 0; i < length; ++i) array.push_back(i < full.size() ? full[i] : nullptr);
            if (form.file.type) return form.file.failure(array.dump());
            const Reply reply = offline.run(route->second.command, route->second.with(array));
            return reply.ok ? "decoded" : reply.text;
        };
        const std::string prefix =
            form.file.type
                ? ""
                : fmt::format("invalid args `{}` for command `{}`: ", route->second.key, route->second.command);

        const auto needed = positions(form.needed);
        for (std::size_t length = 0; length < form.elements; ++length) {
            // An array of `length` elements fills the positions 0 to length - 1. The error names
            // the first needed position lacking, not the array's length: for "0-9,18" an array of
            // 4 is reported as 4, but those of 10 to 18 all as 18.
            const auto lacking = needed.lower_bound(length);
            if (lacking == needed.end()) break;  // decodes: the command would run
            EXPECT_THAT(failure(length),
                        StartsWith(fmt::format("{}invalid length {}, expected struct {} with {} elements", prefix,
                                               *lacking, name, form.elements)))
                << name << " of " << length << " elements";
        }
        // One element too many. A command reports the surplus length, 20 for a record of 19; a
        // file reader's message has no length.
        const std::size_t surplus = form.elements + 1;
        EXPECT_THAT(failure(surplus),
                    StartsWith(form.file.type ? "trailing characters"
                                              : fmt::format("{}invalid length {}, expected fewer elements in array",
                                                            prefix, surplus)))
            << name << " of " << surplus << " elements";
    }
    // The other direction: a record that a new command takes fails here until it gets a row.
    for (const auto& [name, route] : routes) {
        EXPECT_TRUE(std::ranges::count(array_forms, name, &ArrayForm::record)) << name << " is missing from the table";
    }
}

// Covers the lengths at which the first test stops, through the decoder alone, so that no command
// runs.
TEST(ArrayFormTest, FieldsWithoutAnElementTakeWhatTheyTakeWhenAbsent) {
    const auto isin = from_json_text<vaccinations::IsinServiceRequestInput>(R"([7, "zjisti_rid"])");
    EXPECT_EQ(isin.patient_id, 7);
    EXPECT_FALSE(isin.override_rid || isin.override_doc_number || isin.actor_username);

    const auto npez = from_json_text<medical_reports::NpezServiceRequestInput>(R"([3, "zneplatnit"])");
    EXPECT_EQ(npez.reason, "");
    EXPECT_FALSE(npez.actor_username);
    // The number 4 is taken by a text field and comes out as "4".
    EXPECT_EQ(from_json_text<medical_reports::NpezServiceRequestInput>(R"([3, "zneplatnit", 4])").reason, "4");

    // The outer array is the record and the inner one its first field, so this is a record of one
    // element.
    const auto resend = from_json_text<cash::ResendPendingEetInput>("[[1, 2]]");
    EXPECT_EQ(resend.receipt_ids, (std::vector<std::int64_t>{1, 2}));
    EXPECT_FALSE(resend.workplace_ico || resend.patient_id);

    // Nine elements reach position 8, the last one needed; the two fields after it are absent, and
    // the nulls stand in fields that have defaults.
    const auto event = from_json_text<reports::SaveCalendarEventInput>(
        R"([null, 5, null, null, "2026-03-02", "", "", "", "Kontrola"])");
    EXPECT_EQ(event.patient_id, 5);
    EXPECT_EQ(event.summary, "Kontrola");
    EXPECT_FALSE(event.completed);
}

}  // namespace
}  // namespace talvoran::test
