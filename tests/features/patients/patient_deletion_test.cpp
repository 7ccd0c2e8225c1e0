/*
 * Deletes patients through the delete_patient command and checks what goes, who may do it and what
 * a failure leaves behind. The fixture fills each table in its list for a patient, and row counts
 * over that list before and after show what was removed. Replies are turned into one string,
 * "null" for success or "error: " and the message, so that allowed and refused deletions compare
 * alike. The last test has no database and checks the order of the refusals.
 */
#include "db/error.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class PatientDeletionTest : public CommandTest {
protected:
    // These users are only named as the actor and do not log in, so an empty password hash will
    // do. Rights of nullopt would be stored as NULL.
    void add_user(const std::string& login, const std::string& full_name, const std::string& role,
                  const std::optional<std::string>& rights) const {
        db.insert("uzivatele", {{"username", login},
                                {"password_hash", ""},
                                {"cele_jmeno", full_name},
                                {"kategorie_role", role},
                                {"prava", rights}});
    }
    /// A patient with one record in each table that keeps them, and care that hangs only on a visit or prescription.
    std::int64_t patient_with_records(const std::string& birth_number) const {
        const std::int64_t id = add_patient("Novák", birth_number);
        const std::int64_t visit = db.insert("navstevy", {{"pacient_id", id}, {"datum", "2024-01-01"}});
        // This row and the next carry no pacient_id, so a deletion that looked for the patient's
        // id alone would leave them behind. They can be reached only through the visit.
        db.insert("ambulantni_vykony", {{"navsteva_id", visit}, {"kod_vykonu", "01021"}});
        db.insert("ambulantni_zulp_zum", {{"navsteva_id", visit}, {"kod_polozky", "0001"}});
        const std::int64_t prescription = db.insert("recepty", {{"pacient_id", id}});
        // Likewise reached only through its prescription.
        db.insert("recept_polozky", {{"recept_id", prescription}, {"kod_sukl", "0001"}, {"nazev", "Lék"}});
        db.insert("cesty", {{"pacient_id", id}});
        db.insert("seznam_gravidit", {{"pacient_id", id}});
        db.insert("zubni_kriz", {{"pacient_id", id}});
        db.insert("registrace_kapitace", {{"pacient_id", id}});
        db.insert("pacient_diagnozy", {{"pacient_id", id}, {"kod_mkn10", "J06"}});
        db.insert("pacient_kontakty", {{"pacient_id", id}, {"prijmeni", "Nováková"}});
        db.insert("ockovani_isin", {{"pacient_id", id}, {"nazev_vakciny", "Tetavax"}});
        db.insert("neschopenky", {{"pacient_id", id}, {"cislo_pn", "1"}});
        db.insert("laborator_vysledky", {{"pacient_id", id}});
        db.insert("dokumenty", {{"pacient_id", id}, {"nazev", "Zpráva"}});
        db.insert("kalendar_udalosti", {{"pacient_id", id}, {"datum_od", "2024-01-01"}, {"predmet", "Kontrola"}});
        db.insert("pokladni_doklady", {{"pacient_id", id}, {"datum_vystaveni", "2024-01-01"}});
        db.insert("pacienti_pocty", {{"pacient_id", id}, {"navstevy", 1}});
        return id;
    }
    // The actor is json so that a test can pass null.
    std::string delete_as(const json& actor, std::int64_t patient) {
        const Reply reply = workstation.run("delete_patient", {{"patientId", patient}, {"actorUsername", actor}});
        return reply.ok ? reply.text : "error: " + reply.text;
    }

    // Must name the tables that patient_with_records fills. One listed but not filled fails the
    // first count of 2; one filled but not listed goes unchecked.
    static constexpr const char* tables[] = {"navstevy",          "ambulantni_vykony",  "ambulantni_zulp_zum",
                                             "recepty",           "recept_polozky",     "cesty",
                                             "seznam_gravidit",   "zubni_kriz",         "registrace_kapitace",
                                             "pacient_diagnozy",  "pacient_kontakty",   "ockovani_isin",
                                             "neschopenky",       "laborator_vysledky", "dokumenty",
                                             "kalendar_udalosti", "pokladni_doklady",   "pacienti_pocty",
                                             "pacienti"};
    std::vector<std::int64_t> counts() const {
        std::vector<std::int64_t> all;
        for (const char* table : tables) all.push_back(count(table));
        return all;
    }
};

TEST_F(PatientDeletionTest, RemovesThePatientWithEveryRecordAndLeavesOthersAlone) {
    const std::int64_t patient = patient_with_records("780121/1234");
    patient_with_records("800101/0003");
    // Two patients with the same records give 2 in each table. Asserted first, because the later 1
    // shows a deletion only if there were two rows before.
    ASSERT_EQ(counts(), std::vector<std::int64_t>(std::size(tables), 2));
    EXPECT_EQ(delete_as("talvoran", patient), "null");
    EXPECT_EQ(counts(), std::vector<std::int64_t>(std::size(tables), 1));
    EXPECT_EQ(delete_as("talvoran", patient), fmt::format("error: {}", deleted_before));

    // A table that this database lacks does not stop the deletion.
    const std::int64_t third = patient_with_records("810101/0004");
    // Dropped only after the third patient is made, since the helper writes to this table. From
    // here on counts() cannot be used, as it reads the table too.
    db.execute("DROP TABLE cesty");
    EXPECT_EQ(delete_as("talvoran", third), "null");
    // The one left is the second patient, whom no call named.
    EXPECT_EQ(count("pacienti"), 1);
}

TEST_F(PatientDeletionTest, OnlyAUserWhoMayDeletePatientsCan) {
    const std::string denied =
        "error: Přístup odepřen: nemáte oprávnění smazat pacienta z ambulance (-- Smazat pacienta z amb.).";
    // Users choose their full names: this older account's is another user's login.
    add_user("podvod", "sestra", "admin", "");
    // Write access to ambulance does not include deleting, which has its own right, here only "r".
    // The actor "sestra" must be found by login: taken as a full name it would be the admin above,
    // and the deletion would pass.
    add_user("sestra", "Eva Sestřička", "Sestra", "ambulance:W\nambulance_smazat:r");
    // Spaces and the line end around the right must not hide its W.
    add_user("lekar", "MUDr. Jana Lékařová", "Lékař", " ambulance_smazat:W \r\n");
    // With blank rights the doctor's role alone decides, and it allows the deletion.
    add_user("lekar2", "MUDr. Petr Lékař", "Lékař", "  ");
    // The administrator's role is recognised despite its spaces and capitals, and it outweighs the
    // 0 given for this right.
    add_user("spravce2", "Správce", " SPRÁVCE ", "ambulance_smazat:0");
    for (const auto& [actor, answer] : std::initializer_list<std::pair<json, std::string>>{
             {"sestra", denied},
             {"nikdo", denied},
             {" Eva Sestřička", denied},
             {"lekar ", "null"},
             {"mudr. jana lékařová", "null"},
             {"lekar2", "null"},
             {"spravce2", "null"},
             {"   ", "error: Přístup odepřen: chybí identifikace přihlášeného uživatele pro ověření role Správce."},
             {nullptr, "error: Přístup odepřen: chybí identifikace přihlášeného uživatele pro ověření role Správce."},
         }) {
        // A patient for each case, because an allowed one deletes it.
        const std::int64_t patient = add_patient("Novák", "");
        EXPECT_EQ(delete_as(actor, patient), answer) << actor;
        EXPECT_EQ(count(fmt::format("pacienti WHERE id = {}", patient)), answer == "null" ? 0 : 1) << actor;
    }
}

TEST_F(PatientDeletionTest, AFailedDeletionKeepsAllOfThePatientsRecords) {
    const std::int64_t patient = patient_with_records("780121/1234");
    const auto before = checksums();
    // The failure hits the patient's own row, so whatever was deleted from the other tables before
    // it has to be rolled back.
    fail_on("DELETE ON pacienti");
    EXPECT_THAT(
        delete_as("talvoran", patient),
        testing::AllOf(StartsWith("error: Nepodařilo se smazat pacienta z databáze: "), EndsWith("forced failure")));
    stop_failing();
    EXPECT_EQ(checksums(), before);
}

// Without a database there is nothing to delete: the sample patient shown is no stored patient.
TEST(PatientDeletionWithoutDatabase, IsRefusedAndTheSampleStays) {
    Workstation offline;
    // A missing actor is refused before the connection is looked at; with a name given, the call
    // gets as far as the missing database.
    EXPECT_EQ(offline.error_of("delete_patient", {{"patientId", 1}}),
              "Přístup odepřen: chybí identifikace přihlášeného uživatele pro ověření role Správce.");
    EXPECT_EQ(offline.error_of("delete_patient", {{"patientId", 1}, {"actorUsername", "kdokoli"}}),
              "MariaDB databáze není připojena.");
    EXPECT_EQ(offline.call("get_patients").size(), 1u);
}

}  // namespace
}  // namespace talvoran::test
