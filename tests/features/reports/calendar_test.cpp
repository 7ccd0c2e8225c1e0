/*
 * Drives the calendar commands through JSON requests and compares the answers with what lands in
 * the table kalendar_udalosti. Saving takes loosely typed input, either as an object or as an
 * array by position, and the same command inserts or updates depending on the id. Tests that need
 * entries save them through the command first, then list, change or delete them; the long-list
 * test fills the table by SQL instead. A second workstation stands in for changes made elsewhere.
 * Steps that disconnect the workstation come last, because the commands after them can only fail.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The commands do not agree on the shape of their arguments: saving wraps the entry in "input",
// while listing takes its filters directly. The helpers keep that difference in one place.
class CalendarTest : public CommandTest {
protected:
    json save(const json& input) { return call("save_calendar_event", {{"input", input}}); }
    std::string save_error(const json& input) { return error_of("save_calendar_event", {{"input", input}}); }
    json list(const json& arguments = json::object()) { return call("get_calendar_events", arguments); }
    // Keeps the order of the answer and drops the rest of the entry, so an ElementsAre on the
    // result checks sorting and filtering together.
    static std::vector<std::string> summaries(const json& events) {
        std::vector<std::string> found;
        for (const json& event : events) found.push_back(event["summary"]);
        return found;
    }
};

TEST_F(CalendarTest, SavesAnEntryAndAnswersItAsStored) {
    const auto patient = add_patient("Nováková", "785121/1234", {{"telefon", " 777 123 456 "}});
    // The input mixes a Czech date, padded text, an unreadable end date and a blank description,
    // so one save shows the clean-up of each.
    const json saved = save({{"patientId", patient},
                             {"userId", 4},
                             {"workplaceId", 2},
                             {"dateStart", "5.3.2024"},
                             {"timeStart", " 08:30 "},
                             {"dateEnd", "31.02.x"},
                             {"summary", "  Kontrola  "},
                             {"description", "   "}});
    // An optional field that is unreadable or blank is answered as an empty string, and does not
    // make the save fail. The patient's name, phone and insurer come from the patient record, not
    // from the input.
    EXPECT_THAT(saved, Has({{"legacyId", ""},
                            {"patientId", patient},
                            {"patientName", "Nováková Jan"},
                            {"patientBirthNumber", "785121/1234"},
                            {"patientPhone", "777 123 456"},
                            {"patientInsuranceCode", "111"},
                            {"userId", 4},
                            {"workplaceId", 2},
                            {"dateStart", "2024-03-05"},
                            {"timeStart", "08:30"},
                            {"dateEnd", ""},
                            {"timeEnd", ""},
                            {"summary", "Kontrola"},
                            {"description", ""},
                            {"completed", false}}));
    // What the answer shows as "" is NULL in the table, and the time gains seconds: "08:30" is
    // stored as 08:30:00.
    EXPECT_THAT(rows("SELECT cas_od, datum_do, popis FROM kalendar_udalosti"), ElementsAre("08:30:00|NULL|NULL"));

    // The array form, changing the same entry.
    const json changed = save(
        {saved["id"], nullptr, nullptr, nullptr, "2024-03-06", "", "2024-03-07", "10:00", "Hotovo", "popis", true});
    // The null in second place is the patient, so the update clears the link and the name goes
    // with it. Positions run id, patient, user, workplace, start day and time, end day and time,
    // summary, description, completed.
    EXPECT_THAT(changed, Has({{"id", saved["id"]},
                              {"patientId", nullptr},
                              {"patientName", ""},
                              {"dateEnd", "2024-03-07"},
                              {"timeEnd", "10:00"},
                              {"description", "popis"},
                              {"completed", true}}));
    EXPECT_EQ(count("kalendar_udalosti"), 1);
    // An id of zero or below means a new entry. The array has nine elements here, so the
    // description and the completed flag at the end may be left off.
    EXPECT_NE(save({0, nullptr, nullptr, nullptr, "2024-03-06", "", "", "", "Nový"})["id"], saved["id"]);
    EXPECT_NE(save({{"id", -3}, {"dateStart", "2024-03-06"}, {"summary", "Další"}})["id"], saved["id"]);
    EXPECT_EQ(count("kalendar_udalosti"), 3);
}

TEST_F(CalendarTest, AFieldChangedElsewhereSinceTheEntryWasReadIsRefusedAndOtherFieldsMerge) {
    const auto id = save({{"dateStart", "2024-03-05"}, {"timeStart", "08:30"}, {"summary", "Kontrola"}})["id"];
    const auto read_entry = [&](Workstation& station) {
        // Null bounds list every day, so the entry is found whatever its date; the lookup by id
        // then picks it out.
        return with_id(station.call("get_calendar_events", {{"fromDate", nullptr}, {"toDate", nullptr}}), id);
    };
    // CONCAT_WS skips NULL arguments, so without the COALESCE an entry with no description would
    // give "Kontrola|08:30:00" instead of "Kontrola|08:30:00|".
    const auto stored_now = [&] {
        return rows("SELECT CONCAT_WS('|', predmet, cas_od, COALESCE(popis, '')) FROM kalendar_udalosti");
    };
    // In each case the first change is the one stored and the second is the one refused; the
    // message quotes the first. The time "9:15" comes back as "09:15", the stored form rather than
    // the typed one.
    expect_refused_where_changed_elsewhere(
        "save_calendar_event", read_entry, stored_now,
        {{{{"summary", "Kontrola tlaku"}},
          {{"summary", "Odběr krve"}},
          "Pole „Předmět“ mezitím změnila jiná stanice: nyní obsahuje „Kontrola tlaku“."},
         {{{"timeStart", "9:15"}},
          {{"timeStart", "10:00"}},
          "Pole „Od (čas)“ mezitím změnila jiná stanice: nyní obsahuje „09:15“."}});

    // Another field from an old read goes in over the entry as stored now, as the page sends it.
    const json seen_here = read_entry(workstation);
    // seen_here has to be read before this save, otherwise it would already contain the other
    // station's summary and there would be nothing to merge.
    ASSERT_TRUE(save_over(*another_workstation(), "save_calendar_event", seen_here, {{"summary", "Převaz"}}).ok);
    json now = read_entry(workstation);
    // Only the field being edited goes back to its old reading; the rest stay as just read. The
    // other station's summary therefore does not count as a conflict and is not overwritten.
    now["description"] = seen_here["description"];
    EXPECT_TRUE(save_over(workstation, "save_calendar_event", now, {{"description", "Přinést výsledky"}}).ok);
    // The 09:15 is left from the refused cases above, the summary is from the other station and
    // the description from this one.
    EXPECT_THAT(stored_now(), ElementsAre("Převaz|09:15:00|Přinést výsledky"));
}

TEST_F(CalendarTest, RefusesWhatCannotBeSaved) {
    // Date and summary are both unusable and the message speaks of the date, so the date is
    // checked first.
    EXPECT_EQ(save_error({{"dateStart", "zítra"}, {"summary", " "}}), "Zadejte platné datum začátku události.");
    EXPECT_EQ(save_error({{"dateStart", "2024-03-05"}, {"summary", " "}, {"patientId", add_patient()}}),
              "Zadejte název události nebo vyberte pacienta.");
    // A positive id that matches no row is refused, unlike 0 or -3, which would insert.
    EXPECT_EQ(save_error({{"id", 999}, {"dateStart", "2024-03-05"}, {"summary", "Nikde"}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(save_error({{"patientId", 999}, {"dateStart", "2024-03-05"}, {"summary", "Cizí"}}),
              patient_deleted_elsewhere);
    // A null summary fails while the input is being parsed, whereas a blank one reaches the check
    // with the Czech message.
    EXPECT_THAT(save_error({{"dateStart", "2024-03-05"}, {"summary", nullptr}}), HasSubstr("invalid type: null"));
    // Eight elements, one short of the least the array form accepts.
    EXPECT_THAT(save_error({nullptr, nullptr, nullptr, nullptr, "2024-03-05", "", "", ""}), HasSubstr("length"));
    EXPECT_EQ(count("kalendar_udalosti"), 0);

    // The unknown patient was refused for a new entry above; this repeats it for an update, using
    // an existing id.
    const json saved = save({{"dateStart", "2024-03-05"}, {"summary", "Kontrola"}});
    EXPECT_EQ(save_error({{"id", saved["id"]}, {"patientId", 999}, {"dateStart", "2024-03-05"}, {"summary", "K"}}),
              patient_deleted_elsewhere);
}

TEST_F(CalendarTest, ListsByStartDayThenTimeWithUnreadableBoundsLeftOut) {
    const auto patient = add_patient();
    // Saved in the order C, B, A, D, so a list in order of insertion would not pass.
    save({{"dateStart", "2024-03-05"}, {"timeStart", "09:00"}, {"summary", "C"}});
    save({{"dateStart", "2024-03-05"}, {"summary", "B bez času"}});
    save({{"dateStart", "2024-03-01"}, {"dateEnd", "2024-03-10"}, {"summary", "A dlouhá"}});
    save({{"dateStart", "2024-03-07"}, {"summary", "D pacient"}, {"patientId", patient}});

    EXPECT_THAT(summaries(list()), ElementsAre("A dlouhá", "B bez času", "C", "D pacient"));
    // Both bounds mean 5 March, and the time after the T does not matter. The entry "A dlouhá"
    // runs from 1 to 10 March but is left out, because the start day alone decides.
    EXPECT_THAT(summaries(list({{"fromDate", "5.3.2024"}, {"toDate", "2024-03-05T23:00"}})),
                ElementsAre("B bez času", "C"));
    EXPECT_THAT(summaries(list({{"fromDate", "  "}, {"toDate", "nic"}, {"patientId", nullptr}})).size(), 4u);
    EXPECT_THAT(summaries(list({{"patientId", patient}})), ElementsAre("D pacient"));
    EXPECT_THAT(error_of("get_calendar_events", {{"patientId", "1"}}), HasSubstr("patientId"));
}

// The window hears a long list in parts as the server sends it, in rows form: put together, in the order sent, they are
// the list that the driver gets whole, in the same order, entries without a time beside those at midnight too.
TEST_F(CalendarTest, ALongListGoesAheadInPartsThatMakeTheWholeList) {
    const auto patient = add_patient("Nováková", "785121/1234", {{"telefon", "777 123 456"}});
    // The recursion below makes 1900 rows, and a session limit under that would stop it early.
    db.execute("SET SESSION max_recursive_iterations = 5000");
    // Days spread over 1 March to 9 April, and times are missing, midnight or i * 37 seconds. Rows
    // 4 and 44 both fall on 29 March without a time, so the final comparison also needs ties to
    // come out in the same order twice.
    db.execute(
        "INSERT INTO kalendar_udalosti (pacient_id, datum_od, cas_od, predmet, popis) "
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1900) "
        "SELECT IF(i % 3 = 0, ?, NULL), '2024-03-01' + INTERVAL (i * 7) % 40 DAY, "
        "CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN '00:00:00' ELSE SEC_TO_TIME((i * 37) % 86400) END, "
        "CONCAT('Událost ', i), IF(i % 5 = 0, 'popis', NULL) FROM n",
        patient);
    // The range keeps 35 of the 40 days, which is 1663 of the 1900 rows: two parts of 800 and 63
    // left for the reply.
    const std::string range = R"({"fromDate":"2024-03-02","toDate":"2024-04-05"})";
    std::vector<std::size_t> sizes;
    json together = json::array();
    const Reply reply = workstation.dispatcher().run(
        "get_calendar_events", range,
        [&](const std::string& part) {
            const json rows = objects_of_rows(part);
            sizes.push_back(rows.size());
            together.insert(together.end(), rows.begin(), rows.end());
        },
        true);
    ASSERT_TRUE(reply.ok) << reply.text;
    // The reply holds only the rows that were not sent ahead, so it is appended last and its size
    // is not among the recorded ones.
    const json rest = objects_of_rows(reply.text);
    together.insert(together.end(), rest.begin(), rest.end());
    EXPECT_THAT(sizes, ElementsAre(800, 800));
    const json whole = list(json::parse(range));
    EXPECT_GT(whole.size(), 1600u);
    EXPECT_EQ(together, whole);
}

TEST_F(CalendarTest, DeletesAndKeepsEntriesOfADeletedPatient) {
    const auto patient = add_patient();
    const json kept = save({{"dateStart", "2024-03-05"}, {"summary", "Pacient"}, {"patientId", patient}});
    const json gone = save({{"dateStart", "2024-03-05"}, {"summary", "Smazat"}});
    EXPECT_EQ(call("delete_calendar_event", {{"eventId", gone["id"]}}), true);
    EXPECT_EQ(error_of("delete_calendar_event", {{"eventId", 12345}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    // The patient is removed by SQL, past the calendar commands; the entry must survive with its
    // patient emptied.
    db.execute("DELETE FROM pacienti WHERE id = ?", patient);
    EXPECT_THAT(list(), ElementsAre(Has({{"id", kept["id"]}, {"patientId", nullptr}, {"patientName", ""}})));

    workstation.disconnect();
    // The listing has no use for eventId, yet it still answers with the connection error, so one
    // argument object serves both commands.
    for (const char* command : {"get_calendar_events", "delete_calendar_event"}) {
        EXPECT_EQ(error_of(command, {{"eventId", 1}}), "MariaDB databáze není připojena.") << command;
    }
}

}  // namespace
}  // namespace talvoran::test
