/*
 * Follows a document through sending, verification and invalidation, and checks the identifier,
 * the state, the log and the JSON that the service command answers with. Each test starts with one
 * patient and a configured endpoint. Documents are either inserted directly, to start from a
 * chosen state, or made by the save command, which can send them in the same call. Later steps
 * build on the state left by earlier ones: verification needs an identifier and answers
 * differently once the document has been invalidated.
 */
#include <fmt/core.h>

#include "core/dates.h"
#include "db/parameters.h"
#include "features/medical_reports/npez_service.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class NpezServiceTest : public CommandTest {
protected:
    // The endpoint ends in two slashes on purpose: the request must still join it to the path with
    // a single one. The town is given because it has to turn up in the address of the request.
    NpezServiceTest() {
        patient = add_patient("Novák", "780121/1234", {{"rid", "R-1"}, {"obec", "Praha"}});
        set_parameter(db, "npez_endpoint_elp", "https://npez.example/api//", "VARCHAR", "");
    }
    // Without extra columns the document has no state and no identifier set. The list of licence
    // groups has stray blanks and an empty entry, to be cleaned when the request is built. Extra
    // columns are appended and do not replace the four given here, so naming one of these again
    // would put it in the row twice.
    std::int64_t add_document(const Assignments& columns = {}) const {
        Assignments row{{"pacient_id", patient},
                        {"datum_vystaveni", "2024-03-01"},
                        {"cislo_dokladu", "P-1"},
                        {"skupiny_rp", " B, C1 ,,D"}};
        row.insert(row.end(), columns.begin(), columns.end());
        return db.insert("npez_posudky_zadanky", row);
    }
    // Without a reason the key is still sent, with the value null.
    json service(std::int64_t id, const std::string& action, const json& reason = nullptr) {
        return call("execute_npez_service",
                    {{"input", {{"documentId", id}, {"serviceAction", action}, {"reason", reason}}}});
    }
    // The day comes from the practice's local time, as the identifier and the stored time of
    // sending are expected to.
    std::string today() const { return local_now().format("%Y%m%d"); }

    std::int64_t patient = 0;
};

// A fixed day makes the results repeatable. The document's id is padded to six digits, so 42
// becomes 000042, while the longer 1234567 is kept whole. EZADANKA is shortened to EZ, but the
// lower-case spelling gives ELP: the kind is compared exactly.
TEST(NpezIdTest, CarriesTheDayTheIdAndACheckNumber) {
    EXPECT_EQ(medical_reports::new_npez_id("ELP", 7, 42, "20250102"), "NPEZ-ELP-20250102-000042-6C15");
    EXPECT_EQ(medical_reports::new_npez_id("EZADANKA", 1, 54, "20250102"), "NPEZ-EZ-20250102-000054-00D3");
    // The first 26 characters reach up to the dash after the id, which leaves the check number out
    // of the comparison.
    EXPECT_EQ(medical_reports::new_npez_id("ezadanka", 1, 1234567, "20250102").substr(0, 26),
              "NPEZ-ELP-20250102-1234567-");
}

TEST_F(NpezServiceTest, ASendIsBuiltLoggedAndAnsweredHere) {
    const auto id = add_document();
    // The action is trimmed and put in upper case before it is matched, and the reply returns it
    // in that form.
    const auto reply = service(id, " odeslat_elp ");
    // Computed with the same function as in the command, so this test is about where the
    // identifier ends up; its format is pinned by the test above.
    const std::string npez_id = medical_reports::new_npez_id("ELP", patient, id, today());
    EXPECT_THAT(reply, Has({{"success", true},
                            {"action", "ODESLAT_ELP"},
                            {"npezId", npez_id},
                            {"updatedDocument",
                             {{"statusNpez", "ODESLANO_NPEZ"},
                              {"sentToNpez", true},
                              {"issueDate", "01.03.2024"},
                              {"npezId", npez_id}}}}));
    const auto request = json::parse(reply["jsonRequest"].get<std::string>());
    EXPECT_EQ(request["endpoint"], "https://npez.example/api/posudky");
    // The request carries the date in ISO form, while the updated document in the same reply shows
    // it as 01.03.2024.
    EXPECT_EQ(request["datumVystaveni"], "2024-03-01");
    EXPECT_TRUE(request["platnostDo"].is_null());
    EXPECT_EQ(request["posuzovanaOsoba"]["rodneCislo"], "7801211234");
    EXPECT_EQ(request["posuzovanaOsoba"]["adresaBydliste"]["obec"], "Praha");
    // " B, C1 ,,D" is split at the commas, each part is trimmed and the empty one is left out. The
    // codes, for which nothing was stored, come as an empty array and not as null.
    EXPECT_EQ(request["posudekProRizeniMotorovychVozidel"]["skupinyRidicskehoOpravneni"], json({"B", "C1", "D"}));
    EXPECT_EQ(request["posudekProRizeniMotorovychVozidel"]["harmonizovaneKodyEU"], json::array());
    // Compared as raw text, since parsing would hide the indentation and which key comes first.
    EXPECT_THAT(reply["jsonRequest"].get<std::string>(), StartsWith("{\n  \"cisloDokladuPzs\": \"P-1\",\n"));
    EXPECT_EQ(json::parse(reply["rawResponse"].get<std::string>())["registrRidicuSync"], true);

    // An empty action is accepted too and adds a second entry to the log. The blank line between
    // "}" and "[" checked below is where the two entries meet.
    service(id, "");
    const auto log = rows(fmt::format("SELECT komunikacni_log FROM npez_posudky_zadanky WHERE id = {}", id)).at(0);
    EXPECT_THAT(log, StartsWith("["));
    EXPECT_THAT(log, HasSubstr(fmt::format("] ODESLÁNÍ DO NPEZ ({})\n--- POŽADAVEK ---\n{{", npez_id)));
    EXPECT_THAT(log, HasSubstr("}\n\n["));
    EXPECT_THAT(log, EndsWith("}"));
    EXPECT_THAT(rows(fmt::format("SELECT npez_id, DATE_FORMAT(npez_odeslano_at, '%Y%m%d') FROM npez_posudky_zadanky "
                                 "WHERE id = {}",
                                 id)),
                ElementsAre(npez_id + "|" + today()))
        << "the identifier stays, and the time is the practice's";
}

// Two documents are used: one without an identifier, which cannot be verified, and one inserted as
// already sent, which is verified, invalidated and verified again.
TEST_F(NpezServiceTest, VerificationTellsAnInvalidatedDocumentApart) {
    const auto unsent = add_document();
    const auto before = checksums();
    EXPECT_EQ(
        error_of("execute_npez_service", {{"input", {{"documentId", unsent}, {"serviceAction", " overit_stav "}}}}),
        "Tento doklad ještě nemá přidělený identifikátor NPEZ. Nejprve jej odešlete do NPEZ.");
    // The missing document is reported whatever the action is, here a mere "x".
    EXPECT_EQ(error_of("execute_npez_service", {{"input", {{"documentId", 999}, {"serviceAction", "x"}}}}),
              "Doklad NPEZ mezitím smazala jiná stanice; nic se neodeslalo.");

    // With this subtype the answer says that the drivers' register is not synchronised although
    // the document is active; the send in the test above reports the register as synchronised.
    const auto sent = add_document(
        {{"npez_id", "NPEZ-1"}, {"stav_npez", "ODESLANO_NPEZ"}, {"odeslano_npez", true}, {"podtyp", "ELP_ZBRANE"}});
    const auto active = service(sent, "OVERIT_STAV");
    EXPECT_THAT(json::parse(active["rawResponse"].get<std::string>()),
                Has({{"status", "ACTIVE"}, {"ezKartaVisible", true}, {"registrRidicuSynced", false}}));
    EXPECT_THAT(active["message"].get<std::string>(), StartsWith("Stav v NPEZ ověřen: doklad NPEZ-1 je platný"));

    // A reason made of blanks counts as none, and a standard sentence is stored instead. The sent
    // flag stays true after invalidation, so the state has to be read together with it to tell
    // whether a document is valid.
    const auto invalidated = service(sent, "Zneplatnit_Elp", "  ");
    EXPECT_EQ(invalidated["message"], "Posudek P-1 (NPEZ ID: NPEZ-1) byl zneplatněn.");
    EXPECT_THAT(invalidated["updatedDocument"],
                Has({{"statusNpez", "ZNEPLATNENO"},
                     {"sentToNpez", true},
                     {"invalidationReason",
                      "Zneplatnění posudku posuzujícím lékařem (oprava / změna zdravotní způsobilosti)"}}));
    // The same action as before the invalidation, with the stored state now deciding the answer.
    const auto checked = service(sent, "OVERIT_STAV");
    EXPECT_THAT(json::parse(checked["rawResponse"].get<std::string>()),
                Has({{"status", "INVALIDATED"},
                     {"ezKartaVisible", false},
                     {"registrRidicuSynced", false},
                     {"message",
                      "Elektronický lékařský posudek byl v centrálním úložišti NPEZ (eZdraví / Registr "
                      "řidičů) zneplatněn."}}));
    EXPECT_EQ(checked["message"], "Posudek P-1 (NPEZ ID: NPEZ-1) byl zneplatněn.");

    // An unsent document can be invalidated as well. Its reply carries a stand-by identifier with
    // the year alone and no check number: document 5 in 2025 would give NPEZ-ELP-2025-000005.
    const auto provisional = service(unsent, "ZNEPLATNIT_ELP", "oprava");
    EXPECT_EQ(provisional["npezId"], fmt::format("NPEZ-ELP-{}-{:06}", local_today().year, unsent));
    EXPECT_EQ(provisional["updatedDocument"]["npezId"], "") << "a provisional identifier is not stored";
    EXPECT_EQ(before.size(), checksums().size());
}

// Goes through saving with immediate sending, editing what was sent, a save under the wrong
// patient, and the values filled in for a nearly empty input.
TEST_F(NpezServiceTest, SavesADocumentAndSendsItWhenAsked) {
    // The input is read leniently. The number 7, the value true and an object become the texts
    // "7", "true" and {"a":1}; 8:05 gains its leading zero, an empty issue date becomes today, and
    // " ano " counts as yes. The document number, unlike the note in the edit below, keeps its
    // outer blanks.
    const auto saved = call("save_patient_npez_document", {{"input",
                                                            {{"patientId", patient},
                                                             {"category", 7},
                                                             {"docNumber", " Č-1 "},
                                                             {"issueDate", ""},
                                                             {"issueTime", "8:05"},
                                                             {"validUntil", "1.2.2030"},
                                                             {"internalNote", true},
                                                             {"replacesId", 0},
                                                             {"metadataJson", {{"a", 1}}},
                                                             {"sendToNpezNow", " ano "}}}});
    EXPECT_THAT(saved, Has({{"category", "7"},
                            {"docNumber", " Č-1 "},
                            {"issueDate", local_today().czech()},
                            {"issueTime", "08:05"},
                            {"validUntil", "01.02.2030"},
                            {"internalNote", "true"},
                            {"replacesId", 0},
                            {"metadataJson", "{\"a\":1}"},
                            {"examType", "PRAVIDELNA"},
                            {"statusNpez", "ODESLANO_NPEZ"},
                            {"sentToNpez", true}}));
    const auto id = saved["id"].get<std::int64_t>();

    // The document is now sent and valid, so the new number and the identifier in the input are
    // ignored without an error, while the note is trimmed and stored.
    const auto edited = call("save_patient_npez_document", {{"input",
                                                             {{"id", id},
                                                              {"patientId", patient},
                                                              {"docNumber", "jiné"},
                                                              {"internalNote", " jen poznámka "},
                                                              {"npezId", "podvrh"}}}});
    EXPECT_THAT(edited, Has({{"docNumber", " Č-1 "},
                             {"internalNote", "jen poznámka"},
                             {"npezId", saved["npezId"]},
                             {"statusNpez", "ODESLANO_NPEZ"}}))
        << "a valid document takes only its note";
    EXPECT_EQ(edited["communicationLog"], saved["communicationLog"]) << "the verification logs nothing";

    const auto other = add_patient("Jiný", "800101/0001");
    // The id exists but belongs to the first patient, so the save is refused and the document is
    // not moved to the other one.
    EXPECT_EQ(error_of("save_patient_npez_document", {{"input", {{"id", id}, {"patientId", other}}}}),
              "Chyba při aktualizaci posudku / žádanky: doklad NPEZ patří jinému pacientovi, proto se nic neuložilo");
    // "no" leaves the document local and without an identifier; category and subtype get their
    // default values.
    const auto local =
        call("save_patient_npez_document", {{"input", {{"patientId", patient}, {"sendToNpezNow", "no"}}}});
    EXPECT_THAT(local, Has({{"statusNpez", "LOKALNI"}, {"category", "ELP"}, {"docSubtype", "ELP_RP"}, {"npezId", ""}}));
    // The patient is the one field shown to be required: the save just above passed with little
    // else.
    EXPECT_THAT(error_of("save_patient_npez_document", {{"input", {{"docNumber", "x"}}}}),
                HasSubstr("missing field `patientId`"));
}

}  // namespace
}  // namespace talvoran::test
