#include <gmock/gmock.h>

#include <atomic>
#include <regex>
#include <thread>

#include "app/assembly.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/data_generation.h"
#include "db/error.h"
#include "db/parameters.h"
#include "db/pool.h"
#include "db/stored_secrets.h"
#include "features/legacy_import/export_file.h"
#include "features/patients/record_counts.h"
#include "features/printing/direct_print.h"
#include "print_scheduler.h"
#include "records/record.h"
#include "support/command_test.h"
#include "support/decodable_values.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

/// A record made for one case: the id that the command takes, and the record's fields as a screen holds them.
struct Made {
    json id;
    json fields;
};

class StoredRecords;

/// How a kind of record is made, and deleted or changed at another station.
struct Kind {
    std::string_view name;
    std::function<Made(StoredRecords&)> make;
    /// The delete and the change of another station; `?` is the id.
    std::string_view gone;
    std::string_view change = {};
    /// The save whose input `fields` are, for the case of a record changed since it was read, and what its screen
    /// types over the field that the other station changed.
    std::string_view save = {};
    json typed = nullptr;
};

/// What a refusal of each act ends with; the subject before it may name the record.
std::vector<std::string> endings_of(RecordAct act) {
    const auto clause = [](std::string_view sentence) { return std::string(sentence.substr(sentence.find("; ") + 2)); };
    switch (act) {
        case RecordAct::save:
            return {clause(deleted_elsewhere)};
        case RecordAct::remove:
            return {clause(deleted_before), "nic se nesmazalo."};
        case RecordAct::write_file:
            return {clause(deleted_before_file)};
        case RecordAct::print:
            return {clause(deleted_before_printing)};
        case RecordAct::send:
            return {clause(deleted_before_sending)};
        case RecordAct::check:
            return {clause(deleted_before_check)};
        // A record made for one that is gone is a save that did not happen, said either way.
        case RecordAct::make_from:
            return {clause(deleted_before_making), clause(deleted_elsewhere)};
    }
    return {};
}

/// What is wrong with a refusal of a record that another station deleted (or changed), empty if nothing.
std::string fault_of_refusal(const std::string& text, const std::vector<std::string>& endings, bool changed) {
    static const std::regex server_words(
        R"(\b\d{4} \(\w{5}\)|\b(Cannot|constraint|foreign|error|failed|Duplicate|Unknown|SQL|MariaDB)\b)");
    if (std::regex_search(text, server_words)) return "the server's words";
    if (text.find("jiná stanice") == std::string::npos) return "no word of another station";
    if (changed) return text.find("změnila") == std::string::npos ? "no word of a change" : "";
    if (text.find("smazala") == std::string::npos) return "no word of a deletion";
    for (const std::string& ending : endings)
        if (text.ends_with(ending)) return "";
    return "not ending with „" + endings.front() + "“";
}

/// What is wrong with a refusal of a record that another station holds, empty if nothing: it says so in Czech with
/// what one of the command's acts did not do, and the server's words come only after it.
std::string fault_of_held(const std::string& text, const CommandTable::Command& command) {
    const std::string said = "Se záznamem právě pracuje jiná stanice; ";
    const auto at = text.find(said);
    // A command may refuse for a reason of its own before it reaches the row.
    static const std::regex held_words(R"(\b(1205|1213) \(\w{5}\)|Lock wait|Deadlock)");
    if (at == std::string::npos) return std::regex_search(text, held_words) ? "the server's words alone" : "";
    const std::string_view rest = std::string_view(text).substr(at + said.size());
    for (const StoredRecord& record : command.records)
        for (const std::string& clause : endings_of(record.act))
            if (rest.starts_with(clause + " Zkuste to prosím za chvíli znovu.")) return "";
    return "no word of what was not done, or of trying again";
}

/// The values of `fields` put over those of `into` that have the same key: at the top and one record down.
void lay_over(json& into, const json& fields) {
    for (auto& [key, value] : into.items()) {
        if (value.is_object()) {
            for (auto& [inner, member] : value.items())
                if (fields.contains(inner)) member = fields[inner];
        } else if (fields.contains(key)) {
            value = fields[key];
        }
    }
}

json* at_path(json& arguments, std::string_view path) {
    json* value = &arguments;
    for (const std::string_view part : split(path, '.')) {
        if (!value->is_object()) return nullptr;
        value = &(*value)[std::string(part)];
    }
    return value;
}

void put(json& arguments, std::string_view path, const json& id) {
    json* value = at_path(arguments, path);
    *value = value->is_array() ? json::array({id}) : id;
}

/// A command's arguments as its screen sends them with no record named, acted on by the fixture's administrator.
json arguments_sent_to(const CommandTable::Command& command) {
    json arguments = json::object();
    for (const auto& parameter : command.parameters)
        arguments[std::string(parameter.key)] = decodable_value(*parameter.type);
    for (auto& [key, value] : arguments.items()) {
        if (key == "actorUsername") value = "talvoran";
        if (value.is_object() && value.contains("actorUsername")) value["actorUsername"] = "talvoran";
    }
    return arguments;
}

bool is_unset(const json& value) {
    return (value.is_number() && value == 0) || (value.is_array() && value.empty());
}

/// Every file below the sandbox with its size and time, so that a file written anywhere shows; the print scheduler's
/// own, which it writes when it likes, are told by what it spooled.
std::map<std::string, std::string> files_below(const fs::path& root, const fs::path& besides) {
    std::map<std::string, std::string> files;
    std::error_code failure;
    for (auto it = fs::recursive_directory_iterator(root, failure); !failure && it != fs::end(it);
         it.increment(failure)) {
        if (it->path() == besides) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(failure)) continue;
        const auto time = it->last_write_time(failure).time_since_epoch().count();
        files[it->path().string()] = fmt::format("{} {}", it->file_size(failure), time);
    }
    return files;
}

class StoredRecords : public CommandTest {
public:
    StoredRecords() {
        // Every outside service points at a peer that counts what reaches it.
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", peers_.own().certificate_pem()).string());
        std::string address = peer.url("/");
        address.pop_back();
        for (const char* service : {"sukl_erecept", "sukl_epoukaz", "sukl_lekar", "isin", "eet"})
            for (const char* mode : {"test", "provoz"})
                set_parameter(db, fmt::format("{}_url_{}", service, mode), address, "TEXT", "");
        set_parameter(db, "npez_endpoint_elp", address, "TEXT", "");
        peer.answer(200, "{}");
        // The practice's key of stored secrets is made once, before any case.
        ensure_secret_key(db);
        db.execute("INSERT IGNORE INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
        // Every print goes to a real scheduler, which keeps what reaches it.
        sandbox.set_variable("CUPS_SERVER", scheduler.address());
        sandbox.set_variable("TALVORAN_PRINT_PROGRAM", built_program(printing::print_program_name).string());
    }

    using CommandTest::another_workstation;
    using CommandTest::call;
    using CommandTest::checksums;
    using CommandTest::database;
    using CommandTest::db;
    using CommandTest::log_in;
    using CommandTest::rows;
    using CommandTest::sandbox;
    using CommandTest::server;
    using CommandTest::workstation;

    int next() { return ++made_; }
    /// The command's "input" with every field, these values over the defaults.
    json full_input(std::string_view command, const json& values) const {
        json input = decodable_value(*table.commands().find(command)->second.parameters.front().type);
        input.update(values);
        return input;
    }

    std::int64_t patient() {
        const int n = next();
        return add_patient("Novák", fmt::format("78{:04}/{:04}", n, n), {{"jmeno", "Jan"}});
    }
    static json first_where(const json& list, std::string_view key, const json& value) {
        for (const json& row : list)
            if (row[key] == value) return row;
        throw std::runtime_error(fmt::format("no {} {} is listed", key, value.dump()));
    }
    /// A batch of March 2026 with one document of one procedure.
    Made batch() {
        const auto patient_id = patient();
        db.insert(
            "ambulantni_vykony",
            {{"pacient_id", patient_id}, {"datum", "2026-03-02"}, {"kod_vykonu", "09543"}, {"pojistovna_kod", "111"}});
        const std::int64_t id = call("create_billing_batch", batch_request())["id"];
        const json documents = call("get_billing_batch_detail", {{"batchId", id}})["documents"];
        json ids = json::array();
        for (const json& document : documents) ids.push_back(document["id"]);
        return {id,
                {{"batchId", id},
                 {"sourceBatchId", id},
                 {"documentIds", ids},
                 {"filename", "KDAVKA.111"},
                 {"content", "dávka\r\n"}}};
    }

private:
    Authority peers_{"Zkušební autorita"};
    Issued peer_certificate_ = peers_.server();

public:
    const CommandTable table = build_command_table();
    WebPeer peer{WebPeer::Tls{peer_certificate_.certificate_pem(), peer_certificate_.key_pem(), std::nullopt}};
    PrintScheduler scheduler;
    /// A station whose server gives up a lock wait after a second.
    std::unique_ptr<Workstation> held_station;

private:
    int made_ = 0;
};

json with(json row, const json& more) {
    row.update(more);
    return row;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"patient",
         [](StoredRecords& t) {
             const auto id = t.patient();
             return Made{id,
                         {{"id", id},
                          {"patientId", id},
                          {"lastName", "Novák"},
                          {"firstName", "Jan"},
                          {"sex", "M"},
                          {"insuranceCode", "111"},
                          {"serviceAction", "zapis"},
                          {"diagnoses", {{{"codeMkn10", "I10"}, {"name", "Hypertenze"}}}},
                          {"kriz", 1},
                          {"line", 1},
                          {"toothColumn", "za8"},
                          {"mark", "X"},
                          {"items", {{{"codeSukl", "12345"}, {"name", "Paralen 500"}, {"quantity", "1"}}}}}};
         },
         "DELETE FROM pacienti WHERE id = ?"},
        {"user",
         [](StoredRecords& t) {
             const std::string name = fmt::format("lekar{}", t.next());
             const auto id = t.db.insert(
                 "uzivatele",
                 {{"username", name}, {"password_hash", "x"}, {"cele_jmeno", "MUDr. Jan Kos"}, {"pracoviste_id", 1}});
             return Made{id, {{"userId", id}, {"username", name}, {"fullName", "MUDr. Jan Kos"}, {"role", "lekar"}}};
         },
         "DELETE FROM uzivatele WHERE id = ?"},
        {"parameter",
         [](StoredRecords& t) {
             const std::string key = fmt::format("zkusebni_{}", t.next());
             set_parameter(t.db, key, "a", "VARCHAR", "");
             return Made{key, {{"key", key}, {"value", "a"}}};
         },
         "DELETE FROM parametry WHERE klic = ?",
         "UPDATE parametry SET hodnota = 'b' WHERE klic = ?",
         "update_system_parameter",
         {{"value", "c"}}},
        {"workplace",
         [](StoredRecords& t) {
             // A copy of the practice's first, under an id of its own.
             const std::int64_t id = 100 + t.next();
             t.db.execute("CREATE TEMPORARY TABLE nove_pracoviste AS SELECT * FROM pracoviste WHERE id = 1");
             t.db.execute("UPDATE nove_pracoviste SET id = ?, nazev = ?", id, fmt::format("Ordinace {}", id));
             t.db.execute("INSERT INTO pracoviste SELECT * FROM nove_pracoviste");
             t.db.execute("DROP TEMPORARY TABLE nove_pracoviste");
             const json read = t.first_where(t.call("get_clinic_facilities"), "id", id);
             return Made{id, with(read, {{"workplaceId", id}, {"facilityId", id}, {"code", "09543"}})};
         },
         "DELETE FROM pracoviste WHERE id = ?",
         "UPDATE pracoviste SET nazev = 'Jiná ordinace' WHERE id = ?",
         "save_clinic_facility",
         {{"name", "Třetí ordinace"}}},
        {"workplace_procedure",
         [](StoredRecords& t) {
             t.db.execute("INSERT IGNORE INTO pracoviste_vykony (pracoviste_id, kod_vykonu) VALUES (1, '09543')");
             return Made{"09543", {{"workplaceId", 1}, {"code", "09543"}}};
         },
         "DELETE FROM pracoviste_vykony WHERE kod_vykonu = ?"},
        {"device",
         [](StoredRecords& t) {
             const auto id =
                 t.db.insert("pristroje", {{"nazev", fmt::format("EKG {}", t.next())}, {"cesta", "/opt/ekg"}});
             return Made{id, with(t.first_where(t.call("get_medical_devices"), "id", id), {{"deviceId", id}})};
         },
         "DELETE FROM pristroje WHERE id = ?",
         "UPDATE pristroje SET nazev = 'Jiný' WHERE id = ?",
         "save_medical_device",
         {{"name", "Třetí"}}},
        {"day_care_procedure",
         [](StoredRecords& t) {
             const json saved = t.call(
                 "save_day_care_procedure",
                 {{"input",
                   {{"insuranceCode", "111"}, {"procedureCode", fmt::format("{:05}", t.next())}, {"priceKc", "100"}}}});
             return Made{saved["id"], saved};
         },
         "DELETE FROM jednodenni_pece WHERE id = ?",
         "UPDATE jednodenni_pece SET cena_kc = cena_kc + 1 WHERE id = ?",
         "save_day_care_procedure",
         {{"priceKc", "250"}}},
        {"referring_doctor",
         [](StoredRecords& t) {
             const auto id = t.db.insert("osetrujici_lekari",
                                         {{"oznaceni", fmt::format("K{}", t.next())}, {"jmeno", "MUDr. Jan Kos"}});
             return Made{id, t.first_where(t.call("get_referring_doctors"), "id", id)};
         },
         "DELETE FROM osetrujici_lekari WHERE id = ?",
         "UPDATE osetrujici_lekari SET jmeno = 'Jiný' WHERE id = ?",
         "save_referring_doctor",
         {{"name", "Třetí"}}},
        {"prepared_text",
         [](StoredRecords& t) {
             const std::string name = fmt::format("Text {}", t.next());
             t.call("save_prepared_text",
                    {{"item", {{"id", 0}, {"name", name}, {"content", "Obsah"}, {"scope", ""}, {"sortOrder", 1}}}});
             const json read = t.first_where(t.call("get_prepared_texts"), "name", name);
             return Made{read["id"], read};
         },
         "DELETE FROM texty WHERE id = ?",
         "UPDATE texty SET nazev = 'Jiný' WHERE id = ?",
         "save_prepared_text",
         {{"name", "Třetí"}}},
        {"clinic_diagnosis",
         [](StoredRecords& t) {
             const std::string code = fmt::format("Z{:02}", t.next() % 100);
             const json input = {{"facilityId", 1}, {"code", code}, {"customName", "Vlastní"}, {"note", ""}};
             t.call("save_clinic_diagnosis", {{"input", input}});
             return Made{code, input};
         },
         "DELETE FROM pracoviste_diagnozy WHERE kod_dg = ?",
         "UPDATE pracoviste_diagnozy SET vlastni_nazev = 'Jiná' WHERE kod_dg = ?",
         "save_clinic_diagnosis",
         {{"customName", "Třetí"}}},
        {"dental_mark",
         [](StoredRecords& t) {
             const std::string key = fmt::format("Z{}", t.next());
             t.call("save_stom_znacka",
                    {{"item", {{"key", key}, {"mark", "X"}, {"name", "Značka"}, {"icon", ""}, {"sortOrder", 1}}}});
             return Made{key, t.first_where(t.call("get_stom_znacky"), "key", key)};
         },
         "DELETE FROM stom_znacky WHERE klic = ?",
         "UPDATE stom_znacky SET nazev = 'Jiná' WHERE klic = ?",
         "save_stom_znacka",
         {{"name", "Třetí"}}},
        {"blood_group",
         [](StoredRecords& t) {
             const std::string code = fmt::format("X{}", t.next());
             t.call("save_blood_group", {{"item", {{"code", code}, {"name", "Skupina"}, {"sortOrder", 1}}}});
             return Made{code, t.first_where(t.call("get_blood_groups"), "code", code)};
         },
         "DELETE FROM cis_krevni_skupiny WHERE kod = ?",
         "UPDATE cis_krevni_skupiny SET nazev = 'Jiná' WHERE kod = ?",
         "save_blood_group",
         {{"name", "Třetí"}}},
        {"insurer",
         [](StoredRecords& t) {
             const std::string code = fmt::format("9{:02}", t.next() % 100);
             t.call("save_insurance_company", {{"item",
                                                {{"code", code},
                                                 {"name", "Pojišťovna"},
                                                 {"contractIcz", ""},
                                                 {"pointValue", "1"},
                                                 {"addressName", ""},
                                                 {"addressStreet", ""},
                                                 {"addressZip", ""},
                                                 {"addressCity", ""},
                                                 {"web", ""}}}});
             return Made{code, t.first_where(t.call("get_insurance_companies"), "code", code)};
         },
         "DELETE FROM pojistovny WHERE kod = ?",
         "UPDATE pojistovny SET nazev = 'Jiná' WHERE kod = ?",
         "save_insurance_company",
         {{"name", "Třetí"}}},
        {"registration",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const json input = {{"patientId", patient},
                                 {"workplaceId", 1},
                                 {"registrationDate", "2026-01-05"},
                                 {"terminationDate", ""},
                                 {"dpob", ""},
                                 {"drok", ""},
                                 {"dcid", ""}};
             const json saved = t.call("save_patient_registration", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM registrace_kapitace WHERE id = ?"},
        {"pregnancy",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const json saved =
                 t.call("save_patient_gravidita", {{"input", {{"patientId", patient}, {"zahajeni", "2026-01-05"}}}});
             return Made{saved["id"], {{"id", saved["id"]}, {"patientId", patient}, {"zahajeni", "2026-01-05"}}};
         },
         "DELETE FROM seznam_gravidit WHERE id = ?"},
        {"contact",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()},
                                 {"lastName", "Nováková"},
                                 {"firstName", "Eva"},
                                 {"relationship", "manželka"},
                                 {"street", ""},
                                 {"city", ""},
                                 {"zip", ""},
                                 {"phone", ""},
                                 {"email", ""},
                                 {"status", ""}};
             const json saved = t.call("save_patient_contact", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM pacient_kontakty WHERE id = ?",
         "UPDATE pacient_kontakty SET prijmeni = 'Jiná' WHERE id = ?",
         "save_patient_contact",
         {{"lastName", "Třetí"}}},
        {"document",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()}, {"docType", "TXT"}, {"name", "Zpráva"},
                                 {"description", ""},        {"date", ""},       {"fileName", "zprava.txt"}};
             const json saved = t.call("save_patient_document", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM dokumenty WHERE id = ?",
         "UPDATE dokumenty SET nazev = 'Jiný' WHERE id = ?",
         "save_patient_document",
         {{"name", "Třetí"}}},
        {"visit",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()},
                                 {"date", "2026-05-04"},
                                 {"time", "08:00"},
                                 {"procedures", {{{"code", "09543"}, {"count", 1}}}},
                                 {"zulpItems", {{{"groupCode", "3"}, {"code", "0012345"}, {"quantity", "1"}}}}};
             const json saved = t.call("create_patient_visit", {{"input", input}});
             // The lines as the card reads them, with their ids.
             const json card = t.call("get_patient_clinical_card", {{"patientId", input["patientId"]}});
             json fields = with(input, {{"id", saved["id"]}, {"visitId", saved["id"]}});
             for (const char* list : {"procedures", "zulpItems"}) {
                 fields[list] = json::array();
                 for (const json& line : card[list])
                     if (line["visitId"] == saved["id"]) fields[list].push_back(line);
             }
             return Made{saved["id"], fields};
         },
         "DELETE FROM navstevy WHERE id = ?"},
        {"procedure",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const auto id = t.db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                                               {"datum", "2026-05-04"},
                                                               {"kod_vykonu", "09543"},
                                                               {"pojistovna_kod", "111"}});
             return Made{id,
                         {{"id", id},
                          {"patientId", patient},
                          {"date", "2026-05-04"},
                          {"code", "09543"},
                          {"count", 1},
                          {"itemType", "VYKON"}}};
         },
         "DELETE FROM ambulantni_vykony WHERE id = ?"},
        {"material",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const auto id = t.db.insert("ambulantni_zulp_zum", {{"pacient_id", patient},
                                                                 {"datum", "2026-05-04"},
                                                                 {"skupina", "3"},
                                                                 {"kod_polozky", "0012345"},
                                                                 {"cena_uhrada", 12.5}});
             return Made{id,
                         {{"id", id},
                          {"patientId", patient},
                          {"date", "2026-05-04"},
                          {"groupCode", "3"},
                          {"code", "0012345"},
                          {"quantity", "1"}}};
         },
         "DELETE FROM ambulantni_zulp_zum WHERE id = ?"},
        {"diagnosis",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()},
                                 {"codeMkn10", "I10"},
                                 {"name", "Hypertenze"},
                                 {"diagType", ""},
                                 {"note", ""}};
             const json saved = t.call("add_patient_diagnosis", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM pacient_diagnozy WHERE id = ?"},
        {"bundle",
         [](StoredRecords& t) {
             const json saved =
                 t.call("save_procedure_bundle", {{"input", {{"name", fmt::format("Soubor {}", t.next())}}}});
             t.db.insert("soubory_vykonu_polozky", {{"soubor_id", saved["id"].get<std::int64_t>()},
                                                    {"typ", "V"},
                                                    {"kod", "09543"},
                                                    {"mnozstvi", 1},
                                                    {"poradi", 1}});
             return Made{saved["id"],
                         {{"id", saved["id"]},
                          {"bundleId", saved["id"]},
                          {"name", saved["name"]},
                          {"defaultDiagnosis", saved["defaultDiagnosis"]},
                          {"sortOrder", saved["sortOrder"]}}};
         },
         "DELETE FROM soubory_vykonu WHERE id = ?",
         "UPDATE soubory_vykonu SET nazev = 'Jiný' WHERE id = ?",
         "save_procedure_bundle",
         {{"name", "Třetí"}}},
        {"bundle_item",
         [](StoredRecords& t) {
             const json bundle =
                 t.call("save_procedure_bundle", {{"input", {{"name", fmt::format("Soubor {}", t.next())}}}});
             const auto id = t.db.insert("soubory_vykonu_polozky", {{"soubor_id", bundle["id"].get<std::int64_t>()},
                                                                    {"typ", "V"},
                                                                    {"kod", "09543"},
                                                                    {"mnozstvi", 1},
                                                                    {"poradi", 1}});
             const json listed = t.first_where(t.call("get_procedure_bundles"), "id", bundle["id"]);
             return Made{id, t.first_where(listed["items"], "id", id)};
         },
         "DELETE FROM soubory_vykonu_polozky WHERE id = ?",
         "UPDATE soubory_vykonu_polozky SET kod = '09511' WHERE id = ?",
         "save_procedure_bundle_item",
         {{"code", "01021"}}},
        {"prescription",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const auto id = t.db.insert("recepty", {{"pacient_id", patient}, {"datum_vystaveni", "2026-01-10"}});
             t.db.insert("recept_polozky", {{"recept_id", id},
                                            {"pacient_id", patient},
                                            {"kod_sukl", "12345"},
                                            {"nazev", "Paralen 500"},
                                            {"mnozstvi", "1"}});
             return Made{id,
                         {{"id", id},
                          {"patientId", patient},
                          {"reason", "chyba"},
                          {"items", {{{"codeSukl", "12345"}, {"name", "Paralen 500"}, {"quantity", "1"}}}}}};
         },
         "DELETE FROM recepty WHERE id = ?"},
        {"compounding_template",
         [](StoredRecords& t) {
             const std::string name = fmt::format("Mast {}", t.next());
             t.call("save_magistraliter_template", {{"item",
                                                     {{"id", 0},
                                                      {"name", name},
                                                      {"formula", "Rp."},
                                                      {"dosageDs", "2x denně"},
                                                      {"quantity", "2"},
                                                      {"reimbursementType", "Základní"},
                                                      {"notes", ""}}}});
             const json read = t.first_where(t.call("get_magistraliter_templates"), "name", name);
             return Made{read["id"], read};
         },
         "DELETE FROM magistraliter_sablony WHERE id = ?",
         "UPDATE magistraliter_sablony SET davkovani_ds = '1x denně' WHERE id = ?",
         "save_magistraliter_template",
         {{"dosageDs", "3x denně"}}},
        {"sick_leave",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const json saved = t.call("save_patient_sick_leave", {{"input", {{"patientId", patient}}}});
             return Made{
                 saved["id"],
                 with(saved, {{"patientId", patient}, {"sickLeaveId", saved["id"]}, {"serviceAction", "zapis"}})};
         },
         "DELETE FROM neschopenky WHERE id = ?"},
        {"vaccination",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()}, {"date", "2026-01-05"}, {"vaccineName", "Chřipka"}};
             const json saved = t.call("save_patient_vaccination", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM ockovani_isin WHERE id = ?"},
        {"medical_report",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const json saved =
                 t.call("save_patient_npez_document", {{"input", {{"patientId", patient}, {"sendToNpezNow", "no"}}}});
             return Made{saved["id"], with(saved, {{"patientId", patient}, {"serviceAction", "odeslat"}})};
         },
         "DELETE FROM npez_posudky_zadanky WHERE id = ?"},
        {"lab_result",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()},
                                 {"category", "HEMATOLOGIE"},
                                 {"date", "2024-03-05"},
                                 {"time", "08:30"},
                                 {"resultText", "Hb 140"}};
             const json saved = t.call("save_patient_lab_result", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM laborator_vysledky WHERE id = ?",
         "UPDATE laborator_vysledky SET vysledek_text = 'Hb 150' WHERE id = ?",
         "save_patient_lab_result",
         {{"resultText", "Hb 141"}}},
        {"batch", [](StoredRecords& t) { return t.batch(); }, "DELETE FROM davky WHERE id = ?"},
        {"batch_document",
         [](StoredRecords& t) {
             const Made batch = t.batch();
             const json document = batch.fields["documentIds"].at(0);
             // A line may store no specialty or insured number of its own, the header's standing for them; the
             // lines are sent as the detail shows them.
             t.db.execute("UPDATE davka_vykony SET odbornost = NULL, cislo_pojistence = NULL WHERE doklad_id = ?",
                          document.get<std::int64_t>());
             t.db.insert("davka_polozky_l", {{"doklad_id", document.get<std::int64_t>()},
                                             {"davka_id", batch.id.get<std::int64_t>()},
                                             {"datum_podani", "2026-03-02"},
                                             {"kod_polozky", "0012345"},
                                             {"uhrada_kc", 12.5}});
             const json detail = t.call("get_billing_batch_detail", {{"batchId", batch.id}});
             const auto lines_of = [&](const char* list, std::initializer_list<const char*> keys) {
                 json lines = json::array();
                 for (const json& line : detail["documents"].at(0)[list]) {
                     json sent = json::object();
                     for (const char* key : keys) sent[key] = line[key];
                     lines.push_back(sent);
                 }
                 return lines;
             };
             return Made{
                 document,
                 with(batch.fields,
                      {{"documentId", document},
                       {"insuredNumber", "7801211234"},
                       {"primaryDiagnosis", "I10"},
                       {"specialtyCode", "001"},
                       {"procedures", lines_of("procedures", {"id", "date", "code", "count", "specialty", "points",
                                                              "diagnosis", "insuredNumber", "quadrant", "tooth"})},
                       {"zulpItems",
                        lines_of("zulpItems", {"id", "date", "groupCode", "itemCode", "quantity", "reimbursementKc",
                                               "increasedReimbursement", "diagnosis", "quadrant", "tooth"})}})};
         },
         "DELETE FROM davka_doklady WHERE id = ?"},
        {"invoice",
         [](StoredRecords& t) {
             const json input = {{"invoiceNumber", 2026000 + t.next()},
                                 {"invoiceType", "Faktura ZP"},
                                 {"insuranceCode", "111"},
                                 {"issueDate", "2026-04-01"},
                                 {"dueDate", "2026-04-15"},
                                 {"periodFrom", "2026-03-01"},
                                 {"periodTo", "2026-03-31"},
                                 {"attachedBatchIds", json::array()}};
             const json saved =
                 t.call("save_billing_invoice", {{"input", t.full_input("save_billing_invoice", input)}});
             return Made{saved["id"], with(input, {{"id", saved["id"]},
                                                   {"invoiceId", saved["id"]},
                                                   {"filename", "FDAVKA.111"},
                                                   {"content", "faktura\r\n"}})};
         },
         "DELETE FROM faktury WHERE id = ?"},
        {"trip",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()}, {"workplaceId", 1},   {"insuranceCode", "111"},
                                 {"date", "3.1.2024"},       {"time", "8:05"},     {"km", 12},
                                 {"worker", "Jana Malá"},    {"fromCity", "Brno"}, {"toCity", "Brno"},
                                 {"billToInsurance", true}};
             const json saved =
                 t.call("save_home_visit_trip", {{"input", t.full_input("save_home_visit_trip", input)}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM cesty WHERE id = ?",
         "UPDATE cesty SET km = 99 WHERE id = ?",
         "save_home_visit_trip",
         {{"km", 14}}},
        {"receipt",
         [](StoredRecords& t) {
             const auto patient = t.patient();
             const json overview =
                 t.call("save_patient_cash_receipt",
                        {{"input",
                          {{"patientId", patient},
                           {"issueDate", "2026-01-05"},
                           {"issueTime", "10:20"},
                           {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}}}});
             const json read = overview["receipts"].at(0);
             return Made{read["id"],
                         with(read, {{"patientId", patient},
                                     {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300}}}}})};
         },
         "DELETE FROM pokladni_doklady WHERE id = ?"},
        {"fee",
         [](StoredRecords& t) {
             const std::string purpose = fmt::format("Výpis {}", t.next());
             const json read =
                 t.first_where(t.call("save_cash_fee_template",
                                      {{"input", {{"purpose", purpose}, {"amount", 300}, {"sortOrder", 1}}}}),
                               "purpose", purpose);
             return Made{read["id"], read};
         },
         "DELETE FROM pokladni_cenik WHERE id = ?",
         "UPDATE pokladni_cenik SET castka = 999 WHERE id = ?",
         "save_cash_fee_template",
         {{"amount", 450}}},
        {"calendar_event",
         [](StoredRecords& t) {
             const json input = {{"patientId", t.patient()},
                                 {"dateStart", "2026-03-05"},
                                 {"timeStart", "08:30"},
                                 {"summary", "Kontrola"}};
             const json saved = t.call("save_calendar_event", {{"input", input}});
             return Made{saved["id"], with(input, {{"id", saved["id"]}})};
         },
         "DELETE FROM kalendar_udalosti WHERE id = ?",
         "UPDATE kalendar_udalosti SET predmet = 'Převaz' WHERE id = ?",
         "save_calendar_event",
         {{"summary", "Očkování"}}},
    };
    return all;
}

const Kind* kind_named(std::string_view name) {
    for (const Kind& kind : kinds())
        if (kind.name == name) return &kind;
    return nullptr;
}

std::string_view act_name(RecordAct act) {
    switch (act) {
        case RecordAct::save:
            return "save";
        case RecordAct::remove:
            return "delete";
        case RecordAct::write_file:
            return "file";
        case RecordAct::print:
            return "print";
        case RecordAct::send:
            return "send";
        case RecordAct::check:
            return "check";
        case RecordAct::make_from:
            return "make from";
    }
    return "";
}

/// The record that a command saves beside the one it is made from, whose values make its input valid.
const StoredRecord* saved_beside(const CommandTable::Command& command, const StoredRecord& record) {
    for (const StoredRecord& each : command.records)
        if (&each != &record && each.act == RecordAct::save) return &each;
    return nullptr;
}

std::string_view argument_of(std::string_view path) {
    return path.substr(0, path.find('.'));
}

/// The read that a command's screen sends beside its record.
const ValueType& read_type_of(const CommandTable::Command& command) {
    for (const auto& parameter : command.parameters)
        if (parameter.key == "read")
            return parameter.type->kind == ValueType::optional ? parameter.type->element() : *parameter.type;
    return *command.parameters.front().type;
}

/// The command's arguments as its screen sends them on `made`, a record of the kind that `record` names: the records
/// beside it made anew, and what the screen read of it where the command carries that.
json arguments_acting_on(StoredRecords& test, const CommandTable::Command& command, const StoredRecord& record,
                         const Made& made) {
    json arguments = arguments_sent_to(command);
    // A record made from another takes the values of a valid one of its own kind, else the other's.
    if (const StoredRecord* saved = saved_beside(command, record); saved && record.act == RecordAct::make_from) {
        lay_over(arguments, kind_named(saved->kind)->make(test).fields);
        json fresh = arguments_sent_to(command);
        if (json* id = at_path(arguments, saved->id); id && at_path(fresh, saved->id)->is_null()) *id = nullptr;
    } else if (record.act != RecordAct::print) {
        // A print names its record by id alone: the job's texts are what the page drew.
        lay_over(arguments, made.fields);
    }
    for (const StoredRecord& other : command.records) {
        if (&other == &record || other.act == RecordAct::save) continue;
        json* value = at_path(arguments, other.id);
        if (value != nullptr && is_unset(*value)) put(arguments, other.id, kind_named(other.kind)->make(test).id);
    }
    put(arguments, record.id, made.id);
    if (arguments.contains("read") && record.act == RecordAct::save && arguments[argument_of(record.id)].is_object())
        arguments["read"] = arguments[argument_of(record.id)];
    if (arguments.contains("read") && record.act == RecordAct::remove) {
        json read = decodable_value(read_type_of(command));
        if (read.is_object()) {
            lay_over(read, made.fields);
            arguments["read"] = read;
        }
    }
    return arguments;
}

/// What another station did to the record: deleted it, changed it since it was read, or holds its row just now.
enum class Elsewhere { deleted, changed, held };

class Walk {
public:
    Walk(StoredRecords& test, std::string_view name, const CommandTable::Command& command)
        : test_(test), name_(name), command_(command) {}

    /// Whether the last case was refused as held elsewhere.
    bool told_held = false;

    /// What went wrong with the command on a record that another station deleted, changed since it was read, or
    /// holds; empty if nothing.
    std::string fault_with(const StoredRecord& record, Elsewhere elsewhere) {
        try {
            return try_with(record, elsewhere);
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    std::string try_with(const StoredRecord& record, Elsewhere elsewhere) {
        const bool changed = elsewhere == Elsewhere::changed;
        told_held = false;
        const Kind* kind = kind_named(record.kind);
        if (kind == nullptr) return fmt::format("no record of the kind {} is made here", record.kind);
        const Made made = kind->make(test_);
        json arguments = arguments_acting_on(test_, command_, record, made);
        if (changed) {
            const Reply unchanged = test_.workstation.run(name_, arguments);
            if (!unchanged.ok) return "the record as read is not taken: " + unchanged.text;
            arguments[argument_of(record.id)].update(kind->typed);
        }
        const bool held = elsewhere == Elsewhere::held;
        // The other station's delete, change, or a read of the row that holds it to the end of its transaction.
        std::string statement(changed ? kind->change : kind->gone);
        if (held) statement = "SELECT 1" + statement.substr(std::string_view("DELETE").size()) + " FOR UPDATE";
        const Db other = test_.server.connect(test_.database);
        if (held) other.execute("START TRANSACTION");
        if (made.id.is_string()) {
            other.execute(statement, made.id.get<std::string>());
        } else {
            other.execute(statement, made.id.get<std::int64_t>());
        }

        const auto tables = test_.checksums();
        const auto files = files_below(test_.sandbox.home().parent_path(), test_.scheduler.folder());
        const std::size_t spooled = test_.scheduler.spooled(0).size();
        const Reply reply = (held ? *test_.held_station : test_.workstation).run(name_, arguments);
        if (held) other.execute("ROLLBACK");
        std::vector<std::string> faults;
        if (held) {
            // A command that needs no lock of the row goes ahead.
            if (reply.ok) return "";
            told_held = reply.text.find("Se záznamem právě pracuje jiná stanice") != std::string::npos;
            if (auto fault = fault_of_held(reply.text, command_); !fault.empty())
                faults.push_back(fmt::format("refused with {} ({})", fault, truncate_chars(reply.text, 240)));
            // The page tells a held record by the refusal's kind, not by its words.
            if (told_held && reply.refusal.kind != RefusalKind::held_elsewhere)
                faults.push_back("told held without the kind of a held record");
        } else if (reply.ok) {
            faults.push_back(fmt::format("answered as done ({})", truncate_chars(reply.text, 120)));
        } else if (auto fault = fault_of_refusal(reply.text, endings_of(record.act), changed); !fault.empty()) {
            faults.push_back(fmt::format("refused with {} ({})", fault, truncate_chars(reply.text, 200)));
        } else if (const RefusalKind told = changed ? RefusalKind::changed_elsewhere : RefusalKind::deleted_elsewhere;
                   reply.refusal.kind != told) {
            // The page reloads its lists and leaves a record gone by the refusal's kind, never by its words.
            faults.push_back(fmt::format("refused without the kind of a record {} ({})", changed ? "changed" : "gone",
                                         truncate_chars(reply.text, 200)));
        } else if (changed && (reply.refusal.fields.empty() ||
                               std::ranges::any_of(reply.refusal.fields, [](const RefusedField& field) {
                                   return field.key.empty() || field.as_read.empty();
                               }))) {
            // The page marks each field by its key, and sends what is stored now as read to overwrite it.
            faults.push_back(
                fmt::format("a field changed here and elsewhere named without its key or what it stores "
                            "as read ({})",
                            truncate_chars(reply.text, 200)));
        }
        const auto after = test_.checksums();
        std::vector<std::string> changed_tables;
        for (const auto& [table, sum] : after)
            if (!tables.contains(table) || tables.at(table) != sum) changed_tables.push_back(table);
        for (const auto& [table, sum] : tables)
            if (!after.contains(table)) changed_tables.push_back(table);
        if (!changed_tables.empty()) faults.push_back("changed " + join(changed_tables, ", "));
        if (files_below(test_.sandbox.home().parent_path(), test_.scheduler.folder()) != files)
            faults.push_back("wrote a file");
        if (!test_.peer.requests().empty() || test_.peer.handshakes_refused() != 0)
            faults.push_back("reached an outside service");
        if (test_.scheduler.spooled(0).size() != spooled) faults.push_back("reached the print scheduler");
        return join(faults, "; ");
    }

    StoredRecords& test_;
    std::string_view name_;
    const CommandTable::Command& command_;
};

// Every command of the table says whether it acts on a stored record; each that does, called on its record deleted at
// another station meanwhile (and, where its screen sends what it read, changed there), refuses with the sentence of
// what it would have done, and changes no table, writes no file and asks no outside service.
TEST_F(StoredRecords, EveryCommandOnAStoredRecordGoneOrChangedElsewhereRefusesAndDoesNothing) {
    std::vector<std::string> failures;
    int acting = 0;
    int cases = 0;
    for (const auto& [name, command] : table.commands()) {
        if (command.records.empty()) {
            if (!command.acts_on_no_stored_record)
                failures.push_back(name + ": says neither what stored record it acts on nor that it acts on none");
            continue;
        }
        ++acting;
        Walk walk(*this, name, command);
        for (const StoredRecord& record : command.records) {
            ++cases;
            const std::string label =
                fmt::format("{} ({} of {} {})", name, act_name(record.act), record.kind, record.id);
            if (auto fault = walk.fault_with(record, Elsewhere::deleted); !fault.empty())
                failures.push_back(fmt::format("{}, deleted elsewhere: {}", label, fault));
            const Kind* kind = kind_named(record.kind);
            if (record.act == RecordAct::save && kind != nullptr && kind->save == name && !kind->typed.is_null()) {
                ++cases;
                if (auto fault = walk.fault_with(record, Elsewhere::changed); !fault.empty())
                    failures.push_back(fmt::format("{}, changed elsewhere: {}", label, fault));
            }
        }
    }
    std::cout << fmt::format("{} of {} commands act on a stored record; {} cases, {} failed\n", acting,
                             table.commands().size(), cases, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

// Every command on a stored record that another station holds just now (a row read for update and its transaction
// left open past the server's lock wait) either goes ahead without it or says in Czech that another station works
// with the record, what it did not do and to try again, and changes no table, writes no file and asks no outside
// service.
TEST_F(StoredRecords, EveryCommandOnAStoredRecordHeldElsewhereSaysSoAndDoesNothing) {
    const Db root = server.connect();
    const auto wait = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
    // The server gives up a lock wait at once: what the command does then is what it does after any wait.
    root.execute("SET GLOBAL innodb_lock_wait_timeout = 0");
    held_station = another_workstation();
    std::vector<std::string> failures;
    int cases = 0;
    int told = 0;
    for (const auto& [name, command] : table.commands()) {
        Walk walk(*this, name, command);
        for (const StoredRecord& record : command.records) {
            ++cases;
            if (auto fault = walk.fault_with(record, Elsewhere::held); !fault.empty())
                failures.push_back(
                    fmt::format("{} ({} of {} {}): {}", name, act_name(record.act), record.kind, record.id, fault));
            told += walk.told_held ? 1 : 0;
        }
    }
    root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait));
    std::cout << fmt::format("{} cases of a record held elsewhere, {} refused as held, {} failed\n", cases, told,
                             failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

// A record given as another patient's. Every command that takes a patient's id beside a record of a patient's is
// called with the record of one patient under another's id: it refuses by name, and nothing changes.

/// Where a command's arguments hold a patient's id: at the top or one record down; empty where they hold none.
std::string patient_argument_in(const json& arguments) {
    if (arguments.contains("patientId")) return "patientId";
    for (const auto& [key, value] : arguments.items())
        if (value.is_object() && value.contains("patientId")) return key + ".patientId";
    return "";
}

class AnotherPatientsWalk {
public:
    AnotherPatientsWalk(StoredRecords& test, std::string_view name, const CommandTable::Command& command)
        : test_(test), name_(name), command_(command) {}

    /// The arguments as the command's screen sends them, with no record named.
    json defaults() const { return arguments_sent_to(command_); }

    /// Whether the command takes a patient's id beside a record of a patient's: the record is made to know it.
    bool takes_patients(const StoredRecord& record) {
        if (record.kind == "patient" || patient_argument_in(defaults()).empty()) return false;
        const Kind* kind = kind_named(record.kind);
        if (kind == nullptr) return false;
        made_ = kind->make(test_);
        return made_.fields.contains("patientId");
    }

    /// What went wrong with the command given the record last made under another patient's id; empty if nothing.
    std::string fault_with(const StoredRecord& record) {
        try {
            return try_with(record);
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    std::string try_with(const StoredRecord& record) {
        json arguments = defaults();
        // A record made from the other patient's takes the values of a valid one of its own kind, and is new.
        const StoredRecord* saved = saved_beside(command_, record);
        if (saved != nullptr && record.act == RecordAct::make_from) {
            json fresh = arguments;
            lay_over(arguments, kind_named(saved->kind)->make(test_).fields);
            if (json* id = at_path(arguments, saved->id)) *id = *at_path(fresh, saved->id);
        } else {
            lay_over(arguments, made_.fields);
        }
        for (const StoredRecord& other : command_.records) {
            if (&other == &record || other.act == RecordAct::save || other.kind == "patient") continue;
            json* value = at_path(arguments, other.id);
            if (value == nullptr || !is_unset(*value)) continue;
            // Only a record that is no patient's is named beside, so that the refusal is of this one.
            const Made beside = kind_named(other.kind)->make(test_);
            if (!beside.fields.contains("patientId")) put(arguments, other.id, beside.id);
        }
        put(arguments, record.id, made_.id);
        const std::int64_t patient = test_.patient();
        put(arguments, command_.patient, patient);
        // Where the screen sends what it read, it read the record as it is stored.
        if (arguments.contains("read") && record.act == RecordAct::save &&
            arguments[argument_of(record.id)].is_object())
            arguments["read"] = arguments[argument_of(record.id)];

        const auto tables = test_.checksums();
        const auto files = files_below(test_.sandbox.home().parent_path(), test_.scheduler.folder());
        const std::size_t spooled = test_.scheduler.spooled(0).size();
        const Reply reply = test_.workstation.run(name_, arguments);
        std::vector<std::string> faults;
        // The command's own description may name the database; the server's words may not stand in it.
        static const std::regex server_words(
            R"(\b\d{4} \(\w{5}\)|\b(Cannot|constraint|foreign|error|failed|Duplicate|Unknown|SQL)\b)");
        if (reply.ok) {
            faults.push_back(fmt::format("answered as done ({})", truncate_chars(reply.text, 120)));
        } else if (std::regex_search(reply.text, server_words) ||
                   (!reply.text.ends_with(another_patients_row) && !reply.text.ends_with(another_patients_row_kept) &&
                    !reply.text.ends_with(another_patients_row_unprinted))) {
            faults.push_back(fmt::format("refused otherwise ({})", truncate_chars(reply.text, 200)));
        }
        const auto after = test_.checksums();
        std::vector<std::string> changed_tables;
        for (const auto& [table, sum] : after)
            if (!tables.contains(table) || tables.at(table) != sum) changed_tables.push_back(table);
        if (!changed_tables.empty()) faults.push_back("changed " + join(changed_tables, ", "));
        if (files_below(test_.sandbox.home().parent_path(), test_.scheduler.folder()) != files)
            faults.push_back("wrote a file");
        if (!test_.peer.requests().empty() || test_.peer.handshakes_refused() != 0)
            faults.push_back("reached an outside service");
        if (test_.scheduler.spooled(0).size() != spooled) faults.push_back("reached the print scheduler");
        return join(faults, "; ");
    }

    StoredRecords& test_;
    std::string_view name_;
    const CommandTable::Command& command_;
    Made made_;
};

// Every command that takes a patient's id beside a record of a patient's says which argument holds the patient, or
// that the record's form picks its patient; given the record of another patient, it refuses by name, and changes no
// table, writes no file and asks no outside service.
TEST_F(StoredRecords, EveryCommandGivenAnotherPatientsRecordRefusesAndDoesNothing) {
    std::vector<std::string> failures;
    int cases = 0;
    for (const auto& [name, command] : table.commands()) {
        for (const StoredRecord& record : command.records) {
            AnotherPatientsWalk walk(*this, name, command);
            if (command.picks_patient || !walk.takes_patients(record)) continue;
            ++cases;
            const std::string label =
                fmt::format("{} ({} of {} {})", name, act_name(record.act), record.kind, record.id);
            if (command.patient.empty()) {
                failures.push_back(fmt::format("{}: takes a patient's id but says not which argument holds it", label));
            } else if (auto fault = walk.fault_with(record); !fault.empty()) {
                failures.push_back(fmt::format("{}, another patient's: {}", label, fault));
            }
        }
    }
    std::cout << fmt::format("{} cases of another patient's record, {} failed\n", cases, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

// Two stations that changed different fields of one record: the walk of the saves that carry what their screen read.

/// Values that a person might type over `value`, of the same kind and form; none where none is guessed.
std::vector<json> other_values_than(const json& value) {
    static const std::regex czech_date(R"((\d{1,2})\.(\d{1,2})\.(\d{4}))");
    static const std::regex iso_date(R"((\d{4})-(\d{2})-(\d{2}))");
    static const std::regex time(R"((\d{1,2}):(\d{2}))");
    static const std::regex whole(R"(\d{1,9})");
    static const std::regex decimal(R"((\d{1,9})([.,]\d+))");
    static const std::regex code(R"(([A-Z])(\d{2,4}))");
    if (value.is_boolean()) return {!value.get<bool>()};
    if (value.is_number_integer()) return {value.get<std::int64_t>() + 1};
    if (value.is_number()) return {value.get<double>() + 1};
    if (!value.is_string()) return {};
    const std::string text = value;
    std::smatch part;
    const auto other_day = [](const std::string& day) {
        const int number = std::stoi(day);
        return fmt::format("{:0{}}", number < 28 ? number + 1 : number - 1, day.size());
    };
    if (std::regex_match(text, part, czech_date))
        return {fmt::format("{}.{}.{}", other_day(part[1]), part[2].str(), part[3].str())};
    if (std::regex_match(text, part, iso_date))
        return {fmt::format("{}-{}-{}", part[1].str(), part[2].str(), other_day(part[3]))};
    if (std::regex_match(text, part, time))
        return {fmt::format("{}:{:02}", part[1].str(), (std::stoi(part[2]) + 7) % 60)};
    if (std::regex_match(text, whole)) return {fmt::format("{:0{}}", std::stoll(text) + 1, text.size())};
    if (std::regex_match(text, part, decimal)) return {fmt::format("{}{}", std::stoll(part[1]) + 1, part[2].str())};
    if (std::regex_match(text, part, code))
        return {fmt::format("{}{:0{}}", part[1].str(), std::stoi(part[2]) + 1, part[2].length())};
    if (text.empty()) return {"Jiný text", "12"};
    return {text + " B"};
}

/// A field whose change may move the record or name another one, which this walk does not change.
bool names_a_record(std::string_view key, std::string_view id_path) {
    const std::string_view last =
        id_path.substr(id_path.rfind('.') == std::string_view::npos ? 0 : id_path.rfind('.') + 1);
    return key == "id" || key == last || key.ends_with("Id") || key.ends_with("Ids");
}

/// A save's record made anew and read as its screen reads it: saved once as read, with the lines that the save stored
/// read back under their ids, and the compared fields that the screen holds as the row does.
class FreshSave {
public:
    FreshSave(StoredRecords& test, std::string_view name, const CommandTable::Command& command,
              const StoredRecord& record)
        : test_(test), name_(name), command_(command), record_(record) {}

    /// Empty where the record was made and read; else why not. Unless `saved_as_read`, the record is as made, its
    /// lines as the screen read them, and what the row holds has not been written by this save.
    std::string make(Workstation& station, bool saved_as_read = true) {
        const Kind* kind = kind_named(record_.kind);
        if (kind == nullptr) return fmt::format("no record of the kind {} is made here", record_.kind);
        arguments = arguments_sent_to(command_);
        const Made made = kind->make(test_);
        lay_over(arguments, made.fields);
        for (const StoredRecord& other : command_.records) {
            if (&other == &record_ || other.act == RecordAct::save) continue;
            json* value = at_path(arguments, other.id);
            if (value != nullptr && is_unset(*value)) put(arguments, other.id, kind_named(other.kind)->make(test_).id);
        }
        put(arguments, record_.id, made.id);
        input = std::string(argument_of(record_.id));
        arguments["read"] = arguments[input];
        key_ = {*at_path(arguments, record_.id)};
        if (!record_.compared_row_also.empty()) key_.push_back(*at_path(arguments, record_.compared_row_also));
        if (saved_as_read) return read_again(station);
        find_fields();
        return "";
    }

    /// Saves the record as read, and takes the lines back from the reply as the screen does.
    std::string read_again(Workstation& station) {
        arguments["read"] = arguments[input];
        const Reply as_read = station.run(name_, arguments);
        if (!as_read.ok) return "the record as read is not taken: " + as_read.text;
        if (const json reply = json::parse(as_read.text); reply.is_object()) {
            for (auto& [key, value] : arguments[input].items())
                if (value.is_array() && reply.contains(key) && reply[key].is_array()) value = reply[key];
            arguments["read"] = arguments[input];
        }
        // Lines that lie in the record's own row are read from it, as the screen's read of the record gives them.
        for (const ComparedLines& lines : record_.lines) {
            if (lines.column.empty() || !arguments[input].contains(lines.list)) continue;
            const auto text = test_.db.first<std::optional<std::string>>(
                fmt::format("SELECT `{}` {}", lines.column, record_.compared_row), key());
            if (!text || !*text) return fmt::format("the record's row holds no lines „{}“", lines.list);
            arguments[input][std::string(lines.list)] = json::parse(**text);
            arguments["read"] = arguments[input];
        }
        find_fields();
        return "";
    }

    void find_fields() {
        fields.clear();
        columns.clear();
        const auto as_stored = stored();
        for (std::size_t i = 0; const ComparedField& field : *record_.compared) {
            if (names_a_record(field.key, record_.id)) continue;
            const std::size_t column = i++;
            const json& value = arguments[input].contains(field.key) ? arguments[input][field.key] : json();
            if (value.is_null()) continue;
            const std::string text = value.is_string()    ? value.get<std::string>()
                                     : value.is_boolean() ? (value.get<bool>() ? "1" : "0")
                                                          : value.dump();
            if (as_stored[column] != text) continue;
            fields.push_back(&field);
            columns.push_back(column);
        }
    }

    /// Each compared field as the row holds it now.
    std::vector<std::optional<std::string>> stored() const {
        std::vector<std::string> expressions;
        for (const ComparedField& field : *record_.compared)
            if (!names_a_record(field.key, record_.id)) expressions.push_back(fmt::format("({})", field.expression));
        std::vector<std::optional<std::string>> values;
        test_.db.each_row(fmt::format("SELECT {} {}", join(expressions, ", "), record_.compared_row), key(),
                          [&](const Row& row) {
                              if (!values.empty()) return;
                              for (std::size_t i = 0; i < expressions.size(); ++i)
                                  values.push_back(row.get<std::optional<std::string>>(i));
                          });
        if (values.empty()) throw std::runtime_error("the saved row is gone");
        return values;
    }

    /// Every column of the saved row, by name, as text.
    std::map<std::string, std::optional<std::string>> row() const {
        const auto names = test_.db.all<std::string>(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = ? "
            "ORDER BY ordinal_position",
            table());
        std::vector<std::string> quoted;
        for (const std::string& name : names) quoted.push_back(fmt::format("`{}`", name));
        std::map<std::string, std::optional<std::string>> values;
        test_.db.each_row(fmt::format("SELECT {} {}", join(quoted, ", "), own_row()), key(), [&](const Row& row) {
            for (std::size_t i = 0; i < names.size(); ++i) values[names[i]] = row.get<std::optional<std::string>>(i);
        });
        return values;
    }

    /// Writes into the saved row, at the test's own connection, each column of `to` that `from` holds otherwise.
    void write_row(const std::map<std::string, std::optional<std::string>>& from,
                   const std::map<std::string, std::optional<std::string>>& to) const {
        Assignments assignments;
        for (const auto& [column, value] : to) {
            if (from.at(column) == value) continue;
            assignments.emplace_back(column, value ? Param(*value) : Param());
        }
        if (assignments.empty()) return;
        const std::string source = own_row();
        test_.db.update(table(), assignments, source.substr(source.find(" WHERE ") + 7), key());
    }

    /// "FROM table WHERE …" of the saved row in its own table: a row compared as a list reads it is found as its
    /// kind is deleted.
    std::string own_row() const {
        if (!record_.compared_row.starts_with("FROM (")) return std::string(record_.compared_row);
        const std::string_view gone = kind_named(record_.kind)->gone;
        return std::string(gone.substr(gone.find("FROM ")));
    }

    std::string table() const {
        const std::string own = own_row();
        std::string_view source = own;
        source.remove_prefix(5);
        std::string name(source.substr(0, source.find(' ')));
        std::erase(name, '`');
        return name;
    }

    Params key() const {
        Params params;
        for (const json& value : key_) {
            if (value.is_string()) {
                params.emplace_back(value.get<std::string>());
            } else {
                params.emplace_back(value.get<std::int64_t>());
            }
        }
        return params;
    }

    /// The arguments with `field` set to `value`.
    json with_value(const std::string& field, const json& value) const {
        json changed = arguments;
        changed[input][field] = value;
        return changed;
    }

    json arguments;
    std::string input;
    /// The compared fields that the screen holds as the row does, and each one's place in `stored()`.
    std::vector<const ComparedField*> fields;
    std::vector<std::size_t> columns;

private:
    StoredRecords& test_;
    std::string_view name_;
    const CommandTable::Command& command_;
    const StoredRecord& record_;
    std::vector<json> key_;
};

class DifferentFields {
public:
    DifferentFields(StoredRecords& test, std::string_view name, const CommandTable::Command& command,
                    const StoredRecord& record)
        : test_(test), name_(name), save_(test, name, command, record) {}

    /// What went wrong where another station changed one field and this one, from its earlier read, another.
    std::string fault() {
        try {
            return try_case();
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    std::string try_case() {
        if (auto not_made = save_.make(test_.workstation); !not_made.empty()) return not_made;
        const auto& fields = save_.fields;
        const auto& columns = save_.columns;
        const json& arguments = save_.arguments;
        const std::string& input = save_.input;
        if (fields.size() < 2) return "";

        // Another station, which read the record as this one did, changes one field.
        const auto before = save_.stored();
        const auto other_station = test_.another_workstation();
        std::size_t theirs = fields.size();
        for (std::size_t i = 0; i < fields.size() && theirs == fields.size(); ++i) {
            for (const json& value : other_values_than(arguments[input][fields[i]->key])) {
                if (!other_station->run(name_, save_.with_value(fields[i]->key, value)).ok) continue;
                if (save_.stored()[columns[i]] == before[columns[i]]) continue;
                theirs = i;
                break;
            }
        }
        if (theirs == fields.size()) return "no field could be changed at another station";
        const auto between = save_.stored();

        // This station changes another, from its own earlier read.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i == theirs) continue;
            for (const json& value : other_values_than(arguments[input][fields[i]->key])) {
                const Reply reply = test_.workstation.run(name_, save_.with_value(fields[i]->key, value));
                if (!reply.ok) {
                    if (reply.text.find(changed_elsewhere) == std::string::npos) continue;
                    return fmt::format("„{}“ changed there, „{}“ here: refused ({})", fields[theirs]->key,
                                       fields[i]->key, truncate_chars(reply.text, 200));
                }
                const auto after = save_.stored();
                const std::size_t there = columns[theirs];
                if (after[there] != between[there])
                    return fmt::format("put „{}“ back ({} → {}) with „{}“ changed here", fields[theirs]->key,
                                       between[there].value_or("NULL"), after[there].value_or("NULL"), fields[i]->key);
                // A value that the save does not store as sent is not this case; another is tried.
                if (after[columns[i]] != between[columns[i]]) return "";
            }
        }
        return fmt::format("„{}“ changed there, and no other field could be changed here", fields[theirs]->key);
    }

    StoredRecords& test_;
    std::string_view name_;
    FreshSave save_;
};

/// The saves that carry what their screen read, each with its record, for `each`; a save that carries it without
/// naming its fields is a failure of its own.
void for_each_compared_save(
    const CommandTable& table, std::vector<std::string>& failures,
    const std::function<void(const std::string&, const CommandTable::Command&, const StoredRecord&)>& each) {
    for (const auto& [name, command] : table.commands()) {
        const bool carries_read = std::ranges::any_of(command.parameters, [](const auto& parameter) {
            const ValueType* type = parameter.type;
            if (type->kind == ValueType::optional) type = &type->element();
            return parameter.key == "read" && type->kind == ValueType::record;
        });
        if (!carries_read) continue;
        for (const StoredRecord& record : command.records) {
            if (record.act != RecordAct::save || record.id.find('.') == std::string_view::npos) continue;
            if (record.compared == nullptr) {
                failures.push_back(name + ": carries what its screen read but names no fields that it compares");
                continue;
            }
            each(name, command, record);
        }
    }
}

// Every save that carries what its screen read names the fields that it compares; where another station changed one
// of them meanwhile and this station another, both changes are stored.
TEST_F(StoredRecords, SavesOfDifferentFieldsAtTwoStationsKeepBoth) {
    std::vector<std::string> failures;
    int cases = 0;
    for_each_compared_save(table, failures, [&](const std::string& name, const auto& command, const auto& record) {
        ++cases;
        if (auto fault = DifferentFields(*this, name, command, record).fault(); !fault.empty())
            failures.push_back(fmt::format("{} ({} {}): {}", name, record.kind, record.id, fault));
    });
    std::cout << fmt::format("{} saves carry what their screen read; {} failed\n", cases, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

/// Whether a refusal names the field as changed at another station.
bool names_changed(const std::string& text, const ComparedField& field) {
    return text.find(changed_elsewhere) != std::string::npos && text.find("„" + field.label + "“") != std::string::npos;
}

/// The lines of a save's input: each list of records with a first line, by its key.
std::vector<std::string> line_lists_of(const json& input) {
    std::vector<std::string> lists;
    for (const auto& [key, value] : input.items())
        if (value.is_array() && !value.empty() && value.front().is_object()) lists.push_back(key);
    return lists;
}

// Every save that carries what its screen read, changing one field alone from a fresh read at a station that nobody
// else touches, each of its compared fields and each field of its first line of every list: it goes through and
// stores what was typed.
TEST_F(StoredRecords, ASaveOfOneFieldAtAStationAloneGoesThrough) {
    std::vector<std::string> failures;
    int cases = 0;
    for_each_compared_save(table, failures, [&](const std::string& name, const auto& command, const auto& record) {
        FreshSave save(*this, name, command, record);
        const std::string label = fmt::format("{} ({} {})", name, record.kind, record.id);
        try {
            // Each field of a line first, on a record as made: its lines as the screen read them, which no save
            // has written since.
            FreshSave lines(*this, name, command, record);
            if (auto not_made = lines.make(workstation, false); !not_made.empty())
                return failures.push_back(fmt::format("{}: {}", label, not_made));
            for (const std::string& list : line_lists_of(lines.arguments[lines.input])) {
                const json first_line = lines.arguments[lines.input][list].front();
                for (const auto& [key, value] : first_line.items()) {
                    if (names_a_record(key, record.id) || value.is_null() || value.is_structured()) continue;
                    ++cases;
                    FreshSave as_made(*this, name, command, record);
                    if (auto not_made = as_made.make(workstation, false); !not_made.empty())
                        return failures.push_back(fmt::format("{}: {}", label, not_made));
                    for (const json& typed : other_values_than(value)) {
                        json changed = as_made.arguments;
                        changed[as_made.input][list][0][key] = typed;
                        const auto tables = checksums();
                        const Reply reply = workstation.run(name, changed);
                        if (reply.ok && checksums() != tables) break;
                        if (reply.ok || reply.text.find(changed_elsewhere) == std::string::npos) continue;
                        failures.push_back(fmt::format("{}, „{}[0].{}“ alone: refused ({})", label, list, key,
                                                       truncate_chars(reply.text, 200)));
                        break;
                    }
                }
            }
            if (auto not_made = save.make(workstation); !not_made.empty())
                return failures.push_back(fmt::format("{}: {}", label, not_made));
            // A field changed alone: refused as changed elsewhere is the fault; a value that the save does not take
            // or store as sent is not this case, and another is tried.
            const auto try_values = [&](const std::string& field, const std::function<json(const json&)>& changed,
                                        const json& value_now, const std::function<bool()>& stored) {
                ++cases;
                for (const json& value : other_values_than(value_now)) {
                    const Reply reply = workstation.run(name, changed(value));
                    if (!reply.ok) {
                        if (reply.text.find(changed_elsewhere) == std::string::npos) continue;
                        failures.push_back(
                            fmt::format("{}, „{}“ alone: refused ({})", label, field, truncate_chars(reply.text, 200)));
                        return;
                    }
                    const bool kept = stored();
                    // The form holds what it stored as what it read.
                    if (kept) save.arguments = changed(value);
                    if (auto not_read = save.read_again(workstation); !not_read.empty())
                        return failures.push_back(fmt::format("{}: {}", label, not_read));
                    if (kept) return;
                }
            };
            for (std::size_t i = 0; i < save.fields.size(); ++i) {
                const ComparedField& field = *save.fields[i];
                const std::size_t column = save.columns[i];
                const auto before = save.stored()[column];
                try_values(
                    field.key, [&](const json& value) { return save.with_value(field.key, value); },
                    save.arguments[save.input][field.key], [&] { return save.stored()[column] != before; });
            }

        } catch (const std::exception& cause) {
            failures.push_back(
                fmt::format("{}: the case could not be made: {}", label, truncate_chars(cause.what(), 200)));
        }
    });
    std::cout << fmt::format("{} fields saved alone; {} failed\n", cases, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

/// The first line of one of a save's lists of lines, with the fields that the screen holds as the line's row does.
class LineOfSave {
public:
    LineOfSave(StoredRecords& test, const FreshSave& save, const StoredRecord& record, const ComparedLines& lines)
        : test_(test), save_(save), record_(record), lines_(lines) {}

    /// Empty where the line was found; else why not.
    std::string find() {
        const json& input = save_.arguments[save_.input];
        const json* list = input.contains(lines_.list) ? &input[std::string(lines_.list)] : nullptr;
        if (list == nullptr || !list->is_array() || list->empty())
            return fmt::format("the record is made with no line of „{}“", lines_.list);
        key_.clear();
        if (!list->front().contains("id") || !list->front()["id"].is_number_integer())
            return fmt::format("the record is made with no line of „{}“ that has its id", lines_.list);
        line_id_ = list->front()["id"].get<std::int64_t>();
        // A line in the record's row is found there by its id; one of its own row by its id and the record's key.
        if (lines_.column.empty()) key_.emplace_back(line_id_);
        for (const Param& value : save_.key()) key_.push_back(value);
        // What the save reads of the record's stored lines finds the line, by the record's key alone.
        if (!lines_.stored.empty() &&
            !test_.db.exists(fmt::format("SELECT 1 FROM (SELECT id {}) AS stored WHERE stored.id = ?", lines_.stored),
                             save_.key(), key_.front()))
            return fmt::format("the declared read of the stored lines of „{}“ does not find the record's line",
                               lines_.list);
        const auto as_stored = stored();
        for (std::size_t i = 0; i < lines_.fields->size(); ++i) {
            const ComparedField& field = (*lines_.fields)[i];
            const json& value = list->front().contains(field.key) ? list->front()[field.key] : json();
            if (names_a_record(field.key, "") || value.is_null() || value.is_structured()) continue;
            const std::string text = value.is_string()    ? value.get<std::string>()
                                     : value.is_boolean() ? (value.get<bool>() ? "1" : "0")
                                                          : value.dump();
            if (as_stored[i] == text) fields.push_back(i);
        }
        return "";
    }

    /// Each of the line's compared fields as its row holds it now.
    std::vector<std::optional<std::string>> stored() const {
        if (!lines_.column.empty()) return stored_in_row();
        std::vector<std::string> expressions;
        for (const ComparedField& field : *lines_.fields) expressions.push_back(fmt::format("({})", field.expression));
        std::vector<std::optional<std::string>> values;
        test_.db.each_row(fmt::format("SELECT {} {}", join(expressions, ", "), lines_.row), key_, [&](const Row& row) {
            if (!values.empty()) return;
            for (std::size_t i = 0; i < expressions.size(); ++i)
                values.push_back(row.get<std::optional<std::string>>(i));
        });
        if (values.empty()) throw std::runtime_error("the line's row is gone");
        return values;
    }

    const ComparedField& field(std::size_t i) const { return (*lines_.fields)[i]; }
    const json& value_of(std::size_t i) const {
        return save_.arguments[save_.input][std::string(lines_.list)].front()[field(i).key];
    }
    /// The save's arguments with the line's field `i` set to `value`.
    json with_value(std::size_t i, const json& value) const {
        json changed = save_.arguments;
        changed[save_.input][std::string(lines_.list)][0][field(i).key] = value;
        return changed;
    }

    /// The fields that the screen holds as the row does, by their place in `stored()`.
    std::vector<std::size_t> fields;

private:
    /// The same of a line that lies in the record's row: the line of its id in the column that holds them, each
    /// field by its path in the line ("$.amount"), a text as it stands and any other value as JSON.
    std::vector<std::optional<std::string>> stored_in_row() const {
        const auto text = test_.db.first<std::optional<std::string>>(
            fmt::format("SELECT `{}` {}", lines_.column, record_.compared_row), key_);
        if (!text) throw std::runtime_error("the line's record is gone");
        const json all = json::parse(text->value_or("[]"));
        for (const json& line : all) {
            if (!line.contains("id") || line["id"] != line_id_) continue;
            std::vector<std::optional<std::string>> values;
            for (const ComparedField& field : *lines_.fields) {
                const std::string key = field.expression.substr(field.expression.find('.') + 1);
                if (!line.contains(key) || line[key].is_null()) {
                    values.emplace_back();
                } else {
                    values.emplace_back(line[key].is_string() ? line[key].get<std::string>() : line[key].dump());
                }
            }
            return values;
        }
        throw std::runtime_error("the line is gone from its record");
    }

    StoredRecords& test_;
    const FreshSave& save_;
    const StoredRecord& record_;
    const ComparedLines& lines_;
    Params key_;
    std::int64_t line_id_ = 0;
};

/// One station changes a field of the record's own and another, from the same read, one of a line; or the line first.
class RecordAndLine {
public:
    RecordAndLine(StoredRecords& test, std::string_view name, const CommandTable::Command& command,
                  const StoredRecord& record, const ComparedLines& lines, bool line_first)
        : test_(test),
          name_(name),
          save_(test, name, command, record),
          line_(test, save_, record, lines),
          line_first_(line_first) {}

    std::string fault() {
        try {
            return try_case();
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    /// A change that a station may make: its name, the arguments with a value typed, and what the row holds there.
    struct Change {
        std::string name;
        json now;
        std::function<json(const json&)> typed;
        std::function<std::optional<std::string>()> stored;
    };

    std::string try_case() {
        if (auto not_made = save_.make(test_.workstation); !not_made.empty()) return not_made;
        if (auto no_line = line_.find(); !no_line.empty()) return no_line;
        std::vector<Change> own, of_line;
        for (std::size_t i = 0; i < save_.fields.size(); ++i) {
            const std::string key = save_.fields[i]->key;
            const std::size_t column = save_.columns[i];
            own.push_back({key, save_.arguments[save_.input][key],
                           [this, key](const json& value) { return save_.with_value(key, value); },
                           [this, column] { return save_.stored()[column]; }});
        }
        for (const std::size_t i : line_.fields) {
            of_line.push_back({"line's " + line_.field(i).key, line_.value_of(i),
                               [this, i](const json& value) { return line_.with_value(i, value); },
                               [this, i] { return line_.stored()[i]; }});
        }
        if (own.empty() || of_line.empty()) return "no field of the record's own or of its line to change";
        const std::vector<Change>& there = line_first_ ? of_line : own;
        const std::vector<Change>& here = line_first_ ? own : of_line;

        // Another station, which read the record as this one did, changes one field.
        const auto other_station = test_.another_workstation();
        const Change* theirs = nullptr;
        for (const Change& change : there) {
            const auto before = change.stored();
            for (const json& value : other_values_than(change.now)) {
                if (!other_station->run(name_, change.typed(value)).ok || change.stored() == before) continue;
                theirs = &change;
                break;
            }
            if (theirs != nullptr) break;
        }
        if (theirs == nullptr) return "no field could be changed at another station";
        const auto between = theirs->stored();

        // This station changes one of the other side, from its own earlier read.
        for (const Change& change : here) {
            const auto before = change.stored();
            for (const json& value : other_values_than(change.now)) {
                const Reply reply = test_.workstation.run(name_, change.typed(value));
                if (!reply.ok) {
                    if (reply.text.find(changed_elsewhere) == std::string::npos) continue;
                    return fmt::format("„{}“ changed there, „{}“ here: refused ({})", theirs->name, change.name,
                                       truncate_chars(reply.text, 200));
                }
                if (const auto after = theirs->stored(); after != between)
                    return fmt::format("put „{}“ back ({} → {})", theirs->name, between.value_or("NULL"),
                                       after.value_or("NULL"));
                if (change.stored() != before) return "";
            }
        }
        return fmt::format("„{}“ changed there, and nothing could be changed here", theirs->name);
    }

    StoredRecords& test_;
    std::string_view name_;
    FreshSave save_;
    LineOfSave line_;
    bool line_first_;
};

/// One station changes a field of the record's own and another, from the same read, adds a member to one of its lists
/// of ids; or the member first.
class RecordAndMember {
public:
    RecordAndMember(StoredRecords& test, std::string_view name, const CommandTable::Command& command,
                    const StoredRecord& record, const ComparedLines& members, bool member_first)
        : test_(test),
          name_(name),
          save_(test, name, command, record),
          members_(members),
          member_first_(member_first) {}

    std::string fault() {
        try {
            return try_case();
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    bool holds(std::int64_t member) const {
        return test_.db.exists(fmt::format("SELECT 1 FROM ({}) AS m WHERE m.id = ?", members_.row), save_.key(),
                               member);
    }

    /// The arguments with one field of the record changed, and where it stays stored; empty where none takes.
    std::string change_field(Workstation& station, std::optional<std::size_t>& changed) const {
        for (std::size_t i = 0; i < save_.fields.size(); ++i) {
            const std::string key = save_.fields[i]->key;
            const std::size_t column = save_.columns[i];
            const auto before = save_.stored()[column];
            for (const json& value : other_values_than(save_.arguments[save_.input][key])) {
                const Reply reply = station.run(name_, save_.with_value(key, value));
                if (!reply.ok) {
                    if (reply.text.find(changed_elsewhere) == std::string::npos) continue;
                    return fmt::format("„{}“ refused ({})", key, truncate_chars(reply.text, 200));
                }
                if (save_.stored()[column] == before) continue;
                changed = column;
                return "";
            }
        }
        return "";
    }

    std::string add_member(Workstation& station, std::int64_t member) const {
        json arguments = save_.arguments;
        arguments[save_.input][std::string(members_.list)].push_back(member);
        const Reply reply = station.run(name_, arguments);
        if (!reply.ok) return fmt::format("the member was not added: {}", truncate_chars(reply.text, 200));
        if (!holds(member)) return "the member added is not stored";
        return "";
    }

    std::string try_case() {
        if (auto not_made = save_.make(test_.workstation); !not_made.empty()) return not_made;
        if (save_.fields.empty()) return "no field of the record's own to change";
        const Kind* kind = kind_named(members_.members);
        if (kind == nullptr) return fmt::format("no record of the kind {} is made here", members_.members);
        const std::int64_t member = kind->make(test_).id.get<std::int64_t>();
        const auto other_station = test_.another_workstation();
        std::optional<std::size_t> column;
        if (member_first_) {
            if (auto fault = add_member(*other_station, member); !fault.empty()) return fault;
            if (auto fault = change_field(test_.workstation, column); !fault.empty())
                return "member added there, a field here: " + fault;
            if (!column) return "the member added there, and no field could be changed here";
            if (!holds(member)) return "the member added there was taken off by the save of a field here";
            return "";
        }
        if (auto fault = change_field(*other_station, column); !fault.empty()) return fault;
        if (!column) return "no field could be changed at another station";
        const auto between = save_.stored()[*column];
        if (auto fault = add_member(test_.workstation, member); !fault.empty())
            return "a field changed there, a member added here: " + fault;
        if (save_.stored()[*column] != between) return "the field changed there was put back by the member added here";
        return "";
    }

    StoredRecords& test_;
    std::string_view name_;
    FreshSave save_;
    const ComparedLines& members_;
    bool member_first_;
};

/// The keys of the lists of records in the saved record's type.
std::vector<std::string> line_lists_in(const CommandTable::Command& command, const StoredRecord& record) {
    const auto unwrapped = [](const ValueType* type) {
        return type->kind == ValueType::optional ? &type->element() : type;
    };
    std::vector<std::string> lists;
    for (const auto& parameter : command.parameters) {
        if (parameter.key != argument_of(record.id)) continue;
        const ValueType* type = unwrapped(parameter.type);
        if (type->kind != ValueType::record) continue;
        for (const Field& field : type->fields().all()) {
            const ValueType* value = unwrapped(field.type);
            if (field.key.empty() || value->kind != ValueType::list) continue;
            // Lines, or the ids of records that the saved one holds.
            if (value->element().kind == ValueType::record || value->element().kind == ValueType::integer)
                lists.push_back(field.key);
        }
    }
    return lists;
}

// Every save that carries what its screen read and rewrites lines declares each list of them; where one station
// changes a field of the record's own and another, from the same read, a field of a line, in either order, both
// changes are stored.
TEST_F(StoredRecords, AFieldOfTheRecordAndOneOfALineChangedAtTwoStationsBothStay) {
    std::vector<std::string> failures;
    int cases = 0;
    // A list saved on its own beside the list as read declares how its members are compared.
    for (const auto& [name, command] : table.commands()) {
        for (const auto& parameter : command.parameters) {
            const ValueType* type = parameter.type;
            if (type->kind == ValueType::optional) type = &type->element();
            if (parameter.key != "read" || type->kind != ValueType::list) continue;
            const bool declared = std::ranges::any_of(command.lists, [&](const ComparedLines& list) {
                return std::ranges::any_of(command.parameters, [&](const auto& sent) { return sent.key == list.list; });
            });
            if (!declared)
                failures.push_back(name + ": saves a list beside the list as read, which it does not declare");
        }
    }
    for_each_compared_save(table, failures, [&](const std::string& name, const auto& command, const auto& record) {
        // Every list of lines that the saved record holds is declared.
        for (const std::string& list : line_lists_in(command, record)) {
            if (std::ranges::none_of(record.lines, [&](const ComparedLines& lines) { return lines.list == list; }))
                failures.push_back(fmt::format("{} ({}): rewrites the lines „{}“, which it does not declare", name,
                                               record.kind, list));
        }
        for (const ComparedLines& lines : record.lines) {
            // The runner reads and locks the record's stored lines by the declaration, which says how they are found.
            if (lines.members.empty() && lines.column.empty() && lines.stored.empty())
                failures.push_back(fmt::format("{} ({}): does not declare how the stored lines „{}“ are read", name,
                                               record.kind, lines.list));
            for (const bool line_first : {false, true}) {
                ++cases;
                if (!lines.members.empty()) {
                    if (auto fault = RecordAndMember(*this, name, command, record, lines, line_first).fault();
                        !fault.empty())
                        failures.push_back(fmt::format("{} ({} {}, {} first): {}", name, record.kind, lines.list,
                                                       line_first ? "the member" : "the record", fault));
                    continue;
                }
                if (auto fault = RecordAndLine(*this, name, command, record, lines, line_first).fault(); !fault.empty())
                    failures.push_back(fmt::format("{} ({} {}, {} first): {}", name, record.kind, lines.list,
                                                   line_first ? "the line" : "the record", fault));
            }
        }
    });
    std::cout << fmt::format("{} cases of a record's field and a line's at two stations; {} failed\n", cases,
                             failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

/// A save at a station just started, one of whose fields another station changes at the `point`-th place where the
/// save begins a transaction, or writes outside one.
class BetweenTransactions {
public:
    BetweenTransactions(StoredRecords& test, std::string_view name, const CommandTable::Command& command,
                        const StoredRecord& record)
        : test_(test), name_(name), command_(command), record_(record) {}

    /// Whether the save was refused naming the other station's field, rather than keeping its change.
    bool refused = false;

    /// What went wrong; empty if nothing. `points` is how many places the save had.
    std::string fault(int point, int& points) {
        try {
            return try_case(point, points);
        } catch (const std::exception& cause) {
            return fmt::format("the case could not be made: {}", truncate_chars(cause.what(), 200));
        }
    }

private:
    std::string try_case(int point, int& points) {
        FreshSave save(test_, name_, command_, record_);
        if (auto not_made = save.make(test_.workstation); !not_made.empty()) return not_made;
        if (save.fields.size() < 2) return "";
        const json& input = save.arguments[save.input];

        // What another station stores in one field, found by its save and then undone, to be written again later.
        const auto before = save.row();
        const auto other_station = test_.another_workstation();
        std::size_t theirs = save.fields.size();
        for (std::size_t i = 0; i < save.fields.size() && theirs == save.fields.size(); ++i) {
            const auto was = save.stored()[save.columns[i]];
            for (const json& value : other_values_than(input[save.fields[i]->key])) {
                if (!other_station->run(name_, save.with_value(save.fields[i]->key, value)).ok) continue;
                if (save.stored()[save.columns[i]] == was) continue;
                theirs = i;
                break;
            }
        }
        if (theirs == save.fields.size()) return "no field could be changed at another station";
        const auto changed = save.row();
        save.write_row(changed, before);
        const ComparedField& their_field = *save.fields[theirs];
        if (auto not_read = save.read_again(test_.workstation); !not_read.empty()) return not_read;
        theirs = std::ranges::find(save.fields, &their_field) - save.fields.begin();
        if (theirs == save.fields.size()) return "the other station's field is no longer read as stored";
        const std::size_t their_column = save.columns[theirs];
        // Only what the other station's save changed is written again, never what this station's own save wrote.
        const auto between = [&] {
            save.write_row(before, changed);
            return save.stored()[their_column];
        }();
        save.write_row(changed, before);

        for (std::size_t i = 0; i < save.fields.size(); ++i) {
            if (i == theirs) continue;
            const auto mine_before = save.stored()[save.columns[i]];
            for (const json& value : other_values_than(save.arguments[save.input][save.fields[i]->key])) {
                // A station just started, whose first save meets every step of upkeep on its way.
                const auto station = test_.another_workstation();
                const auto pool = station->state().database.get().pool;
                pool->acquire().forget_upkeep();
                int reached = 0;
                pool->observe_transaction_begins([&] {
                    if (++reached == point) save.write_row(before, changed);
                });
                const Reply reply = station->run(name_, save.with_value(save.fields[i]->key, value));
                pool->observe_transaction_begins({});
                points = reached;
                if (reached < point) return "";
                if (!reply.ok && reply.text.find(changed_elsewhere) == std::string::npos) {
                    // Not taken for its value: the other station's change is undone and another value tried.
                    save.write_row(changed, before);
                    continue;
                }
                if (!reply.ok) {
                    if (!names_changed(reply.text, their_field))
                        return fmt::format("refused without naming „{}“ ({})", their_field.label,
                                           truncate_chars(reply.text, 200));
                    // Refused whole: nothing of what this station typed was stored by an earlier transaction.
                    if (save.stored()[save.columns[i]] != mine_before)
                        return fmt::format("refused, but stored „{}“ in an earlier transaction", save.fields[i]->key);
                    refused = true;
                    return "";
                }
                const auto now = save.stored()[their_column];
                if (now != between)
                    return fmt::format("answered as done and put „{}“ back ({} → {})", their_field.key,
                                       between.value_or("NULL"), now.value_or("NULL"));
                return "";
            }
        }
        return "no other field could be changed here";
    }

    StoredRecords& test_;
    std::string_view name_;
    const CommandTable::Command& command_;
    const StoredRecord& record_;
};

// Every save that carries what its screen read, at a station just started: another station changes a field that this
// one left as read at each place where the save begins a transaction or writes outside one; that change stays, or the
// save is refused naming the field.
TEST_F(StoredRecords, AChangeOfAnotherStationBetweenASavesTransactionsStaysOrRefusesTheSave) {
    std::vector<std::string> failures;
    int saves = 0;
    int cases = 0;
    int refusals = 0;
    for_each_compared_save(table, failures, [&](const std::string& name, const auto& command, const auto& record) {
        ++saves;
        int points = 0;
        for (int point = 1; point <= 12; ++point) {
            BetweenTransactions walk(*this, name, command, record);
            const std::string fault = walk.fault(point, points);
            if (point > points && fault.empty()) break;
            ++cases;
            if (walk.refused) ++refusals;
            if (!fault.empty()) {
                failures.push_back(
                    fmt::format("{} ({} {}), at its transaction {}: {}", name, record.kind, record.id, point, fault));
                if (point > points) break;
            }
        }
    });
    std::cout << fmt::format(
        "{} saves, {} places between their transactions ({} refused naming the field); {} failed\n", saves, cases,
        refusals, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

// The server as the last guard of a save's values: the walk of the saves that carry what their screen read.

/// What is wrong with the refusal of a value that its column cannot hold, empty if nothing: it says in Czech what was
/// wrong, the server's words only after „Podrobnosti:“, and where they are the server's, that nothing was saved (or,
/// for a delete, deleted).
std::string fault_of_refused_value(const std::string& text) {
    static const std::regex server_words(
        R"(\b\d{4} \(\w{5}\)|\b(Cannot|constraint|foreign|error|failed|Duplicate|Data too long|Out of range|cannot be )"
        R"(null|Incorrect|Unknown|SQL)\b)");
    const std::string said = text.substr(0, text.find(" Podrobnosti: "));
    if (std::regex_search(said, server_words)) return "the server's words before „Podrobnosti:“";
    // A delete says it as what it did not do.
    if (said.size() != text.size() && said.find("nic se neuložilo.") == std::string::npos &&
        said.find("nic se nesmazalo.") == std::string::npos)
        return "no word that nothing was saved";
    return "";
}

/// A column of a saved table, as the server describes it.
struct TableColumn {
    std::string name;
    std::string type;
    std::optional<std::int64_t> length;
    std::optional<std::int64_t> precision;
    std::optional<std::int64_t> scale;
    bool is_unsigned = false;
};

std::vector<TableColumn> columns_of(const Db& db, const std::string& table) {
    std::vector<TableColumn> columns;
    db.each_row(
        "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
        "COLUMN_TYPE LIKE '%unsigned%' FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
        "TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
        {table}, [&](const Row& row) {
            columns.push_back({row.get<std::string>(0), row.get<std::string>(1),
                               row.get<std::optional<std::int64_t>>(2), row.get<std::optional<std::int64_t>>(3),
                               row.get<std::optional<std::int64_t>>(4), row.get<bool>(5)});
        });
    return columns;
}

/// The one column of `columns` that the field's expression reads, if it reads one alone.
const TableColumn* column_read_by(const ComparedField& field, const std::vector<TableColumn>& columns) {
    const TableColumn* read = nullptr;
    for (const TableColumn& column : columns) {
        if (!std::regex_search(field.expression, std::regex("\\b" + column.name + "\\b"))) continue;
        if (read != nullptr) return nullptr;
        read = &column;
    }
    return read;
}

/// A value that the column cannot hold, in the form of what the screen holds in the field; null where none is made.
json beyond_column(const TableColumn& column, const json& value) {
    const auto as_held = [&](const std::string& digits) -> json {
        if (value.is_string()) return digits;
        if (value.is_number()) return json::parse(digits);
        return nullptr;
    };
    if ((column.type == "varchar" || column.type == "char" || column.type == "tinytext" || column.type == "text") &&
        value.is_string() && column.length)
        return std::string(static_cast<std::size_t>(*column.length) + 1, 'x');
    static const std::map<std::string, std::string, std::less<>> past_integer{
        {"tinyint", "1000"}, {"smallint", "100000"}, {"mediumint", "100000000"}, {"int", "10000000000"}};
    if (const auto past = past_integer.find(column.type); past != past_integer.end()) return as_held(past->second);
    if (column.type == "decimal" && column.precision && column.scale)
        return as_held("1" + std::string(static_cast<std::size_t>(*column.precision - *column.scale), '0'));
    return nullptr;
}

/// A stored value in the form of what the screen holds in the field.
json as_screen_holds(const std::optional<std::string>& stored, const json& value) {
    if (!stored) return nullptr;
    if (value.is_boolean()) return *stored != "0";
    if (value.is_number_integer()) return std::stoll(*stored);
    if (value.is_number()) return std::stod(*stored);
    return *stored;
}

/// The unique keys of a table but its primary one, each with its columns.
std::map<std::string, std::vector<std::string>> unique_keys_of(const Db& db, const std::string& table) {
    std::map<std::string, std::vector<std::string>> keys;
    db.each_row(
        "SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
        "TABLE_NAME = ? AND NON_UNIQUE = 0 AND INDEX_NAME <> 'PRIMARY' ORDER BY INDEX_NAME, SEQ_IN_INDEX",
        {table}, [&](const Row& row) { keys[row.get<std::string>(0)].push_back(row.get<std::string>(1)); });
    return keys;
}

// Every save that carries what its screen read, given in one of its compared fields a text longer than its column or a
// number out of its column's range, and given another record's values of each unique key of its row: it is refused
// in Czech, saying that nothing was saved where the server refused, and nothing is stored. A save whose own rule cuts
// the value to its column, or takes it as none, goes through.
TEST_F(StoredRecords, EverySavesValueThatItsColumnCannotHoldOrThatAnotherRecordHasIsRefusedInCzechAndStoresNothing) {
    std::vector<std::string> failures;
    std::map<std::string, int> cases;
    int by_server = 0;
    int taken = 0;
    for_each_compared_save(table, failures, [&](const std::string& name, const auto& command, const auto& record) {
        const std::string label = fmt::format("{} ({} {})", name, record.kind, record.id);
        try {
            FreshSave save(*this, name, command, record);
            if (auto not_made = save.make(workstation); !not_made.empty())
                return failures.push_back(fmt::format("{}: {}", label, not_made));
            const std::vector<TableColumn> columns = columns_of(db, save.table());
            // The field by which the server's refusal is told, where its screen gives it a name.
            const auto refused = [&](const std::string& kind, const std::string& what, const json& arguments,
                                     const std::string& named = {}, const std::string& of_column = {},
                                     const std::string& key = {}) {
                ++cases[kind];
                const auto tables = checksums();
                const Reply reply = workstation.run(name, arguments);
                std::vector<std::string> faults;
                // Two records with one value of a unique key are never the save's to take.
                if (reply.ok && kind == "duplicate") faults.push_back("answered as done");
                if (reply.ok && kind != "duplicate") ++taken;
                const bool server_refused =
                    !reply.ok && reply.text.find("Podrobnosti: error returned from database") != std::string::npos;
                if (server_refused) ++by_server;
                // A value that the save writes into another table too may be refused there, by a column of no field.
                const bool of_field =
                    of_column.empty() || reply.text.find("column '" + of_column + "'") != std::string::npos;
                if (server_refused && !named.empty() && of_field &&
                    reply.text.substr(0, reply.text.find(" Podrobnosti: ")).find("„" + named + "“") ==
                        std::string::npos)
                    faults.push_back("no word of „" + named + "“");
                // The page marks the field by its key.
                if (server_refused && !key.empty() && of_field &&
                    std::ranges::none_of(reply.refusal.fields, [&](const auto& field) { return field.key == key; }))
                    faults.push_back("no field „" + key + "“ named");
                if (server_refused && !key.empty() && of_field && reply.refusal.kind != RefusalKind::value_refused)
                    faults.push_back("not of the kind of a value refused");
                if (auto fault = reply.ok ? "" : fault_of_refused_value(reply.text); !fault.empty())
                    faults.push_back(fault);
                if (!reply.ok && checksums() != tables) faults.push_back("stored something");
                if (!faults.empty())
                    failures.push_back(fmt::format("{}, {}: {} ({})", label, what, join(faults, ", "),
                                                   truncate_chars(reply.text, 240)));
            };
            std::map<std::string, const ComparedField*> field_of_column;
            for (const ComparedField& field : *record.compared) {
                if (names_a_record(field.key, record.id) || !save.arguments[save.input].contains(field.key)) continue;
                const TableColumn* column = column_read_by(field, columns);
                if (column == nullptr) continue;
                field_of_column.emplace(column->name, &field);
                const json beyond = beyond_column(*column, save.arguments[save.input][field.key]);
                if (beyond.is_null()) continue;
                refused(beyond.is_string() && !column->precision ? "too long" : "out of range",
                        fmt::format("„{}“ beyond its {} column {}", field.label, column->type, column->name),
                        save.with_value(field.key, beyond),
                        std::regex_match(field.label, std::regex("[a-z0-9_]*")) ? "" : field.label, column->name,
                        field.key);
            }
            // A day that the calendar has not, typed as the screen sends a date, is told by its field.
            for (const auto& [column_name, field] : field_of_column) {
                const auto column = std::ranges::find(columns, column_name, &TableColumn::name);
                const json& sent = save.arguments[save.input][field->key];
                if ((column->type != "date" && column->type != "datetime") || !sent.is_string()) continue;
                const bool iso = std::regex_search(sent.get<std::string>(), std::regex(R"(^\d{4}-\d{2}-\d{2})"));
                refused("impossible date", fmt::format("„{}“ a day that is not", field->label),
                        save.with_value(field->key, iso ? "2025-02-31" : "31.2.2025"),
                        std::regex_match(field->label, std::regex("[a-z0-9_]*")) ? "" : field->label, {}, field->key);
            }
            for (const auto& [key, key_columns] : unique_keys_of(db, save.table())) {
                if (!std::ranges::all_of(key_columns,
                                         [&](const auto& column) { return field_of_column.contains(column); }))
                    continue;
                FreshSave other(*this, name, command, record);
                if (auto not_made = other.make(workstation); !not_made.empty())
                    return failures.push_back(fmt::format("{}: the other record: {}", label, not_made));
                const auto other_row = other.row();
                json arguments = save.arguments;
                bool comparable = true;
                for (const std::string& column : key_columns) {
                    const std::string& field = field_of_column.at(column)->key;
                    const json value = as_screen_holds(other_row.at(column), arguments[save.input][field]);
                    comparable = comparable && !value.is_null();
                    arguments[save.input][field] = value;
                }
                // A key of one field is told by it.
                if (comparable)
                    refused("duplicate", fmt::format("a duplicate of the key {}", key), arguments,
                            key_columns.size() == 1 ? field_of_column.at(key_columns.front())->label : "", {},
                            key_columns.size() == 1 ? field_of_column.at(key_columns.front())->key : "");
            }
        } catch (const std::exception& cause) {
            failures.push_back(
                fmt::format("{}: the case could not be made: {}", label, truncate_chars(cause.what(), 200)));
        }
    });
    std::cout << fmt::format(
        "{} texts too long, {} numbers out of range, {} impossible dates, {} duplicates of a unique key; {} refused "
        "by the server, {} taken by the save's own rule; {} failed\n",
        cases["too long"], cases["out of range"], cases["impossible date"], cases["duplicate"], by_server, taken,
        failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

// While a restore or a take-over replaces the practice's data, every write that the command table declares, sent by
// another station at each moment of the replacement, is refused in Czech or stays in the practice after it.

/// A write of the command table made ready on records of its own, before the data are replaced.
struct ReadyWrite {
    std::string label;
    std::string name;
    json arguments;
};

/// Every declared save, delete and record made from another, each on records made for it now.
std::vector<ReadyWrite> ready_writes(StoredRecords& test, std::vector<std::string>& failures) {
    std::vector<ReadyWrite> writes;
    for (const auto& [name, command] : test.table.commands()) {
        for (const StoredRecord& record : command.records) {
            if (record.act != RecordAct::save && record.act != RecordAct::remove && record.act != RecordAct::make_from)
                continue;
            std::string label = fmt::format("{} ({} of {} {})", name, act_name(record.act), record.kind, record.id);
            const Kind* kind = kind_named(record.kind);
            if (kind == nullptr) {
                failures.push_back(fmt::format("{}: no record of the kind {} is made here", label, record.kind));
                continue;
            }
            try {
                const Made made = kind->make(test);
                writes.push_back({std::move(label), name, arguments_acting_on(test, command, record, made)});
            } catch (const std::exception& cause) {
                failures.push_back(
                    fmt::format("{}: the case could not be made: {}", label, truncate_chars(cause.what(), 200)));
            }
        }
    }
    return writes;
}

/// A moment of a replacement at which the walk holds it from outside.
enum class Moment { load, migrations, swap, drop, take_over };

std::string_view moment_name(Moment moment) {
    switch (moment) {
        case Moment::load:
            return "the restore's load";
        case Moment::migrations:
            return "the restore's migrations";
        case Moment::swap:
            return "the restore's swap";
        case Moment::drop:
            return "the restore's drop of the earlier data";
        case Moment::take_over:
            return "the take-over's load";
    }
    return "";
}

/// What the walk counted over every moment.
struct ReplacementCounts {
    int cases = 0;
    int refused = 0;
    int stored_after = 0;
};

class ReplacementWalk {
public:
    ReplacementWalk(StoredRecords& test, std::vector<std::string>& failures, ReplacementCounts& counts)
        : test_(test), failures_(failures), counts_(counts) {}

    /// Holds the replacement at `moment`, sends every write at a station logged in before it began and at one that
    /// logs in again meanwhile, then lets it end.
    void at(Moment moment) {
        SCOPED_TRACE(moment_name(moment));
        const auto began = std::chrono::steady_clock::now();
        test_.log_in(test_.workstation);
        std::vector<std::string> not_made;
        const std::vector<ReadyWrite> writes = ready_writes(test_, not_made);
        // The records once, not at every moment.
        if (moment == Moment::load)
            for (const std::string& fault : not_made) failures_.push_back(fault);
        // Records made straight in their tables are counted for the patients' list, as the program's start counts them.
        test_.db.forget_upkeep();
        patients::ensure_record_counts(test_.db);
        // The backup holds the records, so that a write after the swap finds them.
        const fs::path archive = test_.sandbox.home() / "walk.zip";
        if (moment != Moment::migrations && moment != Moment::take_over)
            test_.call("create_database_backup_zip", {{"targetZipPath", archive}});
        std::vector<Stations> stations(workers);
        for (Stations& each : stations) {
            each.before = test_.another_workstation();
            each.again = test_.another_workstation();
            test_.log_in(*each.before);
            test_.log_in(*each.again);
        }

        const Db root = test_.server.connect();
        const Db report = test_.server.connect(test_.database);
        const auto lock_wait = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
        if (moment == Moment::take_over) {
            // The take-over waits for the patients that it empties first, the whole walk long.
            root.execute("SET GLOBAL innodb_lock_wait_timeout = 3600");
            report.execute("START TRANSACTION");
            report.all<std::int64_t>("SELECT id FROM pacienti FOR UPDATE");
        } else if (moment == Moment::swap || moment == Moment::drop) {
            // A report holds the practice's tables, which the swap waits for.
            report.execute("START TRANSACTION");
            report.one<std::int64_t>("SELECT COUNT(*) FROM pacienti");
        }
        Reply replacement;
        std::thread replacing([&] {
            if (moment == Moment::take_over) {
                replacement =
                    test_.workstation.run("run_fm_export_import",
                                          {{"folderPath", test_.sandbox.home() / "export"}, {"allowOverwrite", true}});
            } else {
                replacement = test_.workstation.run(
                    "restore_database_backup_zip",
                    {{"zipPath", moment == Moment::migrations ? fs::path(TALVORAN_OLD_BACKUP) : archive}});
            }
        });
        std::atomic<bool> ended = false;
        const auto until = [&](const std::string& what, const std::function<bool()>& condition) {
            // Told, and the replacement let go below, so that no thread is left behind.
            if (const auto late = failure_of([&] { wait_until(what, [&] { return condition() || ended; }); })) {
                failures_.push_back(fmt::format("{}: {}", moment_name(moment), *late));
            }
            std::cout << fmt::format("{}: {}\n", moment_name(moment), what) << std::flush;
        };
        std::thread watching([&] {
            replacing.join();
            ended = true;
        });
        const std::string practice = test_.database;
        switch (moment) {
            case Moment::load:
            case Moment::migrations: {
                // The loaded database's table, once made, locked: the loader, or the migration that changes it, waits.
                // The migrations change the patients, whose events' table the old backup brings no rows for.
                const std::string table = moment == Moment::load ? "pacienti" : "kalendar_udalosti";
                until("the loaded database has its tables", [&] {
                    loaded_ = root.first<std::string>(
                                      "SELECT table_schema FROM information_schema.tables WHERE table_schema LIKE "
                                      "CONCAT(?, '\\_\\_obnova\\_%') AND table_name = ?",
                                      practice, table)
                                  .value_or("");
                    return !loaded_.empty();
                });
                if (!loaded_.empty()) root.execute(fmt::format("LOCK TABLES `{}`.`{}` WRITE", loaded_, table));
                until("the restore waits for the locked table", [&] { return still_held(moment, practice); });
                break;
            }
            case Moment::swap:
                until("the swap waits", [&] { return test_.server.swap_waits(practice); });
                break;
            case Moment::drop: {
                until("the swap waits", [&] { return test_.server.swap_waits(practice); });
                // The earlier data's database is made before the swap with its mark, which its drop removes last.
                const auto earlier = root.first<std::string>(
                    "SELECT table_schema FROM information_schema.tables WHERE table_schema LIKE "
                    "CONCAT(?, '\\_\\_pred\\_obnovou\\_%') AND table_name = 'znacka_obnovy'",
                    practice);
                if (earlier) root.execute(fmt::format("LOCK TABLES `{}`.znacka_obnovy READ", *earlier));
                report.execute("COMMIT");
                until("the drop waits", [&] { return waiting("DROP DATABASE%"); });
                break;
            }
            case Moment::take_over:
                until("the take-over waits", [&] { return waiting("DELETE FROM `pacienti`%", practice, false); });
                break;
        }
        const bool held = !ended;
        if (!held)
            failures_.push_back(fmt::format("{}: not held, it ended first: {}", moment_name(moment),
                                            truncate_chars(replacement.text, 300)));
        const bool replaced = moment == Moment::drop;
        // Where no statement waits for the practice's tables, what the walk stores there shows.
        const bool summed = moment != Moment::swap;
        const auto before = summed ? test_.checksums() : std::map<std::string, std::int64_t>{};

        // A write meets the take-over's mark held to its commit: refused where the mark's row says so, without a wait.
        const auto lock_waits = [&] {
            return root.one<std::int64_t>(
                "SELECT CAST(variable_value AS SIGNED) FROM information_schema.global_status WHERE variable_name = "
                "'INNODB_ROW_LOCK_WAITS'");
        };
        // A login during a take-over waits for its mark a moment, as it says.
        std::vector<std::thread> logging_in;
        for (Stations& each : stations)
            logging_in.emplace_back([&] {
                (void)each.again->run("login_user", {{"username", "talvoran"}, {"password", "heslo"}});
            });
        for (auto& thread : logging_in) thread.join();
        const std::int64_t waits_before = lock_waits();
        std::vector<std::vector<Reply>> answers(writes.size(), std::vector<Reply>(2));
        std::vector<std::thread> working;
        for (std::size_t worker = 0; worker < workers; ++worker) {
            working.emplace_back([&, worker] {
                Stations& own = stations[worker];
                for (std::size_t i = worker; i < writes.size(); i += workers) {
                    answers[i][0] = own.before->run(writes[i].name, writes[i].arguments);
                    answers[i][1] = own.again->run(writes[i].name, writes[i].arguments);
                }
            });
        }
        for (auto& thread : working) thread.join();
        if (held && !still_held(moment, practice))
            failures_.push_back(fmt::format("{}: the walk outlasted the hold", moment_name(moment)));
        if (const auto waited = lock_waits() - waits_before; moment == Moment::take_over && waited > 0)
            failures_.push_back(fmt::format("{}: {} writes waited for a lock", moment_name(moment), waited));
        const auto after = summed ? test_.checksums() : std::map<std::string, std::int64_t>{};

        if (moment == Moment::load || moment == Moment::migrations || moment == Moment::drop)
            root.execute("UNLOCK TABLES");
        if (moment != Moment::drop) report.execute(moment == Moment::take_over ? "ROLLBACK" : "COMMIT");
        watching.join();
        root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", lock_wait));
        if (!replacement.ok)
            failures_.push_back(fmt::format("{}: the replacement failed: {}", moment_name(moment),
                                            truncate_chars(replacement.text, 300)));

        // Until the swap has happened the data are as they were, and a write is refused by the swap's own words.
        const std::string_view during = moment == Moment::take_over ? being_taken_over
                                        : moment == Moment::swap    ? talvoran::swap_waits
                                                                    : being_restored;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            for (const bool again : {false, true}) {
                const Reply& reply = answers[i][again ? 1 : 0];
                ++counts_.cases;
                const std::string where = fmt::format("{}, station {}: {}", moment_name(moment),
                                                      again ? "logged in again" : "logged in before", writes[i].label);
                // The data that a station logged in again on after the swap are the practice's from then on.
                if (replaced && again) {
                    if (reply.ok) {
                        ++counts_.stored_after;
                    } else {
                        ++counts_.refused;
                        if (auto fault = fault_of_refused_value(reply.text); !fault.empty())
                            failures_.push_back(
                                fmt::format("{}: refused with {} ({})", where, fault, truncate_chars(reply.text, 200)));
                    }
                    continue;
                }
                if (reply.ok) {
                    failures_.push_back(fmt::format("{}: told done, and gone with the data replaced", where));
                    continue;
                }
                ++counts_.refused;
                // The command may say first what it did not do.
                if (!reply.text.ends_with(during) && !reply.text.ends_with(data_replaced))
                    failures_.push_back(
                        fmt::format("{}: refused with another sentence ({})", where, truncate_chars(reply.text, 200)));
            }
        }
        std::cout << fmt::format("{}: {} writes at two stations, {:.1f} s\n", moment_name(moment), writes.size(),
                                 std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        if (!summed) return;
        // Nothing refused is stored; what the stations logged in again stored after the swap stays.
        const auto now = test_.checksums();
        for (const auto& [table, sum] : after) {
            const bool written = !before.contains(table) || before.at(table) != sum;
            if (!written) continue;
            if (!replaced)
                failures_.push_back(fmt::format("{}: a refused write changed {}", moment_name(moment), table));
            else if (!now.contains(table) || now.at(table) != sum)
                failures_.push_back(
                    fmt::format("{}: what the stations stored in {} was replaced", moment_name(moment), table));
        }
    }

private:
    struct Stations {
        std::unique_ptr<Workstation> before;
        std::unique_ptr<Workstation> again;
    };
    /// Stations that work at once: a write may wait for the mark that a take-over holds, a moment each.
    static constexpr std::size_t workers = 8;

    /// Whether a statement that begins so waits for a table, in `database` where given.
    bool waiting(const std::string& begins, const std::string& database = {}, bool for_table = true) const {
        return test_.server.connect().one<std::int64_t>(
                   fmt::format("SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE ? AND (? = '' OR "
                               "db = ?) AND {}",
                               for_table ? "state = 'Waiting for table metadata lock'" : "state <> ''"),
                   begins, database, database) > 0;
    }

    bool still_held(Moment moment, const std::string& practice) const {
        switch (moment) {
            case Moment::load:
                return waiting("%", loaded_);
            case Moment::migrations:
                // A migration's change, not the loader's rows.
                return waiting("UPDATE %", loaded_) || waiting("DELETE %", loaded_) || waiting("ALTER %", loaded_) ||
                       waiting("-- %", loaded_);
            case Moment::swap:
                return test_.server.swap_waits(practice);
            case Moment::drop:
                return waiting("DROP DATABASE%");
            case Moment::take_over:
                return waiting("DELETE FROM `pacienti`%", practice, false);
        }
        return false;
    }

    StoredRecords& test_;
    std::vector<std::string>& failures_;
    ReplacementCounts& counts_;
    /// The database that the restore loads the dump into.
    std::string loaded_;
};

TEST_F(StoredRecords, EveryWriteOfAnotherStationWhileARestoreOrATakeOverReplacesTheDataIsRefusedOrStaysAfterIt) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id", "Příjmení"}, {{"p1", "Převzatý"}}));
    std::vector<std::string> failures;
    ReplacementCounts counts;
    ReplacementWalk walk(*this, failures, counts);
    // The old backup's data come last: the practice's records are made anew before each other moment.
    for (const Moment moment : {Moment::load, Moment::swap, Moment::drop, Moment::take_over, Moment::migrations})
        walk.at(moment);
    std::cout << fmt::format("{} writes at the moments of a replacement: {} refused, {} stored after it; {} failed\n",
                             counts.cases, counts.refused, counts.stored_after, failures.size());
    if (!failures.empty()) ADD_FAILURE() << failures.size() << " cases fail:\n" << join(failures, "\n");
}

}  // namespace
}  // namespace talvoran::test
