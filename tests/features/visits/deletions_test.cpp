/*
 * Runs the delete commands for visits, procedures and material items against a real database and
 * compares the rows left behind. The fixture stores one patient with a visit, a procedure billed
 * in batch 3 and a material item, both linked to that visit. The tests delete the visit before its
 * items, force a failure halfway, and call commands with no connection.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class DeletionsTest : public CommandTest {
protected:
    // Members are initialised in declaration order, and each insert below uses ids from the ones
    // above, so the order must stay.
    const std::int64_t patient = add_patient();
    const std::int64_t visit = db.insert("navstevy", {{"pacient_id", patient}, {"datum", "2024-03-05"}});
    const std::int64_t billed = db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                                                {"navsteva_id", visit},
                                                                {"kod_vykonu", "09543"},
                                                                {"datum", "2024-03-05"},
                                                                {"stav_vyuctovani", "U"},
                                                                {"davka_cislo", 3}});
    const std::int64_t item =
        db.insert("ambulantni_zulp_zum", {{"pacient_id", patient}, {"navsteva_id", visit}, {"kod_polozky", "0000502"}});
};

TEST_F(DeletionsTest, AVisitGoesAndItsItemsStayWithThePatient) {
    EXPECT_EQ(call("delete_patient_visit", {{"visitId", visit}}), nullptr);
    EXPECT_EQ(count("navstevy"), 0);
    // Only the link to the visit is cleared. The date, the billed state and batch 3 must survive,
    // because the procedure still belongs to that batch.
    EXPECT_THAT(
        rows("SELECT COALESCE(navsteva_id, 'NULL'), datum, stav_vyuctovani, davka_cislo FROM ambulantni_vykony"),
        ElementsAre("NULL|2024-03-05|U|3"));
    EXPECT_EQ(count("ambulantni_zulp_zum WHERE navsteva_id IS NULL"), 1);

    EXPECT_EQ(call("delete_patient_procedure", {{"procedureId", billed}}), nullptr);
    EXPECT_EQ(call("delete_patient_zulp", {{"zulpId", item}}), nullptr);
    // An id of -1 decodes but matches no row, while the string "1" is refused during decoding, so
    // the two calls reach different errors.
    for (const char* command : {"delete_patient_visit", "delete_patient_procedure", "delete_patient_zulp"}) {
        const std::string key = command == std::string("delete_patient_visit")       ? "visitId"
                                : command == std::string("delete_patient_procedure") ? "procedureId"
                                                                                     : "zulpId";
        EXPECT_EQ(error_of(command, {{key, -1}}), "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.")
            << command;
        EXPECT_EQ(
            error_of(command, {{key, "1"}}),
            fmt::format("invalid args `{}` for command `{}`: invalid type: string \"1\", expected i64", key, command));
    }
    EXPECT_EQ(count("ambulantni_vykony") + count("ambulantni_zulp_zum"), 0);
}

TEST_F(DeletionsTest, AVisitWhoseItemsCannotBeDetachedStaysWithThem) {
    // The visit cannot go until its items are detached, so failing that update must also undo
    // whatever the command had already changed.
    fail_on("UPDATE ON ambulantni_zulp_zum");
    const auto before = checksums();
    const std::string error = error_of("delete_patient_visit", {{"visitId", visit}});
    EXPECT_THAT(error, StartsWith("Chyba při mazání návštěvy: "));
    EXPECT_THAT(error, HasSubstr("forced failure"));
    EXPECT_EQ(checksums(), before);
}

TEST_F(DeletionsTest, WithoutADatabaseEachCommandSaysSo) {
    workstation.disconnect();
    for (const auto& [command, arguments] : std::vector<std::pair<std::string, json>>{
             {"delete_patient_visit", {{"visitId", 1}}},
             {"get_procedure_bundles", json::object()},
             {"set_primary_patient_diagnosis", {{"patientId", 1}, {"diagnosisId", 1}}},
             {"create_patient_visit", {{"input", {{"patientId", 1}}}}}}) {
        EXPECT_EQ(error_of(command, arguments), "MariaDB databáze není připojena.") << command;
    }
}

}  // namespace
}  // namespace talvoran::test
