/*
 * Runs the commands behind medical reports against a database and checks the reply, the rows left
 * behind and the refusal text. The tests cover deleting documents, the list of assessment offices,
 * and saving a patient's finding or a document. They set the scene with direct SQL or an import
 * file, then call a command; where a refusal must change nothing, they compare rows, counts or
 * checksums with the state before. Work at several stations is played out step by step: the
 * stations read first and save later, sending what they read as `read`, so the order of these
 * steps decides the outcome.
 */
#include <fmt/core.h>

#include <functional>

#include "features/medical_reports/health_assessment.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class MedicalReportsTest : public CommandTest {
protected:
    // Inserts the row directly instead of through the save command, so a test can pair any state
    // with any sent flag, such as LOKALNI with sent true.
    std::int64_t add_document(std::int64_t patient, const std::string& state, bool sent) const {
        return db.insert("npez_posudky_zadanky", {{"pacient_id", patient},
                                                  {"datum_vystaveni", "2024-03-01"},
                                                  {"stav_npez", state},
                                                  {"odeslano_npez", sent}});
    }
    // Gives one line per address with line breaks shown as "/", so "OSSZ Praha\nKřižíkova 1" reads
    // "OSSZ Praha/Křižíkova 1". The id breaks ties between equal poradi values and keeps the order
    // stable.
    std::vector<std::string> addresses() const {
        return rows("SELECT popis, REPLACE(adresa, '\\n', '/'), poradi FROM adresy_posouzeni_zs ORDER BY poradi, id");
    }
};

// Deletion is refused only when the state is ODESLANO_NPEZ and the sent flag is true. Each of the
// other pairs below lacks one of the two and must go through.
TEST_F(MedicalReportsTest, ADocumentSentAndValidIsNotDeleted) {
    const auto patient = add_patient();
    const auto other = add_patient("Jiný", "800101/0001");
    const std::tuple<std::string, bool, bool> cases[] = {
        {"ODESLANO_NPEZ", true, false}, {"ODESLANO_NPEZ", false, true}, {"LOKALNI", true, true},
        {"ZNEPLATNENO", true, true},    {"CHYBA", false, true},
    };
    for (const auto& [state, sent, deleted] : cases) {
        const auto id = add_document(patient, state, sent);
        const json arguments{{"documentId", id}, {"patientId", patient}};
        if (deleted) {
            EXPECT_EQ(call("delete_patient_npez_document", arguments), true) << state;
        } else {
            EXPECT_THAT(error_of("delete_patient_npez_document", arguments),
                        StartsWith("Posudek již byl odeslán do centrálního systému NPEZ (eZdraví) a je platný."));
        }
        // Counting by id keeps the check apart from the first case's document, which stays in the
        // table for the rest of the loop.
        EXPECT_EQ(count(fmt::format("npez_posudky_zadanky WHERE id = {}", id)), deleted ? 0 : 1) << state;
    }
    // The foreign document is local and unsent, so its state would allow deletion and the owner is
    // the one thing left to refuse it for.
    const auto foreign = add_document(other, "LOKALNI", false);
    EXPECT_EQ(error_of("delete_patient_npez_document", {{"documentId", foreign}, {"patientId", patient}}),
              "Chyba při mazání posudku / žádanky: posudek / žádanka patří jinému pacientovi, proto se nic nesmazalo");
    EXPECT_EQ(count(fmt::format("npez_posudky_zadanky WHERE id = {}", foreign)), 1) << "another patient's document";
}

// Reading the finding has a side effect: an empty address table is filled during the read, from
// the export file if it is usable and otherwise from two built-in offices. The table is emptied
// before each of the three scenes because existing rows stop the filling.
TEST_F(MedicalReportsTest, AnEmptyAddresseeListFillsItself) {
    db.execute("DELETE FROM adresy_posouzeni_zs");
    const auto reply = call("get_patient_posouzeni_zs", {{"patientId", add_patient()}});
    // The exact size pins the set of keys: a field added to or dropped from the reply fails here,
    // which a partial match would let pass.
    EXPECT_EQ(reply["data"].size(), 17U);
    EXPECT_EQ(reply["data"]["posouzeniZsAdresa"], "");
    EXPECT_THAT(reply["addresses"],
                Has(json::array({{{"popis", "OSSZ Chrudim"}, {"adresa", "OSSZ Chrudim\n53755 Chrudim"}, {"poradi", 1}},
                                 {{"popis", "OSSZ Jihlava"}, {"poradi", 2}}})));

    db.execute("DELETE FROM adresy_posouzeni_zs");
    const auto patient = add_patient("Jiný", "800101/0001");
    // The first row tests trimming, both \r\n and a lone \r as line breaks, and a third column
    // that is ignored. The second is blank in both columns and takes no number, so the next row
    // becomes 2 and not 3. The third has no address column and is decoded once: "&amp;lt;" becomes
    // "&lt;", not "<". In the last, &#13; turns into a line break and the control character &#1;
    // disappears.
    sandbox.write("export/Adresy_posouzeni_zs.xml",
                  "<RESULTSET>"
                  "<ROW MODID=\"1\"><COL><DATA> OSSZ Praha &amp; okolí </DATA></COL>"
                  "<COL><DATA> OSSZ Praha\r\nKřižíkova 1\rPraha </DATA></COL><COL><DATA>x</DATA></COL></ROW>"
                  "<ROW><COL><DATA></DATA></COL><COL><DATA> </DATA></COL></ROW>"
                  "<ROW><COL><DATA>&amp;lt;Brno</DATA></COL></ROW>"
                  "<ROW><COL><DATA>OSSZ Brno-m&#x11B;sto</DATA></COL>"
                  "<COL><DATA>OSSZ Brno&#13;Křenová 1&#13;602 00 Brno&#1;</DATA></COL></ROW>"
                  "</RESULTSET>");
    call("get_patient_posouzeni_zs", {{"patientId", patient}});
    // Character references are read as the take-over reads them.
    EXPECT_THAT(addresses(), ElementsAre("OSSZ Praha & okolí|OSSZ Praha/Křižíkova 1/Praha|1", "&lt;Brno||2",
                                         "OSSZ Brno-město|OSSZ Brno/Křenová 1/602 00 Brno|3"));
    // The export file is still in place, so a second import would show as more than three rows.
    call("get_patient_posouzeni_zs", {{"patientId", patient}});
    EXPECT_EQ(count("adresy_posouzeni_zs"), 3) << "a list that has rows is left alone";

    db.execute("DELETE FROM adresy_posouzeni_zs");
    // The byte 0xFF cannot occur in UTF-8, so the whole file is rejected.
    sandbox.write("export/Adresy_posouzeni_zs.xml", "<ROW><COL><DATA>\xFF</DATA></COL></ROW>");
    call("get_patient_posouzeni_zs", {{"patientId", patient}});
    EXPECT_THAT(addresses(),
                ElementsAre("OSSZ Chrudim|OSSZ Chrudim/53755 Chrudim|1", "OSSZ Jihlava|OSSZ Jihlava/58601 Jihlava|2"))
        << "a file that is not UTF-8 gives the built-in offices";
}

// A save replaces the whole list: stored addresses missing from the items go, items with a known
// id keep it, and a failure at any item must leave the former list as it was. No `read` is sent
// here, so the rules for merging with other stations are not in play.
TEST_F(MedicalReportsTest, SavesTheAddresseeListWholeOrNotAtAll) {
    const auto listed = call("get_patient_posouzeni_zs", {{"patientId", add_patient()}})["addresses"];
    const std::int64_t first = listed.at(0)["id"];
    // The first item has a blank name, which is taken from the first line of its address and
    // trimmed, while the address keeps the blank before its line break. Its poradi 9 is ignored,
    // since numbers follow the position in the list. The empty second item is dropped but still
    // uses up its position, so Beroun gets 3 and not 2.
    const json items =
        json::array({{{"id", first}, {"popis", " "}, {"adresa", " OSSZ Kolín \nNádražní 2 "}, {"poradi", 9}},
                     {{"popis", ""}, {"adresa", ""}},
                     {{"popis", "OSSZ Beroun"}, {"adresa", ""}}});
    const auto saved = call("save_adresy_posouzeni_zs", {{"items", items}});
    EXPECT_THAT(
        saved,
        Has(json::array({{{"id", first}, {"popis", "OSSZ Kolín"}, {"adresa", "OSSZ Kolín \nNádražní 2"}, {"poradi", 1}},
                         {{"popis", "OSSZ Beroun"}, {"adresa", ""}, {"poradi", 3}}})));

    // An address that the list read and another station deleted meanwhile is not written anew, nor the rest.
    const std::int64_t beroun = saved.at(1)["id"];
    db.execute("DELETE FROM adresy_posouzeni_zs WHERE id = ?", beroun);
    // Taken after the row is deleted, so that the comparison below sees nothing but what the
    // refused save did.
    const auto without = checksums();
    // The first item is valid and would change Kolín's address to "x". The checksums show that the
    // refusal of the second item holds it back too.
    EXPECT_EQ(error_of("save_adresy_posouzeni_zs",
                       {{"items", json::array({{{"id", first}, {"popis", "OSSZ Kolín"}, {"adresa", "x"}},
                                               {{"id", beroun}, {"popis", "OSSZ Beroun"}, {"adresa", "y"}}})}}),
              "Adresáta „OSSZ Beroun“ mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(checksums(), without);
    // Puts the deleted row back under its old id, because the check after the next failure expects
    // both addresses.
    db.insert("adresy_posouzeni_zs", {{"id", beroun}, {"popis", "OSSZ Beroun"}, {"adresa", ""}, {"poradi", 3}});

    // A is numbered 1 and B 2, so the failure strikes at B. Anything done for A, and the removal
    // of the former rows, must then be rolled back.
    fail_on("INSERT ON adresy_posouzeni_zs", "NEW.poradi = 2");
    EXPECT_THAT(
        error_of("save_adresy_posouzeni_zs",
                 {{"items", json::array({{{"popis", "A"}, {"adresa", "a"}}, {{"popis", "B"}, {"adresa", "b"}}})}}),
        StartsWith("Chyba při ukládání adresy OSSZ: "));
    EXPECT_THAT(addresses(), ElementsAre("OSSZ Kolín|OSSZ Kolín /Nádražní 2|1", "OSSZ Beroun||3"))
        << "the former list stays whole";
    stop_failing();
    // A null name is refused as a wrong type and is not treated as a blank one, which would take
    // its name from the address.
    EXPECT_THAT(error_of("save_adresy_posouzeni_zs", {{"items", json::array({{{"popis", nullptr}, {"adresa", "a"}}})}}),
                HasSubstr("invalid type: null"));
    EXPECT_EQ(count("adresy_posouzeni_zs"), 2);
    // An empty list is a valid save and not an error.
    EXPECT_EQ(call("save_adresy_posouzeni_zs", {{"items", json::array()}}), json::array());
}

// Each station changes, adds or removes addresses from one read of the list: every change stays, and where two
// stations changed the same address the later is refused, naming it.
TEST_F(MedicalReportsTest, AddressesChangedAtSeveralStationsFromOneReadAllStay) {
    using Change = std::function<void(json&)>;
    // Positions refer to the station's own copy as it was read, so what other stations saved in
    // the meantime does not shift them.
    const auto set = [](std::size_t at, std::string adresa) -> Change {
        return [at, adresa](json& list) { list[at]["adresa"] = adresa; };
    };
    // A new address carries id 0 and poradi 0; the save gives it its real place in the list.
    const auto add = [](std::string popis) -> Change {
        return [popis](json& list) { list.push_back({{"id", 0}, {"popis", popis}, {"adresa", popis}, {"poradi", 0}}); };
    };
    const auto remove = [](std::size_t at) -> Change { return [at](json& list) { list.erase(at); }; };
    // Each change belongs to a station of its own, and the stations save in the order of the list.
    // An empty `refusal` means that every save is expected to pass.
    struct Case {
        std::string_view name;
        std::vector<Change> changes;
        std::vector<std::string> after;
        std::string refusal;
    };
    // Where both stations add an address, the later save puts its own first: the second station
    // sends Kolín, Beroun and Mělník, and Nymburk, stored by the first, moves behind them to 4.
    // Numbers close up after a removal, so with Kolín gone Beroun becomes 1. In the refused cases
    // the rows are those left by the first station.
    for (const Case& each : {
             Case{"two addresses changed",
                  {set(0, "Kolín 2"), set(1, "Beroun 2")},
                  {"OSSZ Kolín|Kolín 2|1", "OSSZ Beroun|Beroun 2|2"},
                  ""},
             Case{"an address added at each",
                  {add("OSSZ Nymburk"), add("OSSZ Mělník")},
                  {"OSSZ Kolín|Kolín|1", "OSSZ Beroun|Beroun|2", "OSSZ Mělník|OSSZ Mělník|3",
                   "OSSZ Nymburk|OSSZ Nymburk|4"},
                  ""},
             Case{"one removed, another changed", {remove(0), set(1, "Beroun 2")}, {"OSSZ Beroun|Beroun 2|1"}, ""},
             Case{"three stations",
                  {set(0, "Kolín 2"), add("OSSZ Nymburk"), remove(1)},
                  {"OSSZ Kolín|Kolín 2|1", "OSSZ Nymburk|OSSZ Nymburk|2"},
                  ""},
             Case{"one address changed at both",
                  {set(0, "Kolín 2"), set(0, "Kolín 3")},
                  {"OSSZ Kolín|Kolín 2|1", "OSSZ Beroun|Beroun|2"},
                  "U adresy „OSSZ Kolín“: pole „Adresa“ mezitím změnila jiná stanice: nyní obsahuje „Kolín 2“. Nic "
                  "nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložená hodnota je uvedena u pole; "
                  "uložením znovu ji přepíšete."},
             Case{"removed at one, changed at the other",
                  {remove(0), set(0, "Kolín 3")},
                  {"OSSZ Beroun|Beroun|1"},
                  "Adresu „OSSZ Kolín“, kterou jste upravili, mezitím jiná stanice ze seznamu odebrala. Nic nebylo "
                  "uloženo a co jste zapsali, zůstalo ve formuláři: uložte znovu, nebo formulář zavřete a otevřete "
                  "znovu."},
             Case{"changed at one, removed at the other",
                  {set(0, "Kolín 2"), remove(0)},
                  {"OSSZ Kolín|Kolín 2|1", "OSSZ Beroun|Beroun|2"},
                  "Adresu „OSSZ Kolín“, kterou jste odebrali, mezitím změnila jiná stanice: pole „Adresa“ nyní "
                  "obsahuje „Kolín 2“. Nic nebylo uloženo a co jste zapsali, zůstalo ve formuláři: uložte znovu, "
                  "nebo formulář zavřete a otevřete znovu."},
         }) {
        db.execute("DELETE FROM adresy_posouzeni_zs");
        db.execute(
            "INSERT INTO adresy_posouzeni_zs (popis, adresa, poradi) VALUES ('OSSZ Kolín', 'Kolín', 1), "
            "('OSSZ Beroun', 'Beroun', 2)");
        std::vector<std::unique_ptr<Workstation>> stations;
        std::vector<json> reads;
        // All stations read before any of them saves. If each read just before its own save, the
        // second would already see the first one's change and no conflict could arise.
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            stations.push_back(another_workstation());
            reads.push_back(stations.back()->call("get_patient_posouzeni_zs", {{"patientId", 0}})["addresses"]);
        }
        std::string refused;
        Refusal told;
        for (std::size_t i = 0; i < each.changes.size(); ++i) {
            json items = reads[i];
            each.changes[i](items);
            // `read` is the list before the change. Comparing it with the items shows what this
            // station changed, and comparing it with the stored rows shows what others did.
            const Reply reply = stations[i]->run("save_adresy_posouzeni_zs", {{"items", items}, {"read", reads[i]}});
            // The comma keeps both assignments under the `if`, so the sentence and its details
            // come from the same reply.
            if (!reply.ok) refused = reply.text, told = reply.refusal;
        }
        EXPECT_EQ(refused, each.refusal) << each.name;
        // Beside the sentence, the address by its key in the list.
        if (!refused.empty()) {
            EXPECT_NE(told.kind, RefusalKind::other) << each.name;
            ASSERT_EQ(told.fields.size(), 1u) << each.name;
            EXPECT_THAT(told.fields[0].key, StartsWith("items.")) << each.name;
        }
        // Checked after refusals as well: the refused station must leave no trace and the earlier
        // saves must stay.
        EXPECT_EQ(addresses(), each.after) << each.name;
    }
}

// Texts are trimmed and blank ones stored as NULL. The date 5.3.2024 becomes 2024-03-05, and a
// date that cannot be read, such as "nevím", becomes NULL without failing the save.
TEST_F(MedicalReportsTest, SavesThePatientsFinding) {
    const auto patient = add_patient();
    call("save_patient_posouzeni_zs", {{"input",
                                        {{"patientId", patient},
                                         {"contactAddress", " Hlavní 1 "},
                                         {"posouzeniZsVyzadano", "5.3.2024"},
                                         {"posouzeniZsLhuta", "nevím"},
                                         {"posouzeniZsDg", "I10"},
                                         {"posouzeniZsSubj", "  "}}}});
    EXPECT_THAT(
        rows(fmt::format("SELECT kontaktni_adresa, posouzeni_zs_vyzadano, COALESCE(posouzeni_zs_lhuta, 'NULL'), "
                         "COALESCE(posouzeni_zs_subj, 'NULL') FROM pacienti WHERE id = {}",
                         patient)),
        ElementsAre("Hlavní 1|2024-03-05|NULL|NULL"));
    // A stored NULL comes back as an empty string, as the unreadable deadline shows.
    EXPECT_THAT(call("get_patient_posouzeni_zs", {{"patientId", patient}})["data"],
                Has({{"contactAddress", "Hlavní 1"},
                     {"posouzeniZsVyzadano", "2024-03-05"},
                     {"posouzeniZsLhuta", ""},
                     {"posouzeniZsDg", "I10"}}));
    EXPECT_EQ(error_of("save_patient_posouzeni_zs", {{"input", {{"patientId", 999}}}}), deleted_elsewhere);
    EXPECT_EQ(error_of("get_patient_posouzeni_zs", {{"patientId", 999}}),
              "Pacienta mezitím smazala jiná stanice; nález pro posouzení ZS se nenačetl.");
    // Without a patient the addressees alone are read.
    EXPECT_FALSE(call("get_patient_posouzeni_zs", {{"patientId", 0}})["addresses"].empty());
    fail_on("UPDATE ON pacienti");
    EXPECT_THAT(error_of("save_patient_posouzeni_zs", {{"input", {{"patientId", patient}}}}),
                StartsWith("Chyba při ukládání Lékařského nálezu pro posouzení ZS: "));
}

// Two stations save from the same read. A field conflicts when this station changed it and the
// stored value is neither the one read nor the one now sent; one conflict holds back the whole
// save, including fields that nobody else touched.
TEST_F(MedicalReportsTest, AFieldChangedElsewhereSinceTheReportWasReadIsRefusedAndOtherFieldsPass) {
    const auto patient = add_patient();
    const auto other = another_workstation();
    json finding = call("get_patient_posouzeni_zs", {{"patientId", patient}})["data"];
    finding["patientId"] = patient;
    // The reply to this save serves as the state that both stations read, so it is used below both
    // as the base of the input and as `read`.
    json document = call("save_patient_npez_document",
                         {{"input", {{"patientId", patient}, {"issueDate", "2024-03-01"}, {"conditionText", ""}}}});
    for (const char* listed_only :
         {"statusNpez", "sentToNpez", "npezSentAt", "npezInvalidatedAt", "invalidationReason", "communicationLog"}) {
        document.erase(listed_only);
    }
    // Sends the document between two cases. The third case still saves from the copy read before
    // the sending, so it also shows that a changed state alone is no conflict.
    const auto sent_document = [&] {
        call("execute_npez_service", {{"input", {{"documentId", document["id"]}, {"serviceAction", "ODESLAT_ELP"}}}});
    };
    // Both stations change `key`, while `other_key` is changed here alone. `stored` selects the
    // two in that order, joined by "|".
    const struct {
        std::string command;
        json read;
        std::function<void()> before;
        std::string key;
        std::string label;
        std::string other_key;
        std::string stored;
    } cases[] = {
        {"save_patient_posouzeni_zs", finding, [] {}, "posouzeniZsDg", "Diagnózy", "posouzeniZsSubj",
         "SELECT CONCAT(posouzeni_zs_dg, '|', posouzeni_zs_subj) FROM pacienti"},
        {"save_patient_npez_document", document, [] {}, "conditionText", "Podmínka / omezení", "internalNote",
         "SELECT CONCAT(podminka_text, '|', poznamka_interni) FROM npez_posudky_zadanky"},
        // A document sent and valid takes only the doctor's note, compared as well.
        {"save_patient_npez_document", document, sent_document, "internalNote", "Interní poznámka lékaře",
         "conditionText", "SELECT CONCAT(poznamka_interni, '|', podminka_text) FROM npez_posudky_zadanky"},
    };
    // The order matters: the second and third cases share one document, and `before` of the third
    // changes it for good.
    for (const auto& one : cases) {
        one.before();
        const auto save = [&](Workstation& station, const json& changes) {
            json input = one.read;
            input.update(changes);
            return station.run(one.command, {{"input", input}, {"read", one.read}});
        };
        const std::string elsewhere = "Z druhé stanice " + one.key;
        const Reply first = save(*other, {{one.key, elsewhere}});
        ASSERT_TRUE(first.ok) << one.key << first.text;
        const auto before = checksums();
        // Sends one conflicting field with one harmless field, so that the checksums below would
        // reveal a partial save.
        EXPECT_THAT(save(workstation, {{one.key, "Z této stanice"}, {one.other_key, "Také"}}).text,
                    StartsWith(fmt::format("Pole „{}“ mezitím změnila jiná stanice: nyní obsahuje „{}“.", one.label,
                                           elsewhere)));
        EXPECT_EQ(checksums(), before) << one.key;
        // The page sends the other's value of a field that the person left alone.
        EXPECT_TRUE(save(workstation, {{one.key, elsewhere}, {one.other_key, "Jen zde"}}).ok) << one.key;
        // For the sent document the other field is conditionText, which is dropped without an
        // error, so its half stays empty. In the first two cases it holds "Jen zde".
        EXPECT_THAT(rows(one.stored), ElementsAre(elsewhere + "|" + (one.key == "internalNote" ? "" : "Jen zde")))
            << one.key;
        // Without this reset the second case would leave "Jen zde" in the note that the third case
        // claims to have read as empty, and its first save would already be refused.
        db.execute("UPDATE npez_posudky_zadanky SET podminka_text = '', poznamka_interni = ''");
    }
}

}  // namespace
}  // namespace talvoran::test
