/*
 * Saves certificates through the `save_patient_sick_leave` command and compares the reply with
 * what the `neschopenky` table then holds. Input is expected to be tidied and, on creation, filled
 * with defaults and noted in the communication log. For most refusals the message alone is not
 * enough: checksums taken before the forbidden save must match those taken after it, so they have
 * to follow the test's own setup. Direct SQL, a second patient and a second workstation produce
 * the states in which a save must be refused or merged.
 */
#include <thread>

#include "db/error.h"
#include "sick_leave_fixture.h"

namespace talvoran::test {
namespace {

using CertificateSaveTest = SickLeaveTest;

TEST_F(CertificateSaveTest, ANewCertificateIsStoredNormalisedAndAnsweredAsRead) {
    // Loose forms are brought into one: "8:5" becomes 08:05 and "J06.9" becomes J069. What cannot
    // be read is dropped without an error: "24:00" is no time of day and "31/12/2024" is written
    // with slashes, so both end as NULL and the certificate does not count as terminated.
    const json reply = save({{"decisionNumber", " 123456782501150001 "},
                             {"issueDate", "1.2.2024"},
                             {"diagnosisEntry", " J06.9 "},
                             {"diagnosisFinal", " "},
                             {"morningFrom", "8:5"},
                             {"morningTo", "11:00"},
                             {"afternoonFrom", "24:00"},
                             {"walksFrom", "2024-02-02T10:00"},
                             {"addressStreet", " Lipová "},
                             {"addressCp", "12"},
                             {"addressCo", "3"},
                             {"addressCity", "Brno"},
                             {"terminatedDate", "31/12/2024"},
                             {"stayChange", true},
                             {"workplaceId", 0}});
    // Some of these were never sent. `fromDate` follows the issue date, `stayAddress` is put
    // together from the address parts, and `walksInfo` joins the day of `walksFrom` with the
    // morning hours; the afternoon is missing because its start was dropped. Workplace 0 comes
    // back as 1.
    EXPECT_THAT(reply, Has({{"decisionNumber", "123456782501150001"},
                            {"pnType", "standard"},
                            {"issueDate", "01.02.2024"},
                            {"fromDate", "01.02.2024"},
                            {"diagnosisEntry", "J069"},
                            {"sszCode", "702"},
                            {"insuranceAdmin", "101"},
                            {"identifierType", "Rodné číslo"},
                            {"diseaseType", "Nemoc"},
                            {"addressCountry", "CZ"},
                            {"stayAddress", "Lipová 12/3, Brno"},
                            {"walksInfo", "Od: 02.02.2024 | 08:05–11:00"},
                            {"stayChange", true},
                            {"isTerminated", false},
                            {"issuedByIcpe", "12345678"},
                            {"issuedByName", "MUDr. Jana Malá"},
                            {"workplaceId", 1}}));
    // The matcher above names only some of the fields, so the size is what notices one added or
    // lost.
    EXPECT_EQ(reply.size(), 74u);
    const auto id = reply["id"].get<std::int64_t>();
    // CONCAT_WS skips NULL arguments, which would shift the later values; COALESCE writes the word
    // instead, so each column keeps its place.
    EXPECT_EQ(column(id,
                     "CONCAT_WS('|', COALESCE(diagnoza_konecna, 'NULL'), COALESCE(odpoledne_od, 'NULL'), "
                     "dopoledne_od, zmena_mp, COALESCE(datum_ukonceni_rozhodnuti, 'NULL'))"),
              "NULL|NULL|08:05:00|1|NULL");
    EXPECT_THAT(reply["communicationLog"].get<std::string>(), EndsWith("\n Založení neschopenky."));
}

TEST_F(CertificateSaveTest, TypesChooseTheirDefaultsAndCreationNotes) {
    struct Case {
        json input;
        std::string stored;  // typ_pn|spravce|duvod|druh|ukoncena
        std::string note;
    };
    // The care reason is stored whole, but as the kind of illness it is cut to 20 characters,
    // counted as letters and not as UTF-8 bytes: "Péče o dítě mladší d". Either the flag or a
    // readable end date marks a certificate as terminated. A small "n" is stored as it came and
    // gets the standard type's note and illness.
    for (const auto& [input, stored, note] : std::vector<Case>{
             {{{"pnType", "N"}, {"careReason", " Karanténa "}}, "N|NULL|Karanténa|Karanténa|0", "Založení ošetřování."},
             {{{"pnType", "N"}, {"careReason", "Péče o dítě mladší deseti let"}},
              "N|NULL|Péče o dítě mladší deseti let|Péče o dítě mladší d|0",
              "Založení ošetřování."},
             {{{"pnType", "N"}}, "N|NULL|NULL|Onemocnění|0", "Založení ošetřování."},
             {{{"pnType", "D"}, {"isTerminated", true}}, "D|NULL|NULL|Nemoc|1", "Založení dlouhodobé péče."},
             {{{"pnType", "M"}, {"terminatedDate", "31.12.2024"}},
              "M|NULL|NULL|Nemoc|1",
              "Založení potvrzení o datu porodu."},
             {{{"pnType", "n"}, {"insuranceAdmin", "102"}}, "n|102|NULL|Nemoc|0", "Založení neschopenky."},
         }) {
        const json reply = save(input);
        const auto id = reply["id"].get<std::int64_t>();
        EXPECT_EQ(column(id,
                         "CONCAT_WS('|', typ_pn, COALESCE(spravce_pojisteni, 'NULL'), "
                         "COALESCE(duvod_osetrovani, 'NULL'), druh_nemoci, ukoncena_stav)"),
                  stored)
            << input;
        EXPECT_THAT(reply["communicationLog"].get<std::string>(), EndsWith("\n " + note)) << input;
    }
    // An unreadable issue date falls back to today, and the start date follows it.
    EXPECT_THAT(save({{"issueDate", "01/02/2024"}}), Has({{"issueDate", today_czech()}, {"fromDate", today_czech()}}));
    // A log that comes with a new certificate is trimmed and kept alone; no creation note is
    // added.
    EXPECT_THAT(save({{"communicationLog", "  starší záznam \n"}}), Has({{"communicationLog", "starší záznam"}}));
}

TEST_F(CertificateSaveTest, AnUpdateTouchesOnlyThisPatientsCertificate) {
    const json first = save({{"decisionNumber", "A1"}, {"notes", "poprvé"}});
    const auto id = first["id"].get<std::int64_t>();
    // The doctor's ICPE changes between the two saves. The update must still answer with 12345678,
    // the one recorded at creation.
    db.execute("UPDATE uzivatele SET epn_icpe = '87654321' WHERE id = 1");

    const json changed = save({{"id", id}, {"decisionNumber", "A1"}, {"notes", "podruhé"}});
    EXPECT_THAT(changed,
                Has({{"id", id}, {"notes", "podruhé"}, {"communicationLog", ""}, {"issuedByIcpe", "12345678"}}));

    const std::int64_t other = add_patient("Svoboda", "800101/0004");
    // Taken after the second patient is added, since that insert changes the data too.
    const auto before = checksums();
    EXPECT_EQ(save_error({{"id", id}, {"patientId", other}, {"notes", "cizí"}}),
              "Chyba při aktualizaci neschopenky: neschopenka patří jinému pacientovi, proto se nic neuložilo");
    EXPECT_EQ(save_error({{"id", id + 100}}), deleted_elsewhere);
    EXPECT_EQ(checksums(), before);
}

TEST_F(CertificateSaveTest, AFieldChangedElsewhereSinceItWasReadIsRefusedWhileOtherFieldsMerge) {
    json read = save({{"decisionNumber", "A1"}, {"notes", "poprvé"}, {"checkupDate", "2026-12-10"}});
    // `change` calls the command directly, so the patient, without whom the input is refused, is
    // set here.
    read["patientId"] = patient;
    // Sends the whole record with some fields replaced, together with the copy as it was read.
    // Comparing the two tells the save which fields this page altered itself.
    const auto change = [&](const json& changes) {
        json input = read;
        input.update(changes);
        return workstation.run("save_patient_sick_leave", {{"input", input}, {"read", read}});
    };
    db.execute("UPDATE neschopenky SET poznamky = 'Kontrola u ortopeda', odeslana_cssz = TRUE");
    // The note was read as "poprvé", is stored as "Kontrola u ortopeda" and is sent as a third
    // text. Storing it would wipe out the other station's note, so the save is refused and the
    // message quotes the stored value.
    const Reply refused = change({{"notes", "Kontrola za týden"}});
    EXPECT_THAT(refused.text,
                StartsWith("Pole „Poznámky“ mezitím změnila jiná stanice: nyní obsahuje „Kontrola u ortopeda“."));
    // The page sends what it did not change as stored now.
    EXPECT_TRUE(change({{"checkupDate", "17.12.2026"}, {"notes", "Kontrola u ortopeda"}, {"sentToCssz", true}}).ok);
    // Note and sent flag were equal to the stored values, so they were no conflict although `read`
    // is older. The checkup date, which nobody else had touched, moves from the 10th to the 17th.
    EXPECT_THAT(rows("SELECT CONCAT(poznamky, '|', datum_kontroly, '|', odeslana_cssz) FROM neschopenky"),
                ElementsAre("Kontrola u ortopeda|2026-12-17|1"));
}

TEST_F(CertificateSaveTest, ADecisionNumberBelongsToOnePatient) {
    const std::int64_t other = add_patient("Svoboda", "800101/0004");
    const auto theirs = add_certificate(other, "123456782501150001");
    const auto before = checksums();
    // The number is trimmed before it is compared; with its leading space it would slip past as a
    // different one.
    EXPECT_EQ(save_error({{"decisionNumber", " 123456782501150001"}}),
              "Chyba při ukládání nové neschopenky: číslo rozhodnutí 123456782501150001 je již použito.");
    EXPECT_EQ(checksums(), before);
    const auto mine = save({{"decisionNumber", "123456782501150002"}})["id"].get<std::int64_t>();
    EXPECT_EQ(save_error({{"id", mine}, {"decisionNumber", "123456782501150001"}}),
              "Chyba při aktualizaci neschopenky: číslo rozhodnutí 123456782501150001 je již použito.");
    // The patient's own certificates may share one, and an unchanged number is never refused.
    EXPECT_NO_THROW(save({{"decisionNumber", "123456782501150002"}}));
    // Builds a state that the save itself refuses: the number moves to this patient, and then a
    // certificate of the other patient is inserted with it directly. Editing the note must still
    // work, because the number is not being changed.
    db.execute(fmt::format("UPDATE neschopenky SET pacient_id = {} WHERE id = {}", patient, theirs));
    add_certificate(other, "123456782501150001");
    EXPECT_NO_THROW(save({{"id", theirs}, {"decisionNumber", "123456782501150001"}, {"notes", "dříve sdílené"}}));
}

TEST_F(CertificateSaveTest, TwoWorkstationsSavingOneNumberForTwoPatientsAdmitOne) {
    const std::int64_t other_patient = add_patient("Svoboda", "800101/0004");
    auto other = another_workstation();
    // Each round needs a fresh number; one used in an earlier round would already be taken before
    // the race begins.
    for (int round = 0; round < 5; ++round) {
        const std::string number = fmt::format("12345678250115000{}", round);
        Reply first, second;
        // The thread writes only `second` and the main thread only `first`. `second` may be read
        // only after the join.
        std::thread racing([&] {
            second = other->run("save_patient_sick_leave",
                                {{"input", {{"patientId", other_patient}, {"decisionNumber", number}}}});
        });
        first = workstation.run("save_patient_sick_leave",
                                {{"input", {{"patientId", patient}, {"decisionNumber", number}}}});
        racing.join();
        // Unequal flags mean that exactly one save passed; both passing and both failing are
        // errors.
        EXPECT_NE(first.ok, second.ok) << first.text << " / " << second.text;
        EXPECT_THAT(first.ok ? second.text : first.text, HasSubstr("je již použito."));
    }
    // Every winner leaves a single row per number, so no group has more than one.
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT pacient_id) FROM neschopenky GROUP BY cislo_pn HAVING COUNT(*) > 1"),
              std::vector<std::string>{});
}

TEST_F(CertificateSaveTest, RefusesUnreadableInputBeforeAnythingIsStored) {
    const auto before = checksums();
    const std::string prefix = "invalid args `input` for command `save_patient_sick_leave`: ";
    EXPECT_EQ(error_of("save_patient_sick_leave", {{"input", json::object()}}), prefix + "missing field `patientId`");
    EXPECT_EQ(save_error({{"alcohol", nullptr}, {"notes", nullptr}}),
              prefix + "invalid type: null, expected a boolean");
    EXPECT_EQ(save_error({{"patientId", "7"}}), prefix + "invalid type: string \"7\", expected i64");
    // A whole number written as floating point is still refused; nothing is converted.
    EXPECT_EQ(save_error({{"id", 5.0}}), prefix + "invalid type: floating point `5.0`, expected i64");
    EXPECT_EQ(save_error({{"walksIndividual", 1}}), prefix + "invalid type: integer `1`, expected a boolean");
    // The braces make a JSON array, whose elements are matched to the fields by position. One null
    // leaves the required patient, second in order, without a value.
    EXPECT_EQ(error_of("save_patient_sick_leave", {{"input", {nullptr}}}),
              prefix + "invalid length 1, expected struct SavePatientSickLeaveInput with 72 elements");
    EXPECT_EQ(checksums(), before);

    fail_on("INSERT ON neschopenky");
    EXPECT_THAT(save_error({{"notes", "x"}}),
                testing::AllOf(StartsWith("Chyba při ukládání nové neschopenky: "), EndsWith("forced failure")));
    // The array form reaches the same record.
    stop_failing();
    // Four elements are enough, because the required patient is among them and the fields after
    // the decision number may be absent.
    EXPECT_THAT(call("save_patient_sick_leave", {{"input", {nullptr, patient, nullptr, "B7"}}}),
                Has({{"decisionNumber", "B7"}}));
}

}  // namespace
}  // namespace talvoran::test
