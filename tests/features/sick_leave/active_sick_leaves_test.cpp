/*
 * Checks the list of running sick leaves, the deletion of one certificate and the bulk
 * confirmation that leaves go on. Certificates are inserted directly, the commands act on them,
 * and the results are read back from the reply and the columns. Table checksums taken before and
 * after show that a refused or failed command changed nothing. The bulk tests separate three kinds
 * of selected id: running ones are extended, ended ones are passed over, and deleted ones make the
 * whole selection fail.
 */
#include "db/error.h"
#include "sick_leave_fixture.h"

namespace talvoran::test {
namespace {

class ActiveSickLeavesTest : public SickLeaveTest {
protected:
    // Listed certificates must have been sent, so this flag is set on top of the given columns. A
    // test can still add an end mark to get a sent certificate that is not running.
    std::int64_t add_running(std::int64_t patient_id, const std::string& number, Assignments columns = {}) const {
        columns.push_back({"odeslana_cssz", true});
        return add_certificate(patient_id, number, std::move(columns));
    }
    std::vector<std::int64_t> listed_ids() {
        std::vector<std::int64_t> ids;
        for (const auto& row : call("get_active_sick_leaves")) ids.push_back(row["id"].get<std::int64_t>());
        return ids;
    }
    json bulk(json input) { return call("bulk_extend_sick_leaves", {{"input", std::move(input)}}); }
};

TEST_F(ActiveSickLeavesTest, ListsSentUnendedCertificatesByPatient) {
    db.insert(
        "pracoviste",
        {{"id", 3}, {"icz", "1"}, {"icp", "1"}, {"pcz", "000"}, {"odbornost_kod", "001"}, {"nazev", "Chirurgie"}});
    const auto adam = add_patient("Novák", "800101/0004", {{"jmeno", "Adam"}, {"pracoviste_id", 3}});
    const auto zdenek = add_patient("Novák", "800101/0005", {{"jmeno", "Zdeněk"}});
    const auto older = add_running(zdenek, "Z1", {{"datum_vystaveni", "2024-03-05"}});
    const auto newer = add_running(zdenek, "Z2");
    const auto first = add_running(adam, "A1", {{"diagnoza_vstupni", "J069"}});
    add_certificate(adam, "unsent");
    add_running(adam, "ended", {{"ukoncena_stav", true}});
    add_running(adam, "decided", {{"datum_ukonceni_rozhodnuti", "2024-03-10"}});
    // A last day takes the certificate off the list even when it lies far ahead; the date is not
    // compared with today.
    add_running(adam, "future last day", {{"neschopnost_do", "2099-01-01"}});
    add_running(adam, "cancelled", {{"typ_pn", "stornovaná"}});
    db.insert("neschopenky", {{"cislo_pn", "no patient"}, {"odeslana_cssz", true}});

    // Both patients are called Novák, so the first name decides and Adam's certificate leads
    // although it was inserted last. Zdeněk's later certificate precedes his earlier one.
    EXPECT_EQ(listed_ids(), (std::vector<std::int64_t>{first, newer, older}));
    // The patient's id does not narrow the list: the third row checked below still belongs to
    // Zdeněk.
    const json list = call("get_active_sick_leaves", {{"patientId", adam}});
    EXPECT_EQ(list[0], json({{"id", first},
                             {"patientId", adam},
                             {"patientLastName", "Novák"},
                             {"patientFirstName", "Adam"},
                             {"patientBirthNumber", "800101/0004"},
                             {"workplaceId", 3},
                             {"decisionNumber", "A1"},
                             {"pnType", "standard"},
                             {"issueDate", ""},
                             {"fromDate", ""},
                             {"confirmedDate", ""},
                             {"confirmedAsOfDate", ""},
                             {"checkupDate", ""},
                             {"diagnosisEntry", "J069"},
                             {"diagnosisChange", ""},
                             {"sentToCssz", true}}));
    EXPECT_THAT(list[2], Has({{"workplaceId", 1}, {"issueDate", "05.03.2024"}}));
}

TEST_F(ActiveSickLeavesTest, DeletesOnlyTheNamedPatientsCertificate) {
    const auto other = add_patient("Svoboda", "800101/0004");
    const auto id = add_running(patient, "A1");
    // The command compares the owner as well as the id, so a wrong patient gets an error and the
    // row stays.
    EXPECT_EQ(error_of("delete_patient_sick_leave", {{"patientId", other}, {"sickLeaveId", id}}),
              fmt::format("Chyba při mazání záznamu neschopenky #{}: neschopenka patří jinému pacientovi, proto se nic "
                          "nesmazalo",
                          id));
    EXPECT_EQ(count("neschopenky"), 1);
    EXPECT_EQ(call("delete_patient_sick_leave", {{"patientId", patient}, {"sickLeaveId", id}}), nullptr);
    // The same call again finds no row and reports that, instead of passing as a success.
    EXPECT_EQ(error_of("delete_patient_sick_leave", {{"patientId", patient}, {"sickLeaveId", id}}), deleted_before);
    EXPECT_EQ(count("neschopenky"), 0);
    EXPECT_EQ(error_of("delete_patient_sick_leave", {{"patientId", patient}, {"sickLeaveId", 1.5}}),
              "invalid args `sickLeaveId` for command `delete_patient_sick_leave`: invalid type: floating point `1.5`, "
              "expected i64");
    const auto kept = add_running(patient, "A2");
    // Set up last, because from here on deletions from the table fail. The error must carry both
    // the command's own beginning and the database's text.
    fail_on("DELETE ON neschopenky");
    EXPECT_THAT(error_of("delete_patient_sick_leave", {{"patientId", patient}, {"sickLeaveId", kept}}),
                testing::AllOf(StartsWith(fmt::format("Chyba při mazání záznamu neschopenky #{}: ", kept)),
                               EndsWith("forced failure")));
}

TEST_F(ActiveSickLeavesTest, ConfirmsTheChosenCertificatesAndPutsTheEntryOnTop) {
    // Three kinds of older log: only blanks, a real entry followed by empty lines, and NULL in c,
    // which is not selected.
    const auto a = add_running(patient, "A", {{"komunikacni_log", "  \n"}});
    const auto b = add_running(patient, "B", {{"komunikacni_log", "01.03.2025 08:00:00\nOdeslání neschopenky\n\n\n"}});
    const auto c = add_running(patient, "C");
    const auto ended = add_certificate(patient, "D", {{"odeslana_cssz", true}, {"neschopnost_do", "2025-03-01"}});

    // The repeated id counts once and the ended certificate is passed over without an error, so
    // four ids give two extensions.
    const json reply = bulk({{"sickLeaveIds", {b, a, a, ended}}, {"confirmedDate", "5.3.2025"}});
    EXPECT_EQ(reply["extendedCount"], 2);
    EXPECT_EQ(reply["message"],
              "Hromadně prodlouženy 2 neschopenky ke dni 05.03.2025 (režim Test, "
              "https://nenastaveno.invalid/B2B/).");
    // The items are the whole list of running leaves after the change, so c appears with no
    // confirmation. With no separate as-of day given, the confirmation day fills both dates.
    EXPECT_THAT(reply["items"], Has({{{"id", c}, {"confirmedDate", ""}},
                                     {{"id", b}, {"confirmedDate", "05.03.2025"}, {"confirmedAsOfDate", "05.03.2025"}},
                                     {{"id", a}, {"confirmedDate", "05.03.2025"}}}));
    const std::string entry = "\nPotvrzení o trvání DPN (ke dni 05.03.2025)";
    // The time stamp and the entry, with no empty older log after them.
    EXPECT_THAT(column(a, "komunikacni_log"), EndsWith(entry));
    // The stamp "DD.MM.YYYY HH:MM:SS" has 10 + 1 + 8 = 19 characters; the line break after it is
    // already part of entry.
    EXPECT_EQ(column(a, "komunikacni_log").size(), 19 + entry.size());
    // The empty lines at the end of the old log are gone, and one blank line parts it from the new
    // entry.
    EXPECT_THAT(column(b, "komunikacni_log"), EndsWith(entry + "\n\n01.03.2025 08:00:00\nOdeslání neschopenky"));
    EXPECT_EQ(column(c, "COALESCE(komunikacni_log, 'NULL')"), "NULL");

    // As typed, blanks aside; a second run stands above the first.
    const json again =
        bulk({{"sickLeaveIds", {b}}, {"confirmedDate", "6.3.2025"}, {"confirmedAsOfDate", " 2025-03-10 "}});
    // The message and log repeat the as-of day in the form typed, while the columns receive real
    // dates.
    EXPECT_THAT(again["message"].get<std::string>(), HasSubstr(" ke dni 2025-03-10 (režim"));
    EXPECT_EQ(column(b, "CONCAT_WS('|', datum_potvrzeni_trvani, datum_trvani_ke_dni)"), "2025-03-06|2025-03-10");
    EXPECT_THAT(column(b, "komunikacni_log"),
                testing::MatchesRegex(".*ke dni 2025-03-10\\)\n\n.*ke dni 05.03.2025\\)\n\n.*Odeslání neschopenky"));
}

TEST_F(ActiveSickLeavesTest, AnEmptySelectionMeansAllAndNothingSelectedChangesNothing) {
    const auto a = add_running(patient, "A");
    const auto b = add_running(patient, "B");
    // With neither ids nor dates given, the running leaves are confirmed as of today.
    const json all = bulk(json::object());
    EXPECT_EQ(all["extendedCount"], 2);
    EXPECT_THAT(all["message"].get<std::string>(), HasSubstr(" ke dni " + today_czech() + " (režim Test"));
    EXPECT_EQ(column(a, "datum_trvani_ke_dni"), today_iso());
    EXPECT_EQ(column(b, "datum_potvrzeni_trvani"), today_iso());

    const auto ended = add_running(patient, "C", {{"ukoncena_stav", true}});
    // Taken after the last insert, so only the command itself could change the checksums.
    const auto before = checksums();
    // The id exists but its leave has ended: that is an ordinary reply with a count of zero, not
    // an error as for a deleted certificate.
    const json none = bulk({{"sickLeaveIds", {ended}}});
    EXPECT_EQ(none, json({{"extendedCount", 0},
                          {"message", "Žádná aktivní neschopenka nebyla vybrána k prodloužení."},
                          {"items", call("get_active_sick_leaves")}}));
    EXPECT_EQ(checksums(), before);
}

// A selection of which another station deleted some or all is refused whole: none is told as extended that is not,
// and the rest is not extended without it.
TEST_F(ActiveSickLeavesTest, ASelectionWithACertificateDeletedElsewhereExtendsNone) {
    const auto a = add_running(patient, "A");
    const auto b = add_running(patient, "B");
    const auto gone = add_running(patient, "C");
    db.execute("DELETE FROM neschopenky WHERE id = ?", gone);
    const auto before = checksums();
    // The wording depends on how much is gone: the single selected id, several ids none of which
    // exists, or only some of them. In the third case a and b are still there and must stay
    // unextended.
    for (const auto& [ids, sentence] : std::initializer_list<std::pair<json, std::string_view>>{
             {{gone}, "Neschopenku mezitím smazala jiná stanice; nic se neuložilo."},
             {{gone, gone + 1000}, "Vybrané neschopenky mezitím smazala jiná stanice; nic se neuložilo."},
             {{a, gone, b}, "Některé z vybraných neschopenek mezitím smazala jiná stanice; nic se neuložilo."},
         }) {
        EXPECT_EQ(error_of("bulk_extend_sick_leaves", {{"input", {{"sickLeaveIds", ids}}}}), sentence) << ids.dump();
    }
    EXPECT_EQ(checksums(), before);
}

TEST_F(ActiveSickLeavesTest, AFailedConfirmationChangesNoCertificate) {
    const auto a = add_running(patient, "A");
    const auto b = add_running(patient, "B");
    const auto before = checksums();
    // Besides text that is no date, a day and a month that the calendar lacks are refused, and the
    // message quotes the input as typed.
    for (const char* date : {"31.2.2025", "nevím", "2025-13-01"}) {
        EXPECT_EQ(error_of("bulk_extend_sick_leaves", {{"input", {{"confirmedAsOfDate", date}}}}),
                  fmt::format("Neplatné datum '{}'. Zadejte DD.MM.RRRR.", date));
    }
    // The failure hits only b, so a could already be updated when it comes; equal checksums prove
    // that such an update does not remain.
    fail_on("UPDATE ON neschopenky", fmt::format("NEW.id = {}", b));
    EXPECT_THAT(error_of("bulk_extend_sick_leaves", {{"input", {{"sickLeaveIds", {a, b}}}}}),
                testing::AllOf(StartsWith("Chyba při aktualizaci neschopenky: "), EndsWith("forced failure")));
    EXPECT_EQ(checksums(), before);
    // Leaving out the ids selects the running leaves, but an explicit null is a type error.
    EXPECT_EQ(error_of("bulk_extend_sick_leaves", {{"input", {{"sickLeaveIds", nullptr}}}}),
              "invalid args `input` for command `bulk_extend_sick_leaves`: invalid type: null, expected a sequence");
    // The input may also be an array with its fields by position; five elements are more than it
    // takes.
    EXPECT_EQ(error_of("bulk_extend_sick_leaves", {{"input", {json::array(), "", "", nullptr, nullptr}}}),
              "invalid args `input` for command `bulk_extend_sick_leaves`: invalid length 5, expected fewer elements "
              "in array");
    EXPECT_EQ(checksums(), before);
    // The array form: ids, then the confirmation date.
    EXPECT_EQ(call("bulk_extend_sick_leaves", {{"input", {{a}, "1.3.2025"}}})["extendedCount"], 1);
    EXPECT_EQ(column(a, "datum_trvani_ke_dni"), "2025-03-01");
}

}  // namespace
}  // namespace talvoran::test
