#include "features/patients/patient_list.h"
#include "crypto/passwords.h"
#include "features/patients/sample_patient.h"
#include "records/writer.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using PatientListTest = CommandTest;

TEST_F(PatientListTest, CountsEachPatientsRecordsAndTakesTheHighestWorkplaceOfTheVisits) {
    const std::int64_t novak = add_patient("Novák", "780121/1234", {{"posledni_navsteva", "2020-01-01"}});
    const std::int64_t svoboda = add_patient("Svoboda", "800101/0003", {{"pracoviste_id", 2}});
    const auto visit = [&](std::int64_t patient, const char* date, int workplace) {
        return db.insert("navstevy", {{"pacient_id", patient}, {"datum", date}, {"pracoviste_id", workplace}});
    };
    const std::int64_t latest = visit(novak, "2024-05-02", 1);
    const std::int64_t others[] = {visit(novak, "2024-01-10", 3), visit(novak, "2023-12-01", 1)};
    for (int i = 0; i < 2; ++i) {
        db.insert("ambulantni_vykony", {{"navsteva_id", latest}, {"pacient_id", novak}, {"kod_vykonu", "01021"}});
    }
    db.insert("ambulantni_zulp_zum", {{"pacient_id", novak}, {"kod_polozky", "0001"}});
    db.insert("recepty", {{"pacient_id", novak}});
    db.insert("ockovani_isin", {{"pacient_id", novak}, {"nazev_vakciny", "Tetavax"}});
    // Records of nobody are counted for nobody.
    db.insert("navstevy", {{"pacient_id", std::nullopt}, {"datum", "2024-06-01"}, {"pracoviste_id", 5}});
    db.insert("ambulantni_vykony", {{"pacient_id", std::nullopt}, {"kod_vykonu", "01021"}});

    // Running: ending today, or with no end. Not running: ended yesterday, cancelled, decided or marked ended.
    const auto certificate = [&](const Assignments& columns) {
        Assignments all{{"pacient_id", novak}, {"cislo_pn", "1"}};
        all.insert(all.end(), columns.begin(), columns.end());
        db.insert("neschopenky", all);
    };
    certificate({{"neschopnost_do", local_today().iso()}});
    certificate({});
    certificate({{"neschopnost_do", local_today().plus_days(-1).iso()}});
    certificate({{"typ_pn", "stornovaná"}});
    certificate({{"datum_ukonceni_rozhodnuti", "2024-01-01"}});
    certificate({{"ukoncena_stav", true}});

    // Written beside the program, so counted as it connects again.
    workstation.state().database.get().pool->acquire().forget_upkeep();
    const json list = call("get_patients");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_THAT(list[0], Has({{"id", novak},
                              {"lastVisit", "02.05.2024"},
                              {"workplaceId", 3},
                              {"visitCount", 3},
                              {"procedureCount", 2},
                              {"zulpCount", 1},
                              {"prescriptionCount", 1},
                              {"vaccinationCount", 1},
                              {"sickLeaveCount", 6},
                              {"activeSickLeaveCount", 2}}));
    // Without visits the patient's own workplace and last visit stand.
    EXPECT_THAT(list[1], Has({{"id", svoboda},
                              {"lastVisit", ""},
                              {"workplaceId", 2},
                              {"visitCount", 0},
                              {"procedureCount", 0},
                              {"sickLeaveCount", 0},
                              {"activeSickLeaveCount", 0}}));
    for (const std::int64_t gone : {latest, others[0], others[1]}) call("delete_patient_visit", {{"visitId", gone}});
    EXPECT_THAT(call("get_patients")[0], Has({{"lastVisit", "01.01.2020"}, {"workplaceId", 0}}));
}

TEST_F(PatientListTest, FillsWhatIsNotStoredAndOrdersByCzechSurname) {
    const std::int64_t empty = add_patient("Čermák", "", {{"alergie", ""}, {"v_cekarne", true}});
    add_patient("Cibulka", "", {{"alergie", std::nullopt}, {"pojistovna_kod", "211"}});
    add_patient("Chalupa");
    add_patient("Horák");
    add_patient("", "", {{"datum_narozeni", "1980-03-07"}, {"poznamka_seznam", "volat"}});

    const json list = call("get_patients");
    std::vector<std::string> names;
    for (const json& row : list) names.push_back(row["lastName"]);
    // "Ch" follows "H" in Czech.
    EXPECT_THAT(names, ElementsAre("", "Cibulka", "Čermák", "Horák", "Chalupa"));
    EXPECT_THAT(list[0], Has({{"birthDate", "07.03.1980"}, {"note", "volat"}, {"workplaceId", 0}}));
    EXPECT_THAT(list[1], Has({{"allergies", "Bez známých alergií"},
                              {"insuranceCode", "211"},
                              {"birthDate", ""},
                              {"titleBefore", ""},
                              {"bloodGroup", ""},
                              {"inWaitingRoom", false},
                              {"activeCard", true},
                              {"irregularCare", false}}));
    EXPECT_THAT(list[2], Has({{"id", empty}, {"allergies", ""}, {"inWaitingRoom", true}}));
    EXPECT_EQ(list[0].size(), 29u);
}

TEST_F(PatientListTest, ClosesTheCardOnlyForItsFewWords) {
    for (const auto& [state, active] : std::initializer_list<std::pair<std::string, bool>>{
             {"Aktivní", true},
             {"", true},
             {"ne", true},
             {"neaktivni", true},
             {"0", false},
             {"n", false},
             {"  N ", false},
             {"Neaktivní", false},
             {"NEAKTIVNÍ", false},
         }) {
        EXPECT_EQ(patients::is_card_active(state), active) << state;
    }
    add_patient("Novák", "", {{"aktivni_stav", " NEAKTIVNÍ "}});
    EXPECT_EQ(call("get_patients")[0]["activeCard"], false);
}

TEST_F(PatientListTest, AnEmptyRegisterIsAnEmptyList) {
    EXPECT_EQ(call("get_patients"), json::array());
}

TEST_F(PatientListTest, SendsTheFirstHundredRowsOfALongerListAheadAndTheRestInPartsAfterThem) {
    // Written in the reverse of their order, with counts and running certificates for some.
    for (int i = 150; i > 0; --i) {
        const std::int64_t patient = add_patient(fmt::format("Pacient{:03}", i), "");
        if (i % 40 == 0) db.insert("neschopenky", {{"pacient_id", patient}, {"cislo_pn", "1"}});
        if (i % 30 == 0)
            call("save_patient_prescription",
                 {{"input", {{"patientId", patient}, {"items", {{{"name", "Paralen"}}}}}}});
    }
    const json listed = call("get_patients");
    ASSERT_EQ(listed.size(), 150u);
    // Each row with its own counts, found among those of every patient.
    for (const json& row : listed)
        EXPECT_EQ(row["prescriptionCount"], std::stoi(row["lastName"].get<std::string>().substr(7)) % 30 == 0 ? 1 : 0)
            << row["lastName"];
    // The sizes of the parts sent ahead, for the list cut to `count` patients; the rest of the list is the reply.
    const auto check = [&](int count, const std::vector<std::size_t>& parts) {
        // As the driver takes it, and as the window does, in rows form: the keys, then each row's values, all of them
        // or those of the fields that the page reads.
        const std::vector<std::string> all, read{"note", "id", "lastName"};
        for (const auto& form : {std::pair{false, all}, std::pair{true, all}, std::pair{true, read}}) {
            // Plain names, which the lambda below may capture.
            const bool rows = form.first;
            const std::vector<std::string>& keys = form.second;
            const auto objects_of = [&](const std::string& text) {
                return rows ? objects_of_rows(text) : json::parse(text);
            };
            std::vector<json> ahead;
            const Reply reply = workstation.dispatcher().run(
                "get_patients", "{}", [&](std::string part) { ahead.push_back(objects_of(part)); }, rows, keys);
            ASSERT_TRUE(reply.ok) << reply.text;
            EXPECT_EQ(reply.rows, rows);
            std::vector<std::size_t> sizes;
            json together = json::array();
            for (const json& part : ahead) {
                sizes.push_back(part.size());
                for (const json& row : part) together.push_back(row);
            }
            EXPECT_EQ(sizes, parts) << count;
            for (const json& row : objects_of(reply.text)) together.push_back(row);
            json whole = call("get_patients");
            if (!keys.empty())
                for (json& row : whole) row = {{"id", row["id"]}, {"lastName", row["lastName"]}, {"note", row["note"]}};
            EXPECT_EQ(together, whole) << count << " " << rows << " " << keys.size();
            EXPECT_EQ(together.size(), static_cast<std::size_t>(count));
            EXPECT_EQ(together.front()["lastName"], "Pacient001");
        }
    };
    for (const auto& [count, parts] :
         std::initializer_list<std::pair<int, std::vector<std::size_t>>>{{150, {100}}, {101, {100}}, {100, {}}}) {
        if (count < 150) db.execute(fmt::format("DELETE FROM pacienti WHERE prijmeni > 'Pacient{:03}'", count));
        check(count, parts);
    }
    // Parts of 2,000 after the first hundred, and the rest in the reply; their names again in the reverse of their ids.
    db.execute("SET SESSION max_recursive_iterations = 5000");
    db.execute(
        "INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, pojistovna_kod) "
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4250) "
        "SELECT CONCAT('Pacient', LPAD(5000 - i, 5, '0')), 'Jan', '', '111' FROM n");
    check(4350, {100, 2000, 2000});
}

// The window's first screen after a login is the list: it is read while the password is checked, and the first ask
// once the login holds gets it, in the parts of a list read then. A refused login leaves nothing of it to be had.
TEST_F(PatientListTest, TheListReadWhileTheLoginIsCheckedGoesOnlyToTheFirstAskOnceTheLoginHolds) {
    db.execute("SET SESSION max_recursive_iterations = 5000");
    db.execute(
        "INSERT INTO pacienti (prijmeni, jmeno, rodne_cislo, pojistovna_kod) "
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4350) "
        "SELECT CONCAT('Pacient', LPAD(i, 5, '0')), 'Jan', '', '111' FROM n");
    db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'", hash_user_password("heslo"));
    const std::vector<std::string> read{"id", "lastName"};
    // As the window asks: its parts' sizes, and the list that they and the reply make.
    const auto in_window = [&](std::string_view command, const json& arguments) {
        std::vector<std::size_t> sizes;
        json together = json::array();
        const Reply reply = workstation.dispatcher().run(
            command, arguments.dump(),
            [&](std::string part) {
                const json rows = objects_of_rows(part);
                sizes.push_back(rows.size());
                for (const json& row : rows) together.push_back(row);
            },
            true, command == "get_patients" ? read : std::vector<std::string>{});
        EXPECT_TRUE(reply.ok || command == "login_user") << reply.text;
        if (reply.ok && command == "get_patients")
            for (const json& row : objects_of_rows(reply.text)) together.push_back(row);
        return std::tuple{reply.ok, sizes, together};
    };
    const auto first_name = [](const json& list) { return list.front()["lastName"].get<std::string>(); };

    // Refused: whatever it read is dropped, and the list asked after the next login is read then.
    EXPECT_FALSE(std::get<0>(in_window("login_user", {{"username", "talvoran"}, {"password", "jine"}})));
    workstation.state().background.wait();
    add_patient("Adam");
    log_in(workstation);
    EXPECT_EQ(first_name(std::get<2>(in_window("get_patients", json::object()))), "Adam");

    // Held: the first ask gets the list of the login's moment, the next one the list as it is then.
    json whole = call("get_patients");
    for (json& row : whole) row = {{"id", row["id"]}, {"lastName", row["lastName"]}};
    EXPECT_TRUE(std::get<0>(in_window("login_user", {{"username", "talvoran"}, {"password", "heslo"}})));
    workstation.state().background.wait();
    db.execute("DELETE FROM pacienti WHERE prijmeni = 'Adam'");
    const auto [ok, sizes, listed] = in_window("get_patients", json::object());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 2000, 2000}));
    EXPECT_EQ(listed, whole);
    EXPECT_EQ(first_name(std::get<2>(in_window("get_patients", json::object()))), "Pacient00001");
}

TEST_F(PatientListTest, ReadsNoFieldThatItsRowsLack) {
    add_patient();
    for (const auto& [command, keys] : std::initializer_list<std::pair<const char*, std::vector<std::string>>>{
             {"get_patients", {"id", "lastname"}}, {"get_db_config", {"host"}}}) {
        const Reply reply = workstation.dispatcher().run(command, "{}", {}, true, keys);
        EXPECT_FALSE(reply.ok) << command;
        EXPECT_THAT(reply.text, HasSubstr(keys.back())) << command;
    }
}

TEST_F(PatientListTest, AFailedQueryAnswersNoPartOfTheList) {
    add_patient();
    db.execute("ALTER TABLE pacienti DROP COLUMN poznamka_seznam");
    EXPECT_THAT(error_of("get_patients"), StartsWith("Chyba dotazu do MariaDB (pacienti): "));
    bool ahead = false;
    const Reply reply = workstation.dispatcher().run("get_patients", "{}", [&](std::string) { ahead = true; });
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(ahead);
}

// Without a database the list shows the sample patient, and a note, which would be lost with the program, is refused.
TEST(PatientListWithoutDatabase, ShowsTheSamplePatientAndRefusesANote) {
    Workstation offline;
    const json list = offline.call("get_patients");
    EXPECT_EQ(list, json::parse(to_json(patients::build_sample_patient())));
    EXPECT_EQ(offline.error_of("update_patient_list_note", {{"patientId", 1}, {"note", "zavolat zítra"}}),
              "MariaDB databáze není připojena.");
    EXPECT_EQ(offline.call("get_patients"), list);
}

}  // namespace
}  // namespace talvoran::test
