/*
 * Deletes records with direct SQL, as another workstation would, then runs commands that still
 * refer to them and compares the refusal with the expected sentence. Checksums taken after the
 * deletion and again after the command show that the command wrote nothing. Two tests walk lists
 * of cases whose functions build the arguments, the second list's functions also making and
 * deleting the record. The last test covers a bundle whose items changed after they were shown,
 * and ends with a delete that succeeds.
 */
#include <gmock/gmock.h>

#include "db/error.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// A new record of a patient: its command, and its arguments for the patient, with `diagnosis` where it takes one.
struct PatientRecord {
    const char* command;
    // The list's lambdas are generic; through this signature `auto patient` becomes std::int64_t
    // and `auto&` a reference to a const std::string. Those that have no diagnosis to send leave
    // the second argument unnamed.
    std::function<json(std::int64_t patient, const std::string& diagnosis)> arguments;
};

// The id arrives as json, converted from the integer at the call, and goes into the input as a
// number.
json trip_of(const json& patient) {
    return {{"input",
             {{"patientId", patient},
              {"workplaceId", 1},
              {"insuranceCode", "111"},
              {"date", "3.1.2024"},
              {"time", "8:05"},
              {"km", 12},
              {"worker", "Jana Malá"},
              {"fromCity", "Brno"},
              {"fromStreet", ""},
              {"fromZip", ""},
              {"toCity", "Brno"},
              {"toStreet", ""},
              {"toZip", ""},
              {"notes", ""},
              {"billToInsurance", true}}}};
}

// Built at the first call and kept for the rest of the run. The functions only build arguments and
// touch no database, so the same entry serves for a living patient and for a deleted one.
const std::vector<PatientRecord>& patient_records() {
    static const std::vector<PatientRecord> all{
        {"save_patient_registration",
         [](auto patient, auto&) {
             // The input is an array here, not an object, so the values go by position: null
             // first, the patient second. Moving one would hand it to another field.
             return json{{"input", {nullptr, patient, 1, "2000-01-01", "", "", "", ""}}};
         }},
        {"save_patient_gravidita",
         [](auto patient, auto&) {
             // Becomes the array [null, patient]. A braced list turns into an object only when
             // each element is a pair that starts with a string, which neither of these is.
             return json{{"input", {nullptr, patient}}};
         }},
        {"save_patient_dental_cross",
         [](auto patient, auto&) {
             return json{
                 {"input", {{"patientId", patient}, {"kriz", 1}, {"line", 1}, {"toothColumn", "zb3"}, {"mark", "K"}}}};
         }},
        {"save_patient_contact",
         [](auto patient, auto&) {
             return json{{"input",
                          {{"patientId", patient},
                           {"lastName", "Nováková"},
                           {"firstName", "Eva"},
                           {"relationship", ""},
                           {"street", ""},
                           {"city", ""},
                           {"zip", ""},
                           {"phone", ""},
                           {"email", ""},
                           {"status", ""}}}};
         }},
        {"save_patient_document",
         [](auto patient, auto&) {
             return json{{"input",
                          {{"patientId", patient},
                           {"docType", "TXT"},
                           {"name", "Zpráva"},
                           {"description", ""},
                           {"date", ""},
                           {"fileName", "zprava.txt"}}}};
         }},
        {"save_patient_prescription",
         [](auto patient, auto& diagnosis) {
             // The depth of the braces matters: the innermost ones are members, the next pair
             // makes them an object, and the outer pair makes a list of it. `items` is thus
             // [{"name": "Paralen", "diagnosis": …}], a list with one entry.
             return json{
                 {"input", {{"patientId", patient}, {"items", {{{"name", "Paralen"}, {"diagnosis", diagnosis}}}}}}};
         }},
        {"save_patient_sick_leave",
         [](auto patient, auto&) {
             return json{{"input", {{"patientId", patient}}}};
         }},
        {"save_patient_vaccination",
         [](auto patient, auto&) {
             return json{{"input", {{"patientId", patient}, {"date", "5.3.2024"}, {"vaccineName", "Tetavax"}}}};
         }},
        {"save_patient_lab_result",
         [](auto patient, auto&) {
             return json{{"input",
                          {{"patientId", patient},
                           {"category", "HEMATOLOGIE"},
                           {"date", "2024-03-05"},
                           {"time", "08:30"},
                           {"resultText", "Hb 140"}}}};
         }},
        {"save_patient_procedure",
         [](auto patient, auto& diagnosis) {
             return json{{"input", {{"patientId", patient}, {"code", "09543"}, {"diagnosis", diagnosis}}}};
         }},
        {"save_patient_zulp",
         [](auto patient, auto& diagnosis) {
             return json{
                 {"input", {{"patientId", patient}, {"code", "0000502"}, {"priceKc", "5"}, {"diagnosis", diagnosis}}}};
         }},
        {"save_calendar_event",
         [](auto patient, auto&) {
             return json{{"input",
                          {{"patientId", patient},
                           {"dateStart", "2024-03-05"},
                           {"timeStart", "08:30"},
                           {"summary", "Kontrola"}}}};
         }},
        {"save_home_visit_trip", [](auto patient, auto&) { return trip_of(patient); }},
        {"create_patient_visit",
         [](auto patient, auto& diagnosis) {
             return json{{"input",
                          {{"patientId", patient},
                           {"date", "5.3.2024"},
                           {"primaryDiagnosis", diagnosis},
                           {"procedures", {{{"code", "09543"}}}}}}};
         }},
        {"add_patient_diagnosis",
         [](auto patient, auto& diagnosis) {
             return json{{"input",
                          {{"patientId", patient},
                           {"codeMkn10", diagnosis},
                           {"name", ""},
                           {"diagType", "Hlavní"},
                           {"note", ""}}}};
         }},
        {"bulk_add_patient_diagnoses",
         [](auto patient, auto& diagnosis) {
             // The bulk command takes lists, so the one patient and the one diagnosis are each
             // wrapped in a list.
             return json{{"input", {{"patientIds", {patient}}, {"diagnoses", {{{"codeMkn10", diagnosis}}}}}}};
         }},
        {"apply_procedure_bundle_to_patient",
         [](auto patient, auto& diagnosis) {
             // Bundle 1 has to exist before this runs, which is why the test asks for the bundles
             // ahead of its loop.
             return json{{"input", {{"patientId", patient}, {"bundleId", 1}, {"fallbackDiagnosis", diagnosis}}}};
         }},
        {"save_patient_npez_document",
         [](auto patient, auto&) {
             return json{{"input", {{"patientId", patient}, {"sendToNpezNow", "no"}}}};
         }},
        {"save_patient_cash_receipt",
         [](auto patient, auto&) {
             return json{{"input",
                          {{"patientId", patient},
                           {"issueDate", "2026-01-05"},
                           {"issueTime", "10:20"},
                           {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}}}};
         }},
    };
    return all;
}

// A test body belongs to a class derived from this one, and its lambdas reach the fixture through
// an OwnerGone&. Protected members of the base could not be used through such a reference, so the
// ones the cases need are made public here.
class OwnerGone : public CommandTest {
public:
    using CommandTest::add_patient;
    using CommandTest::call;
    using CommandTest::db;

    /// The refusal, or what a command that should have refused answered.
    std::string refusal(std::string_view command, const json& arguments) {
        const Reply reply = workstation.run(command, arguments);
        // The prefix keeps a successful reply from matching an expected sentence, and a failed
        // comparison then shows what the command returned.
        return reply.ok ? "answered as done: " + reply.text : reply.text;
    }
};

// Each new record of a patient is made for a living one; for a patient whom another station deleted meanwhile it is
// refused with the patient's own sentence, and no table changes, the codebooks that the record would have filled
// included.
TEST_F(OwnerGone, ANewRecordOfAPatientDeletedElsewhereIsRefusedAndWritesNothing) {
    call("get_procedure_bundles");  // the default bundles, which the bundle's case applies
    for (const PatientRecord& each : patient_records()) {
        SCOPED_TRACE(each.command);
        // The same command goes first for a living patient. That shows the arguments to be
        // acceptable, so the later refusal comes from the missing patient, and whatever the
        // command fills at its first use is in place before the checksums are taken.
        const std::int64_t living = add_patient();
        call(each.command, each.arguments(living, "I10"));

        const std::int64_t gone = add_patient("Svoboda", "800101/0004");
        // Deleted past the commands, as if from elsewhere, and before the checksums, so that this
        // deletion is part of the state compared against.
        db.execute("DELETE FROM pacienti WHERE id = ?", gone);
        const auto before = checksums();
        // The code differs from the living patient's on purpose: I10 may already be in a codebook
        // from the call above, and writing it again could go unnoticed. K29.7 would show up as a
        // new row in the checksums.
        EXPECT_EQ(refusal(each.command, each.arguments(gone, "K29.7")), patient_deleted_elsewhere);
        EXPECT_EQ(checksums(), before);
    }
}

// A change of a visit or of a diagnosis that another station deleted meanwhile says so, and leaves the codebooks as
// they were.
TEST_F(OwnerGone, AChangeOfAVisitOrDiagnosisDeletedElsewhereIsRefusedAndWritesNothing) {
    const std::int64_t patient = add_patient();
    // Made without a diagnosis, so the K29.7 sent later is new to this test. The reply is kept for
    // its id, which outlives the row.
    const json visit = call("create_patient_visit", {{"input", {{"patientId", patient}, {"date", "5.3.2024"}}}});
    const json diagnosis =
        call("add_patient_diagnosis",
             {{"input", {{"patientId", patient}, {"codeMkn10", "I10"}, {"name", ""}, {"diagType", ""}, {"note", ""}}}});
    // Both tables are emptied after the ids were taken and before the checksums, so the commands
    // below refer to rows that existed once.
    db.execute("DELETE FROM navstevy");
    db.execute("DELETE FROM pacient_diagnozy");
    const auto before = checksums();
    // The `id` makes this a change of the earlier visit, through the same command that creates
    // one. Its patient still exists, so the sentence expected is that of a deleted record and not
    // the patient's.
    EXPECT_EQ(error_of("create_patient_visit",
                       {{"input", {{"id", visit["id"]}, {"patientId", patient}, {"primaryDiagnosis", "K29.7"}}}}),
              deleted_elsewhere);
    EXPECT_EQ(error_of("add_patient_diagnosis", {{"input",
                                                  {{"id", diagnosis["id"]},
                                                   {"patientId", patient},
                                                   {"codeMkn10", "K29.7"},
                                                   {"name", ""},
                                                   {"diagType", ""},
                                                   {"note", ""}}}}),
              deleted_elsewhere);
    // One comparison covers both refusals: a write by either command would make it fail.
    EXPECT_EQ(checksums(), before);
}

/// A record that another station deleted, and a command on it: `gone` deletes it as that station did and gives the
/// command's arguments.
struct GoneRecord {
    const char* name;
    const char* command;
    // Runs just before its command, not when the list is built. It may write freely, since the
    // checksums are taken after it returns.
    std::function<json(OwnerGone&)> gone;
    // A view that owns no text: it has to point at a sentence that lives as long as the list of
    // cases.
    std::string_view refusal;
};

// Commands that made a record of a record gone, did nothing yet answered as done, or took another record's data in its
// place: each now refuses with the sentence of a record gone, and no table changes.
TEST_F(OwnerGone, ACommandOnARecordDeletedElsewhereRefusesWithItsSentenceAndChangesNothing) {
    call("get_procedure_bundles");
    call("get_patient_cash_receipts", {{"patientId", 0}});
    // Several cases below send the code 09543. With it in the codebook, the missing bundle or
    // workplace is what remains to be refused.
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('09543', 'Vyšetření')");
    // Makes a second workplace, deletes its row and returns it as it was last read, so a case has
    // both an id that is gone and the full contents a form would have held. The first workplace
    // stays, which leaves the commands another one they could wrongly turn to.
    const auto other_workplace = [this] {
        json item = call("get_clinic_facilities").at(0);
        // The first workplace serves as a template. An id of 0 has it saved as a new one, and the
        // name and the two emptied fields keep it from being a plain copy.
        item.update({{"id", 0}, {"name", "Detašované pracoviště"}, {"ico", ""}, {"icz", ""}});
        call("save_clinic_facility", {{"item", item}});
        // Relies on the new workplace being listed last; if the order of the list changed, another
        // one would be deleted here.
        const json facility = call("get_clinic_facilities").back();
        db.execute("DELETE FROM pracoviste WHERE id = ?", facility["id"].get<std::int64_t>());
        return facility;
    };
    const GoneRecord cases[] = {
        {"a new item of a bundle", "save_procedure_bundle_item",
         [](OwnerGone& test) {
             // The bundle is created only to get a real id, then deleted. The item sent has no id
             // of its own, so it is a new item for a bundle that is gone, and the sentence
             // expected is the bundle's.
             const json bundle = test.call("save_procedure_bundle", {{"input", {{"name", "Kontrola"}}}});
             test.db.execute("DELETE FROM soubory_vykonu WHERE id = ?", bundle["id"].get<std::int64_t>());
             return json{{"input", {{"bundleId", bundle["id"]}, {"itemType", "V"}, {"code", "09543"}}}};
         },
         bundle_deleted_elsewhere},
        {"a bundle's item changed without a read", "save_procedure_bundle_item",
         [](OwnerGone& test) {
             // Takes an item of the first bundle, so that bundle must have one. The input keeps
             // the item's id and changes only the quantity, and there is no `read` beside it to
             // compare with.
             const json item = test.call("get_procedure_bundles").at(0)["items"].at(0);
             test.db.execute("DELETE FROM soubory_vykonu_polozky WHERE id = ?", item["id"].get<std::int64_t>());
             json input = item;
             input["quantity"] = "2";
             return json{{"input", input}};
         },
         deleted_elsewhere},
        {"a cancellation of a receipt", "save_patient_cash_receipt",
         [](OwnerGone& test) {
             // The patient stays alive and only the receipt goes, so the refusal has to come from
             // the cancelled receipt's id. The cancellation repeats the same items, one entry of
             // 300, and differs in its date and in the two cancelling fields.
             const std::int64_t patient = test.add_patient();
             const json items = {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}};
             const json receipt =
                 test.call("save_patient_cash_receipt",
                           {{"input",
                             {{"patientId", patient}, {"issueDate", "2026-01-05"}, {"items", items}}}})["receipts"]
                     .at(0);
             test.db.execute("DELETE FROM pokladni_doklady");
             return json{{"input",
                          {{"patientId", patient},
                           {"issueDate", "2026-01-06"},
                           {"items", items},
                           {"isCancelled", true},
                           {"cancelledReceiptId", receipt["id"]}}}};
         },
         deleted_elsewhere},
        {"a workplace's form", "save_clinic_facility",
         [&](OwnerGone&) {
             // `read` is the form as it was loaded and `item` the form as edited; only the name
             // differs between them. Both carry the id of the deleted row.
             const json read = other_workplace();
             json item = read;
             item["name"] = "Pobočka";
             return json{{"item", item}, {"read", read}};
         },
         deleted_elsewhere},
        {"a workplace's form without a read", "save_clinic_facility",
         [&](OwnerGone&) {
             // Nothing is edited and no `read` is sent, so the id alone can tell that the
             // workplace is gone. The contents are complete, yet they must not be saved as a new
             // workplace.
             return json{{"item", other_workplace()}};
         },
         deleted_elsewhere},
        {"a diagnosis of a workplace", "save_clinic_diagnosis",
         [&](OwnerGone&) {
             const json workplace = other_workplace();
             return json{
                 {"input", {{"facilityId", workplace["id"]}, {"code", "I10"}, {"customName", ""}, {"note", ""}}}};
         },
         workplace_deleted_elsewhere},
        {"a procedure of a workplace", "save_workplace_procedure",
         [&](OwnerGone&) {
             const json workplace = other_workplace();
             return json{{"input", {{"workplaceId", workplace["id"]}, {"code", "09543"}, {"note", ""}}}};
         },
         workplace_deleted_elsewhere},
        {"a workplace's procedures from its history", "populate_workplace_procedures_from_history",
         [&](OwnerGone& test) {
             const json workplace = other_workplace();
             // The procedure is entered today for the workplace already deleted. It gives the
             // command something to copy: with an empty history the unchanged checksums would
             // prove little, as there would be nothing to write.
             test.db.execute(
                 "INSERT INTO ambulantni_vykony (pacient_id, pracoviste_id, datum, kod_vykonu) VALUES (?, ?, "
                 "CURDATE(), '09543')",
                 test.add_patient(), workplace["id"].get<std::int64_t>());
             return json{{"workplaceId", workplace["id"]}};
         },
         workplace_deleted_elsewhere},
        {"a workplace's certificate check", "verify_facility_eet_certificate",
         [&](OwnerGone&) {
             // This command checks a certificate instead of saving, and has a sentence of its own
             // for a workplace that is gone.
             return json{{"facilityId", other_workplace()["id"]}};
         },
         workplace_deleted_before_check},
        {"a diagnosis's delete", "delete_patient_diagnosis",
         [](OwnerGone& test) {
             const json diagnosis = test.call("add_patient_diagnosis", {{"input",
                                                                         {{"patientId", test.add_patient()},
                                                                          {"codeMkn10", "I10"},
                                                                          {"name", ""},
                                                                          {"diagType", ""},
                                                                          {"note", ""}}}});
             // The patient is left in place. Deleting what is already deleted is expected to be
             // refused with `deleted_before`, not answered as done.
             test.db.execute("DELETE FROM pacient_diagnozy");
             return json{{"diagnosisId", diagnosis["id"]}};
         },
         deleted_before},
        {"a user's quick report", "save_user_quick_visit_report",
         [](OwnerGone& test) {
             const std::int64_t user = test.db.insert(
                 "uzivatele", {{"username", "sestra"}, {"password_hash", "x"}, {"cele_jmeno", "Eva Malá"}});
             test.db.execute("DELETE FROM uzivatele WHERE id = ?", user);
             // The id belongs to the deleted user, while the username sent is not that user's
             // `sestra`. The refusal has to follow the id, even though the request also carries a
             // name.
             return json{{"userId", user}, {"username", "talvoran"}, {"quickReport", "dekurz"}};
         },
         deleted_elsewhere},
        {"a user's connection test", "test_user_sukl_connection",
         [](OwnerGone& test) {
             // The case before deleted its own `sestra`, so this insert does not put the same
             // username in the table twice.
             const std::int64_t user = test.db.insert(
                 "uzivatele", {{"username", "sestra"}, {"password_hash", "x"}, {"cele_jmeno", "Eva Malá"}});
             test.db.execute("DELETE FROM uzivatele WHERE id = ?", user);
             return json{{"userId", user}};
         },
         deleted_before_check},
    };
    for (const GoneRecord& each : cases) {
        SCOPED_TRACE(each.name);
        // The record is made and deleted here, before the checksums, so only the command's own
        // writes could make them differ. The cases share one database and run in order: what one
        // of them leaves behind is there for the next.
        const json arguments = each.gone(*this);
        const auto before = checksums();
        EXPECT_EQ(refusal(each.command, arguments), each.refusal);
        EXPECT_EQ(checksums(), before);
    }
}

// A bundle's delete takes the items that its screen showed, as it showed them: one added meanwhile, or one changed,
// refuses the delete and nothing goes; as shown, the bundle goes with them.
TEST_F(OwnerGone, ABundlesDeleteTakesOnlyTheItemsItShowed) {
    const json shown = call("get_procedure_bundles").at(0);
    // Stops the test at once if the bundle is empty, because the steps below take its first item.
    ASSERT_FALSE(shown["items"].empty());
    // The bundle's own fields, as shown; its items travel separately in `readItems`.
    const json read = {{"id", shown["id"]},
                       {"name", shown["name"]},
                       {"defaultDiagnosis", shown["defaultDiagnosis"]},
                       {"sortOrder", shown["sortOrder"]}};
    // The same arguments are sent three times. Only the stored items change in between, so the two
    // refusals and the final success depend on the database alone.
    const json remove = {{"bundleId", shown["id"]}, {"read", read}, {"readItems", shown["items"]}};
    const std::int64_t bundle = shown["id"];

    // The reply holds the bundle with its items, and the new one is taken as the last of them. It
    // is kept whole because its later delete needs both the id and the contents as read.
    const json added = call("save_procedure_bundle_item",
                            {{"input", {{"bundleId", bundle}, {"itemType", "V"}, {"code", "09511"}}}})["items"]
                           .back();
    auto before = checksums();
    // The middle of the sentence must name 09511, the item that the screen had not shown; its
    // exact wording is left open.
    EXPECT_THAT(
        error_of("delete_procedure_bundle", remove),
        AllOf(StartsWith("Pole „Položky souboru“ mezitím změnila jiná stanice: nyní obsahuje „"), HasSubstr("09511"),
              EndsWith("Nic se nesmazalo: záznam je uložen jinak, než jak jej ukazovala "
                       "obrazovka.")));
    EXPECT_EQ(checksums(), before);

    // Removing the added item first leaves the changed quantity as the only difference, so the
    // next refusal can name that field and its present value, 5.
    call("delete_procedure_bundle_item", {{"itemId", added["id"]}, {"read", added}});
    db.execute("UPDATE soubory_vykonu_polozky SET mnozstvi = 5 WHERE id = ?",
               shown["items"].at(0)["id"].get<std::int64_t>());
    // Taken anew, since the removal and the update have changed the tables since the first
    // checksums.
    before = checksums();
    EXPECT_THAT(error_of("delete_procedure_bundle", remove),
                StartsWith("Pole „Množství“ mezitím změnila jiná stanice: nyní obsahuje „5“. Nic se nesmazalo"));
    EXPECT_EQ(checksums(), before);

    // Puts back the quantity that the screen showed. This counts on the item having had 1 at the
    // start; with another value the delete below would be refused again.
    db.execute("UPDATE soubory_vykonu_polozky SET mnozstvi = 1 WHERE id = ?",
               shown["items"].at(0)["id"].get<std::int64_t>());
    call("delete_procedure_bundle", remove);
    // The items are counted as well as the bundle, since rows left in the second table would
    // belong to no bundle.
    EXPECT_EQ(count(fmt::format("soubory_vykonu WHERE id = {}", bundle)), 0);
    EXPECT_EQ(count(fmt::format("soubory_vykonu_polozky WHERE soubor_id = {}", bundle)), 0);
}

}  // namespace
}  // namespace talvoran::test
