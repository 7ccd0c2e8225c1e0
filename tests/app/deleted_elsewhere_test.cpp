/*
 * Checks what a station is told when it saves or deletes a record that was deleted or changed
 * after it was read. A test first reads the record through a command or builds what a screen would
 * hold, then removes or alters the row by SQL or from a second workstation, and finally sends the
 * save or delete with the old read. It expects a particular refusal and looks at row counts or
 * checksums to see that nothing was written. A table of cases drives the first test; the later
 * ones cover defaults put back, rows stored otherwise, and deletes of ids that do not exist.
 */
#include <gmock/gmock.h>

#include "core/text.h"
#include "db/error.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

/// A record that one station has open while another deletes it: how it is made, read as the screen reads it, saved
/// with a change and deleted.
class DeletedElsewhere;

// One case of the table. The arguments are made by functions of the record as read, because its id
// is known only once it is stored. An empty `remove` means that no delete is tried for the case.
struct Deleted {
    const char* name;
    /// Makes the record and gives it as the screen read it.
    std::function<json(DeletedElsewhere&)> make;
    /// The save's arguments for the record as read, with a change typed over it.
    std::function<json(const json& read)> save;
    // Takes the arguments that `save` makes.
    std::string save_command;
    /// The delete's arguments.
    std::function<json(const json& read)> remove;
    // Left empty together with `remove`, which is the one that the test looks at.
    std::string delete_command;
    /// Deletes the record as another station does.
    std::string deleted_elsewhere;
    /// How many rows of it are stored.
    std::string stored;
    /// Saved by its id, which only a stored record has; a save by its code or key without a read is of a new one.
    bool by_id = true;
};

// The fixture for all tests here. The functions in the table of cases are lambdas outside the
// class and work through its public methods.
class DeletedElsewhere : public CommandTest {
public:
    json command(std::string_view name, const json& arguments = json::object()) { return call(name, arguments); }
    void sql(std::string_view statement) const { db.execute(statement); }
    /// The one patient whose records the cases make.
    std::int64_t patient() {
        // Made on first use and then shared by the cases of one test; 0 means that there is none
        // yet.
        if (patient_ == 0) patient_ = add_patient();
        return patient_;
    }
    // Takes only the id from the save's answer and puts it on the input, so `read` holds exactly
    // the values that were sent.
    json make_patient_document() {
        const json input = {{"patientId", patient()}, {"docType", "TXT"}, {"name", "Zpráva"},
                            {"description", ""},      {"date", ""},       {"fileName", "zprava.txt"}};
        const json saved = call("save_patient_document", {{"input", input}});
        json read = input;
        read["id"] = saved["id"];
        return read;
    }

private:
    std::int64_t patient_ = 0;
};

// Lays the top-level keys of `changes` over a copy, so the caller's record stays as read: {"id":
// 3, "km": 12} with {"km": 14} gives {"id": 3, "km": 14}.
json with(json row, const json& changes) {
    row.update(changes);
    return row;
}

// Gives null when no row matches, which the first test stops at. Each row must have `key`, as
// operator[] on a const json has no defined result for an absent one.
json first_where(const json& list, std::string_view key, const json& value) {
    for (const json& row : list)
        if (row[key] == value) return row;
    return nullptr;
}

// In each case `deleted_elsewhere` and `stored` name the same table with the same condition. The
// count is thus 0 right after the delete, and a row found later is one that a save brought back.
const std::vector<Deleted>& cases() {
    static const std::vector<Deleted> all{
        {"the fee",
         [](DeletedElsewhere& test) {
             // The save answers with a list of fees, from which the new one is picked by its
             // purpose.
             return first_where(
                 test.command("save_cash_fee_template",
                              {{"input", {{"purpose", "Výpis pro soud"}, {"amount", 300}, {"sortOrder", 1}}}}),
                 "purpose", "Výpis pro soud");
         },
         [](const json& read) {
             // The change leaves the purpose alone, because the stored row is counted by it: one
             // written back under another name would be missed.
             return json{{"input", with(read, {{"amount", 450}})}, {"read", read}};
         },
         "save_cash_fee_template",
         [](const json& read) {
             return json{{"templateId", read["id"]}};
         },
         "delete_cash_fee_template", "DELETE FROM pokladni_cenik WHERE nazev = 'Výpis pro soud'",
         "pokladni_cenik WHERE nazev = 'Výpis pro soud'"},
        {"the compounded-medicine template",
         [](DeletedElsewhere& test) {
             // Sent with id 0; the template is then read from the list, where it has the id that
             // the save and the delete need.
             test.command("save_magistraliter_template", {{"item",
                                                           {{"id", 0},
                                                            {"name", "Mast"},
                                                            {"formula", "Rp."},
                                                            {"dosageDs", "2x denně"},
                                                            {"quantity", "2"},
                                                            {"reimbursementType", "Základní"},
                                                            {"notes", ""}}}});
             return test.command("get_magistraliter_templates").at(0);
         },
         [](const json& read) {
             return json{{"item", with(read, {{"dosageDs", "3x denně"}})}, {"read", read}};
         },
         "save_magistraliter_template",
         [](const json& read) {
             return json{{"id", read["id"]}};
         },
         "delete_magistraliter_template", "DELETE FROM magistraliter_sablony", "magistraliter_sablony"},
        {"the insurer",
         [](DeletedElsewhere& test) { return first_where(test.command("get_insurance_companies"), "code", "111"); },
         [](const json& read) {
             // The code stays as it is, since the row is looked for under it.
             return json{{"item", with(read, {{"name", "VZP ČR"}})}, {"read", read}};
         },
         "save_insurance_company",
         [](const json& read) {
             return json{{"code", read["code"]}};
         },
         "delete_insurance_company", "DELETE FROM pojistovny WHERE kod = '111'", "pojistovny WHERE kod = '111'", false},
        {"the trip",
         [](DeletedElsewhere& test) {
             // The read is the command's answer and not the input, so it has the trip's id and
             // whatever form the command gives to the date 3.1.2024 and the time 8:05.
             return test.command("save_home_visit_trip", {{"input",
                                                           {{"workplaceId", 2},
                                                            {"insuranceCode", "207"},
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
                                                            {"billToInsurance", true}}}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"km", 14}})}, {"read", read}};
         },
         "save_home_visit_trip",
         [](const json& read) {
             return json{{"tripId", read["id"]}};
         },
         "delete_home_visit_trip", "DELETE FROM cesty", "cesty"},
        {"the diary entry",
         [](DeletedElsewhere& test) {
             return test.command(
                 "save_calendar_event",
                 {{"input", {{"dateStart", "2024-03-05"}, {"timeStart", "08:30"}, {"summary", "Kontrola"}}}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"summary", "Převaz"}})}, {"read", read}};
         },
         "save_calendar_event",
         [](const json& read) {
             return json{{"eventId", read["id"]}};
         },
         "delete_calendar_event", "DELETE FROM kalendar_udalosti", "kalendar_udalosti"},
        {"the document",
         [](DeletedElsewhere& test) { return test.make_patient_document(); },
         [](const json& read) {
             return json{{"input", with(read, {{"name", "Zpráva z RTG"}})}, {"read", read}};
         },
         "save_patient_document",
         {},
         "",
         "DELETE FROM dokumenty",
         "dokumenty"},
        {"the lab result",
         [](DeletedElsewhere& test) {
             // The patient's id is laid over the answer, so that the input built from the read
             // carries it.
             const std::int64_t patient = test.patient();
             return with(test.command("save_patient_lab_result", {{"input",
                                                                   {{"patientId", patient},
                                                                    {"category", "HEMATOLOGIE"},
                                                                    {"date", "2024-03-05"},
                                                                    {"time", "08:30"},
                                                                    {"resultText", "Hb 140"}}}}),
                         {{"patientId", patient}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"resultText", "Hb 141"}})}, {"read", read}};
         },
         "save_patient_lab_result",
         [](const json& read) {
             return json{{"labResultId", read["id"]}};
         },
         "delete_patient_lab_result", "DELETE FROM laborator_vysledky", "laborator_vysledky"},
        {"the assessment",
         [](DeletedElsewhere& test) {
             const std::int64_t patient = test.patient();
             return with(test.command("save_patient_npez_document",
                                      {{"input", {{"patientId", patient}, {"sendToNpezNow", "no"}}}}),
                         {{"patientId", patient}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"internalNote", "P-2"}})}, {"read", read}};
         },
         "save_patient_npez_document",
         [](const json& read) {
             // This delete takes the patient's id beside the document's, and both come from the
             // read.
             return json{{"documentId", read["id"]}, {"patientId", read["patientId"]}};
         },
         "delete_patient_npez_document", "DELETE FROM npez_posudky_zadanky", "npez_posudky_zadanky"},
        {"the sick leave",
         [](DeletedElsewhere& test) {
             const std::int64_t patient = test.patient();
             // The patient's id alone is enough to save one; the other fields are taken as the
             // answer gives them.
             return with(test.command("save_patient_sick_leave", {{"input", {{"patientId", patient}}}}),
                         {{"patientId", patient}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"notes", "podruhé"}})}, {"read", read}};
         },
         "save_patient_sick_leave",
         [](const json& read) {
             return json{{"patientId", read["patientId"]}, {"sickLeaveId", read["id"]}};
         },
         "delete_patient_sick_leave", "DELETE FROM neschopenky", "neschopenky"},
        {"the cash receipt",
         [](DeletedElsewhere& test) {
             const std::int64_t patient = test.patient();
             // The save answers with an overview that lists receipts. No other case makes one for
             // this patient, so the first is the one just saved.
             const json overview =
                 test.command("save_patient_cash_receipt",
                              {{"input",
                                {{"patientId", patient},
                                 {"issueDate", "2026-01-05"},
                                 {"issueTime", "10:20"},
                                 {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}}}});
             return with(overview["receipts"].at(0), {{"patientId", patient}});
         },
         [](const json& read) {
             return json{{"input", with(read, {{"paymentMethod", "Platební kartou"}})}, {"read", read}};
         },
         "save_patient_cash_receipt",
         [](const json& read) {
             return json{{"patientId", read["patientId"]}, {"receiptId", read["id"]}};
         },
         "delete_patient_cash_receipt", "DELETE FROM pokladni_doklady", "pokladni_doklady"},
        {"the system parameter",
         [](DeletedElsewhere& test) {
             // Stored by SQL, with the read written out by hand, so the key and the value in the
             // two lines have to agree.
             test.sql("INSERT INTO parametry (klic, hodnota, datovy_typ) VALUES ('zkusebni', 'a', 'VARCHAR')");
             return json{{"key", "zkusebni"}, {"value", "a"}};
         },
         [](const json& read) {
             return json{{"input", with(read, {{"value", "b"}})}, {"read", read}};
         },
         "update_system_parameter",
         {},
         "",
         "DELETE FROM parametry WHERE klic = 'zkusebni'",
         "parametry WHERE klic = 'zkusebni'",
         false},
    };
    return all;
}

// A save of a record that another station deleted meanwhile is refused as such and brings nothing back: with a change
// typed, with nothing changed, and (where the id says that it was stored) from a caller that sends no read; the
// record's delete then says that it was gone.
TEST_F(DeletedElsewhere, ASaveIsRefusedAndWritesNothingAndADeleteSaysItWasGone) {
    // The cases run one after another in the same database and share the patient. Each deletes its
    // own record before its saves are tried.
    for (const Deleted& each : cases()) {
        SCOPED_TRACE(each.name);
        const json read = each.make(*this);
        // A record not found in the answer would come as null, and the saves would then be built
        // from nothing.
        ASSERT_FALSE(read.is_null());
        db.execute(each.deleted_elsewhere);
        // Puts the record as read in place of each argument but `read`, so that the input equals
        // the read. A save that ended at "nothing changed" would not notice that the row is gone.
        json unchanged = each.save(read);
        for (auto& [key, value] : unchanged.items())
            if (key != "read") value = read;
        std::vector<json> saves{each.save(read), unchanged};
        if (each.by_id) {
            // The changed save once more without its read, where the id alone shows that the
            // record was stored before.
            saves.push_back(each.save(read));
            saves.back().erase("read");
        }
        for (const json& save : saves) {
            // Both are checked after each save: the refusal must be the right one, and the row
            // must not have come back, not even beside an error.
            EXPECT_EQ(error_of(each.save_command, save), deleted_elsewhere) << save.dump();
            EXPECT_EQ(count(each.stored), 0) << save.dump();
        }
        // An empty std::function tests as false, which skips the cases without a delete.
        if (each.remove) {
            EXPECT_EQ(error_of(each.delete_command, each.remove(read)), deleted_before);
        }
    }
}

// The part of a listed bundle that its save and delete are sent as `read`. The items are left out,
// so a read stays valid when one of them is deleted.
json bundle_read(const json& bundle) {
    return {{"id", bundle["id"]},
            {"name", bundle["name"]},
            {"defaultDiagnosis", bundle["defaultDiagnosis"]},
            {"sortOrder", bundle["sortOrder"]}};
}

// The practice's only bundle deleted at one station, while another has it open: the defaults that the next listing puts
// back take ids of their own, so the open station's save and delete of it say that it is gone and touch none of them.
TEST_F(DeletedElsewhere, ABundleDeletedIsNeitherSavedOverNorDeletedAgainOnceTheDefaultsAreBack) {
    call("get_procedure_bundles");
    // Emptied and filled again by SQL with no listing in between, since a listing of the empty
    // table would put the defaults back first.
    db.execute("DELETE FROM soubory_vykonu");
    // The id is set to 1, which a default would get if the numbering started over; the loop after
    // the next listing looks for just that.
    db.execute("INSERT INTO soubory_vykonu (id, nazev, poradi) VALUES (1, 'Preventivní prohlídka', 1)");
    db.execute(
        "INSERT INTO soubory_vykonu_polozky (soubor_id, typ, kod, mnozstvi, poradi) "
        "VALUES (1, 'V', '01021', 1, 1), (1, 'V', '09543', 1, 2), (1, 'V', '66022', 1, 3)");
    const json open = call("get_procedure_bundles").at(0);
    ASSERT_EQ(open["items"].size(), 3U);
    const json read = bundle_read(open);
    // Deleted through the command of a second station and not by SQL, so that whatever the command
    // does beyond removing the row is part of the case.
    const auto other = another_workstation();
    log_in(*other);
    other->call("delete_procedure_bundle", {{"bundleId", 1}, {"read", read}});

    const json defaults = call("get_procedure_bundles");
    // Shows that the defaults are back. With an empty list the loop below would check nothing.
    ASSERT_EQ(defaults.size(), 7U);
    for (const json& bundle : defaults) EXPECT_NE(bundle["id"], 1) << bundle["name"];
    // Taken after the listing, which itself writes the defaults. From here on the refused commands
    // must leave the data as it is.
    const auto before = checksums();
    EXPECT_EQ(error_of("save_procedure_bundle", {{"input", with(read, {{"name", "Prevence"}})}, {"read", read}}),
              deleted_elsewhere);
    EXPECT_EQ(error_of("delete_procedure_bundle", {{"bundleId", 1}, {"read", read}}), deleted_before);
    // An item of the deleted bundle is refused in the same way, even though the defaults have
    // items of their own.
    const json item = open["items"].at(0);
    EXPECT_EQ(error_of("delete_procedure_bundle_item", {{"itemId", item["id"]}, {"read", item}}), deleted_before);
    EXPECT_EQ(checksums(), before);
}

// A delete takes only the record that its screen read: one stored otherwise under its id (put there by a restore, or
// changed since) stays, and the refusal names what it holds; as read, it goes.
TEST_F(DeletedElsewhere, ADeleteOfARecordStoredOtherwiseThanReadTakesNothing) {
    const json bundle = call("get_procedure_bundles").at(0);
    const json item = bundle["items"].at(0);
    // Called with patient 0 for the fee templates in the answer, not for any receipts.
    const json fee = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"].at(0);
    // One column of each record is changed after it was read: the bundle's name, the item's code
    // and the fee's amount. Each refusal below has to name that field and the value now stored.
    db.execute(fmt::format("UPDATE soubory_vykonu SET nazev = 'Jiný soubor' WHERE id = {}", bundle["id"].get<int>()));
    db.execute(fmt::format("UPDATE soubory_vykonu_polozky SET kod = '09511' WHERE id = {}", item["id"].get<int>()));
    db.execute(fmt::format("UPDATE pokladni_cenik SET castka = 999 WHERE id = {}", fee["id"].get<int>()));
    // Taken after the three updates, so that only the refused deletes lie between the two
    // checksums.
    const auto before = checksums();
    EXPECT_THAT(error_of("delete_procedure_bundle", {{"bundleId", bundle["id"]}, {"read", bundle_read(bundle)}}),
                StartsWith("Pole „Název souboru“ mezitím změnila jiná stanice: nyní obsahuje „Jiný soubor“. Nic se "
                           "nesmazalo"));
    EXPECT_THAT(error_of("delete_procedure_bundle_item", {{"itemId", item["id"]}, {"read", item}}),
                HasSubstr("„Kód“ mezitím změnila jiná stanice: nyní obsahuje „09511“. Nic se nesmazalo"));
    EXPECT_THAT(error_of("delete_cash_fee_template", {{"templateId", fee["id"]}, {"read", fee}}),
                HasSubstr("„Částka (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „999“. Nic se nesmazalo"));
    EXPECT_EQ(checksums(), before);

    // Read afresh, the same deletes pass, which shows that the refusals came from the old reads.
    // The item goes first, while its bundle still stands. `again` was listed before that, but
    // still fits the bundle afterwards, since bundle_read leaves the items out.
    const json again = with_id(call("get_procedure_bundles"), bundle["id"]);
    call("delete_procedure_bundle_item", {{"itemId", item["id"]}, {"read", with_id(again["items"], item["id"])}});
    call("delete_procedure_bundle", {{"bundleId", bundle["id"]}, {"read", bundle_read(again)}});
    EXPECT_EQ(count(fmt::format("soubory_vykonu WHERE id = {}", bundle["id"].get<int>())), 0);
    // No item may be left behind either: the bundle's delete takes the remaining ones along.
    EXPECT_EQ(count(fmt::format("soubory_vykonu_polozky WHERE soubor_id = {}", bundle["id"].get<int>())), 0);
}

// The price list put back after its last fee went gives its fees new ids, as the bundles do.
TEST_F(DeletedElsewhere, TheDefaultFeesPutBackTakeNoIdOfAFeeDeleted) {
    const json fees = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"];
    // An empty list would pass the comparison of sizes and leave the loop with nothing to check.
    ASSERT_FALSE(fees.empty());
    db.execute("DELETE FROM pokladni_cenik");
    const json back = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"];
    ASSERT_EQ(back.size(), fees.size());
    // Looks for each new id among the old fees, where none may be found. A reused id would let a
    // station with the old list open delete a new fee.
    for (const json& fee : back) EXPECT_EQ(with_id(fees, fee["id"]), nullptr) << fee["purpose"];
    EXPECT_EQ(error_of("delete_cash_fee_template", {{"templateId", fees.at(0)["id"]}, {"read", fees.at(0)}}),
              deleted_before);
}

// Each catalogue's delete sent with its row as listed takes that row, and refuses, taking nothing, once another station
// has stored it otherwise: as the defaults put back an insurer, a blood group or a dental mark under its code.
TEST_F(DeletedElsewhere, ACatalogueDeleteTakesItsRowAsListedAndNoOtherUnderItsKey) {
    // Doctors, devices and diagnoses get two rows each, as the loop needs one row to delete and
    // another to be refused.
    db.execute(
        "INSERT INTO osetrujici_lekari (oznaceni, jmeno) VALUES ('K1', 'MUDr. Jan Kos'), ('K2', 'MUDr. Eva Malá')");
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('EKG', '/opt/ekg'), ('Spirometr', '/opt/spiro')");
    for (const char* code : {"J06.9", "I10"})
        call("save_clinic_diagnosis",
             {{"input", {{"facilityId", 1}, {"code", code}, {"customName", "Vlastní"}, {"note", ""}}}});
    // One catalogue and how to reach a row of it. `key` makes the delete's arguments without the
    // read. The question mark in `change` and `stored` is replaced in the text by `bound` and is
    // no parameter of the database.
    struct Catalogue {
        const char* list;
        const char* remove;
        std::function<json(const json& row)> key;
        // Alters a column other than the key, so that the row is still found under its key
        // afterwards.
        std::string change;
        std::string stored;
    };
    const Catalogue catalogues[] = {
        {"get_insurance_companies", "delete_insurance_company",
         [](const json& row) {
             return json{{"code", row["code"]}};
         },
         "UPDATE pojistovny SET nazev = 'Jiná' WHERE kod = ?", "pojistovny WHERE kod = ?"},
        {"get_blood_groups", "delete_blood_group",
         [](const json& row) {
             return json{{"code", row["code"]}};
         },
         "UPDATE cis_krevni_skupiny SET nazev = 'Jiná' WHERE kod = ?", "cis_krevni_skupiny WHERE kod = ?"},
        {"get_stom_znacky", "delete_stom_znacka",
         [](const json& row) {
             return json{{"key", row["key"]}};
         },
         "UPDATE stom_znacky SET nazev = 'Jiná' WHERE klic = ?", "stom_znacky WHERE klic = ?"},
        {"get_clinic_diagnoses", "delete_clinic_diagnosis",
         [](const json& row) {
             // The delete needs the facility as well. The statements go by the code alone, which
             // is enough because the test stores each of its codes once.
             return json{{"facilityId", row["facilityId"]}, {"code", row["code"]}};
         },
         "UPDATE pracoviste_diagnozy SET vlastni_nazev = 'Jiná' WHERE kod_dg = ?",
         "pracoviste_diagnozy WHERE kod_dg = ?"},
        {"get_referring_doctors", "delete_referring_doctor",
         [](const json& row) {
             return json{{"id", row["id"]}};
         },
         "UPDATE osetrujici_lekari SET jmeno = 'Jiný' WHERE id = ?", "osetrujici_lekari WHERE id = ?"},
        {"get_prepared_texts", "delete_prepared_text",
         [](const json& row) {
             return json{{"id", row["id"]}};
         },
         "UPDATE texty SET nazev = 'Jiný' WHERE id = ?", "texty WHERE id = ?"},
        {"get_day_care_procedures", "delete_day_care_procedure",
         [](const json& row) {
             return json{{"id", row["id"]}};
         },
         "UPDATE jednodenni_pece SET cena_kc = cena_kc + 1 WHERE id = ?", "jednodenni_pece WHERE id = ?"},
        {"get_medical_devices", "delete_medical_device",
         [](const json& row) {
             return json{{"id", row["id"]}};
         },
         "UPDATE pristroje SET nazev = 'Jiný' WHERE id = ?", "pristroje WHERE id = ?"},
    };
    for (const Catalogue& each : catalogues) {
        SCOPED_TRACE(each.list);
        const json listed = call(each.list);
        // Stops here rather than reading past the end of the list, as listed[0] and listed[1] are
        // both used.
        ASSERT_GE(listed.size(), 2U);
        const auto key_of = [](const json& row) {
            return row.contains("id") ? row["id"].dump() : row.contains("key") ? row["key"].dump() : row["code"].dump();
        };
        // Fills the question mark with the row's id, else its key, else its code, and the
        // statement's condition must be on the matching column. Text is quoted and a number is
        // not: the code 111 held as text gives kod = '111', an id of 5 gives id = 5.
        const auto bound = [&](std::string_view sql, const json& row) {
            const json& id = row.contains("id") ? row["id"] : row.contains("key") ? row["key"] : row["code"];
            return replace_all(sql, "?", id.is_string() ? "'" + id.get<std::string>() + "'" : id.dump());
        };
        // The first as listed goes; the second, stored otherwise since, stays.
        json removed = each.key(listed[0]);
        // The delete is sent with the whole row as listed, which is what the stored one is
        // compared with.
        removed["read"] = listed[0];
        call(each.remove, removed);
        EXPECT_EQ(count(bound(each.stored, listed[0])), 0) << key_of(listed[0]);
        // Changed only after the listing, so the read sent below is out of date in one column.
        db.execute(bound(each.change, listed[1]));
        json refused = each.key(listed[1]);
        refused["read"] = listed[1];
        EXPECT_THAT(error_of(each.remove, refused), HasSubstr("mezitím změnila jiná stanice"));
        // The refused row must still be there, under the same key.
        EXPECT_EQ(count(bound(each.stored, listed[1])), 1) << key_of(listed[1]);
    }
}

// Every list's delete of a record that is gone already: the person is told that another station deleted it.
TEST_F(DeletedElsewhere, ADeleteOfARecordGoneAlreadySaysSoAndChangesNothing) {
    // Stands for an id that no row has. The text keys in the table, such as 987 for an insurer or
    // 99 for a dental mark, are chosen to the same end.
    const json gone = 987654;
    // None of these sends a read, so the refusal rests on the missing row alone and not on a
    // comparison.
    const std::pair<const char*, json> deletes[] = {
        {"delete_cash_fee_template", {{"templateId", gone}}},
        {"delete_magistraliter_template", {{"id", gone}}},
        {"delete_insurance_company", {{"code", "987"}}},
        {"delete_billing_invoice", {{"invoiceId", gone}}},
        {"delete_home_visit_trip", {{"tripId", gone}}},
        {"delete_calendar_event", {{"eventId", gone}}},
        {"delete_procedure_bundle", {{"bundleId", gone}}},
        {"delete_procedure_bundle_item", {{"itemId", gone}}},
        {"delete_medical_device", {{"id", gone}}},
        {"delete_referring_doctor", {{"id", gone}}},
        {"delete_prepared_text", {{"id", gone}}},
        {"delete_blood_group", {{"code", "Z Rh+"}}},
        {"delete_stom_znacka", {{"key", "99"}}},
        {"delete_day_care_procedure", {{"id", gone}}},
        {"delete_patient_contact", {{"contactId", gone}}},
        {"delete_patient_visit", {{"visitId", gone}}},
        {"delete_patient_procedure", {{"procedureId", gone}}},
        {"delete_patient_zulp", {{"zulpId", gone}}},
        {"delete_patient_prescription", {{"prescriptionId", gone}}},
        {"delete_patient_vaccination", {{"vaccinationId", gone}}},
        {"delete_patient_sick_leave", {{"patientId", 1}, {"sickLeaveId", gone}}},
        {"delete_patient", {{"patientId", gone}, {"actorUsername", "talvoran"}}},
        {"delete_patient_lab_result", {{"labResultId", gone}}},
        {"delete_patient_npez_document", {{"documentId", gone}, {"patientId", 1}}},
        {"delete_patient_registration", {{"registrationId", gone}, {"patientId", 1}}},
        {"delete_patient_gravidita", {{"graviditaId", gone}, {"patientId", 1}}},
        {"delete_patient_cash_receipt", {{"patientId", 1}, {"receiptId", gone}}},
        {"delete_app_user", {{"actorUsername", "talvoran"}, {"userId", gone}}},
    };
    call("get_patient_cash_receipts", {{"patientId", 0}});  // which fills the price list first
    // Taken after the price list is filled, as that is a write of its own and would otherwise show
    // up as a change.
    const auto before = checksums();
    for (const auto& [command, arguments] : deletes) EXPECT_EQ(error_of(command, arguments), deleted_before) << command;
    // Sent to an outside service: nothing is sent of it.
    EXPECT_EQ(error_of("send_vaccination_to_isin", {{"vaccinationId", gone}}), deleted_before_sending);
    // Covers the whole list at once: no refused delete, nor the refused sending, may have left a
    // trace.
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
