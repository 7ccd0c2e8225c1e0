/*
 * Runs the staff, workplace and codebook mappings of the legacy import against a database and
 * checks the rows they leave. A test writes XML files into the sandbox's export folder, imports
 * them through the fixture and compares rows read back as text, with columns joined by '|'. The
 * mappings of one import run in list order and share one context and one transaction. The last
 * test calls import_fm_export instead, since it checks the error message and the rollback of a
 * whole run.
 */
#include "crypto/passwords.h"
#include "db/stored_secrets.h"
#include "db/transaction.h"
#include "features/legacy_import/export_file.h"
#include "features/legacy_import/mapping.h"
#include "features/legacy_import/run.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using legacy_import::ImportContext;
using legacy_import::TableMapping;

class StaffMapping : public CommandTest {
protected:
    fs::path folder = sandbox.home() / "export";

    StaffMapping() { fs::create_directories(folder); }

    // The schema is prepared before the transaction opens because ALTER TABLE commits implicitly
    // in MariaDB and would end it early. The secret key must be there before the accounts, whose
    // service passwords are stored encrypted.
    void import(std::vector<TableMapping> mappings) {
        legacy_import::prepare_schema(db, mappings);
        ImportContext context;
        Transaction transaction(db);
        add_secret_key(db);
        for (const auto& mapping : mappings) legacy_import::import_table(db, folder, mapping, context);
        transaction.commit();
    }
    void import_staff() { import(legacy_import::staff_mappings()); }

    // The column goes into the query as it stands, so callers can pass a whole expression such as
    // CONCAT_WS. A missing account gives "(none)", which differs from an empty value.
    std::string user_column(std::string_view column, std::string_view username) {
        const auto found = rows(fmt::format("SELECT {} FROM uzivatele WHERE username = '{}'", column, username));
        return found.empty() ? "(none)" : found.front();
    }
};

TEST_F(StaffMapping, WorkplacesAreUpdatedInPlaceAndKeepWhatTheExportLacks) {
    // A column of the cash desk's settings, which the export knows nothing of.
    db.execute("ALTER TABLE pracoviste ADD COLUMN IF NOT EXISTS eet_aktivni TINYINT(1) NOT NULL DEFAULT 0");
    // The flag differs from its default of 0, so a workplace that was deleted and inserted again
    // would show 0 in the comparison below.
    db.execute("UPDATE pracoviste SET eet_aktivni = 1 WHERE id = 1");
    const auto user_before = rows("SELECT id, pracoviste_id FROM uzivatele WHERE username = 'talvoran'");
    // Three records share two numbers: "x" is read as 1 and then overwritten by the record "1",
    // while "2,4" becomes 2. XXXD1 holds the street and XXXI1 the telephone.
    sandbox.write("export/Pracoviste.xml",
                  export_xml({"Číslo pracoviště", "Přeneseno", "IČZ", "IČP", "Odbornost", "Název", "Typ", "XXXD1",
                              "XXXI1", "Jmenovka pracoviště"},
                             {{"x", "", "", "", "", "", "", "", "", ""},
                              {"1", "uid-1", "12345678", "87654321", "603", "Gynekologie O'Neill", "", "Hlavní 1",
                               "+420 123", "MUDr. X\r\nGynekologie"},
                              {"2,4", "uid-2", "?", "", "0010", "", "Lůžka", "", "", ""}}));
    import_staff();
    // Workplace 2 shows the fallbacks: "?" and an empty field become eight zeros, "0010" is stored
    // as 001, an empty name becomes Ambulance, and an empty street or telephone becomes NULL.
    EXPECT_THAT(rows("SELECT id, legacy_uid, icz, icp, odbornost_kod, nazev, typ_pracoviste, ulice, telefon, "
                     "jmenovka_pracoviste, eet_aktivni FROM pracoviste ORDER BY id"),
                ElementsAre("1|uid-1|12345678|87654321|603|Gynekologie O'Neill|Ambulance|Hlavní 1|+420 123|MUDr. "
                            "X\nGynekologie|1",
                            "2|uid-2|00000000|00000000|001|Ambulance|Lůžka|NULL|NULL|NULL|0"));
    // A number that cannot be read is the first workplace; the later row of the same number wins.
    EXPECT_EQ(count("pracoviste"), 2);
    EXPECT_THAT(rows("SELECT id, pracoviste_id FROM uzivatele WHERE username = 'talvoran'"),
                testing::ElementsAreArray(user_before));
}

TEST_F(StaffMapping, AccountsKeepTheirIdsAndNoPasswordStaysInTheClear) {
    const auto administrator = db.one<std::int64_t>(
        "SELECT CAST(id AS SIGNED) FROM uzivatele WHERE username = "
        "'talvoran'");
    const std::string certificate(300, 'Q');
    // The first record finds the existing account despite the spaces round its name, the second
    // creates one, and the third has a blank name and is skipped, which leaves two accounts.
    sandbox.write(
        "export/Uzivatele.xml",
        export_xml({"ID", "Uživatel", "Heslo", "Celé jméno uživatele", "Kategorie", "Erp Heslo účtu", "Erp Heslo SSL",
                    "Erp Název CA", "XXXT13", "Erp Název SSL", "XXXT16", "Náhled receptu", "Maximalizovat okno"},
                   {{"u1", " talvoran ", "", "Správce", "Správce", "", "", "", "", "", "", "ne", ""},
                    {"u2", "novak", " tajné heslo ", "", "", "sukl'heslo", "?", certificate, "ca.pfx", "ssl.pfx",
                     "TUlJ", "", "ano"},
                    {"u3", "  ", "x", "Nikdo", "", "", "", "", "", "", "", "", ""}}));
    import_staff();
    EXPECT_EQ(count("uzivatele"), 2);
    EXPECT_EQ(user_column("CAST(id AS SIGNED)", "talvoran"), std::to_string(administrator));
    // An empty password admits nobody, as before.
    EXPECT_EQ(user_column("CONCAT_WS('|', legacy_id, cele_jmeno, password_hash, nahled_receptu)", "talvoran"),
              "u1|Správce||0");
    // CONCAT_WS leaves NULL arguments out, so a NULL would shorten the result instead of showing
    // as a gap. Defaults fill what the record lacks: the full name repeats the username, and an
    // empty Náhled receptu counts as yes.
    EXPECT_EQ(user_column("CONCAT_WS('|', cele_jmeno, kategorie_role, pracoviste_id, nahled_receptu, "
                          "maximalizovat_okno)",
                          "novak"),
              "novak|Lékař|1|1|1");

    // The login password is stored as a hash and can only be verified; the spaces round it were
    // dropped before hashing. The service password below has to be recoverable, so it is encrypted
    // and read back with open_secret.
    const std::string hash = user_column("password_hash", "novak");
    EXPECT_THAT(hash, Not(HasSubstr("tajné")));
    EXPECT_EQ(verify_user_password("tajné heslo", hash), PasswordVerdict::accepted);
    const std::string service = user_column("erp_heslo_uctu", "novak");
    EXPECT_THAT(service, Not(HasSubstr("heslo")));
    EXPECT_EQ(open_secret(db, service), "sukl'heslo");
    EXPECT_EQ(user_column("COALESCE(erp_heslo_ssl, 'NULL')", "novak"), "NULL");
    // A name too long for a name is the certificate itself, and the other field its name.
    EXPECT_EQ(user_column("CONCAT_WS('|', erp_nazev_ca, erp_cert_ca_data, erp_nazev_ssl, erp_cert_ssl_data)", "novak"),
              "ca.pfx|" + certificate + "|ssl.pfx|TUlJ");
}

// Matching ignores case, accents and outer spaces: "DOMACI pece" gives Domácí péče, and both
// Interna and internista give Internista. A wording without a match, such as Chirurgie or an empty
// field, gives Ortoped.
TEST_F(StaffMapping, CardTypesFollowTheBeginningOfTheOlderWording) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Diabetologická", "Diabetolog"}, {" OČNÍ ", "Oční"},           {"ocni", "Oční"},
        {"Interna", "Internista"},        {"internista", "Internista"}, {"Praktický lékař", "Praktik"},
        {"DOMACI pece", "Domácí péče"},   {"Psychiatrie", "Psychiatr"}, {"Stomatolog", "Stomatolog"},
        {"Gynekologie", "Gynekolog"},     {"Chirurgie", "Ortoped"},     {"", "Ortoped"}};
    std::vector<std::vector<std::string>> users;
    for (std::size_t i = 0; i < cases.size(); ++i) users.push_back({"u" + std::to_string(i), cases[i].first});
    sandbox.write("export/Uzivatele.xml", export_xml({"Uživatel", "Karta"}, users));
    import_staff();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(user_column("vychozi_typ_karty", "u" + std::to_string(i)), cases[i].second) << cases[i].first;
}

TEST_F(StaffMapping, AccountsAreLinkedToTheirDefaultAndBatchWorkplaces) {
    db.execute("DELETE FROM uzivatele_pracoviste");
    sandbox.write("export/Pracoviste.xml", export_xml({"Číslo pracoviště"}, {{"2"}, {"3"}}));
    // The batch list is split at line breaks, semicolons, commas and spaces. The empty piece and
    // "x" are dropped, and "2.4" adds no fourth link. Workplace 2 is both the default and in the
    // list, yet gets one link, marked as default.
    sandbox.write("export/Uzivatele.xml",
                  export_xml({"Uživatel", "Pracoviště", "Výběr pracovišť pro dávky"},
                             {{"novak", "2", "1\r\n2; 3,,x 2.4"}, {"svoboda", "", ""}, {"", "3", "3"}}));
    import(legacy_import::staff_mappings());
    const auto links = [&](std::string_view username) {
        return rows(
            fmt::format("SELECT p.pracoviste_id, p.je_vychozi FROM uzivatele_pracoviste p JOIN uzivatele u ON "
                        "u.id = p.uzivatel_id WHERE u.username = '{}' ORDER BY p.pracoviste_id",
                        username));
    };
    EXPECT_THAT(links("novak"), ElementsAre("1|0", "2|1", "3|0"));
    EXPECT_THAT(links("svoboda"), ElementsAre("1|1"));
    // An account that the export does not name is linked to its default workplace too.
    EXPECT_THAT(links("talvoran"), ElementsAre("1|1"));
}

TEST_F(StaffMapping, PublicCodebooksAreMergedByCodeAndOlderCodebooksGetTheirColumns) {
    // ph4 stays in place, so the preparation has to cope with a table that lacks only some of its
    // columns.
    db.execute("ALTER TABLE cis_odbornosti DROP COLUMN ph3, DROP COLUMN ph5");
    db.execute("ALTER TABLE cis_pobocky_vzp DROP COLUMN banka_psc");
    // PHA is in the export and takes the new name; STC is not and must survive, which emptying the
    // table first would prevent.
    db.execute("INSERT INTO cis_sukl_kraje (kod, nazev) VALUES ('PHA', 'Stará Praha'), ('STC', 'Středočeský')");
    // Codes are trimmed, a code without a description becomes its own description, and a blank
    // code is skipped.
    sandbox.write("export/Suklodb.xml",
                  export_xml({"kod", "popis"}, {{" 001 ", "Všeobecné praktické lékařství"}, {"603", ""}, {" ", "x"}}));
    sandbox.write("export/Suklkraje.xml", export_xml({"Kód", "Název"}, {{"PHA", "Hlavní město Praha"}}));
    import(legacy_import::codebook_mappings());
    EXPECT_THAT(rows("SELECT kod, popis FROM cis_sukl_odbornosti ORDER BY kod"),
                ElementsAre("001|Všeobecné praktické lékařství", "603|603"));
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_sukl_kraje ORDER BY kod"),
                ElementsAre("PHA|Hlavní město Praha", "STC|Středočeský"));
    EXPECT_NO_THROW(db.execute("SELECT ph3, ph4, ph5 FROM cis_odbornosti"));
    EXPECT_NO_THROW(db.execute("SELECT banka_adresa_1, banka_adresa_2, banka_psc FROM cis_pobocky_vzp"));
}

}  // namespace
}  // namespace talvoran::test

namespace talvoran::test {
namespace {

TEST_F(StaffMapping, AnExportThatWouldMergeTwoAccountsChangesNothing) {
    sandbox.write("export/Pacienti.xml", export_xml({"Id"}, {}));
    sandbox.write("export/Uzivatele.xml",
                  export_xml({"ID", "Uživatel", "Erp Heslo CA"}, {{"L1", "novak", "pin"}, {"L2", "svoboda", ""}}));
    const auto run = [&] {
        Call call(workstation.state(), workstation.window());
        legacy_import::import_fm_export(call, folder.string(), true);
    };
    run();
    EXPECT_EQ(open_secret(db, user_column("erp_heslo_ca", "novak")), "pin");
    // The export's "L1" is now called "novak2", and another account has taken the name that the export gives it:
    // one row cannot become both accounts.
    db.execute("UPDATE uzivatele SET username = 'novak2' WHERE username = 'novak'");
    // Without its identifier, svoboda can be matched by name only. The record then puts L1 on that
    // row while novak2 still holds L1, and the unique key refuses it.
    db.execute("UPDATE uzivatele SET legacy_id = NULL WHERE username = 'svoboda'");
    sandbox.write("export/Uzivatele.xml", export_xml({"ID", "Uživatel"}, {{"L1", "svoboda"}}));
    // Taken after the two updates, so the comparison covers only what the second run did.
    const auto before = checksums();
    EXPECT_EQ(failure_of(run).value_or("(imported)"),
              "Převzetí dat staršího programu se nezdařilo (zápis tabulky uzivatele ze souboru Uzivatele.xml): dva "
              "záznamy by v tabulce měly stejnou hodnotu, která smí být jen jedna. Nic nebylo převzato: data v "
              "databázi zůstala, jak byla. Podrobnosti: error returned from database: 1062 (23000): Duplicate entry "
              "'L1' for key 'legacy_id'");
    EXPECT_EQ(checksums(), before);
}

}  // namespace
}  // namespace talvoran::test
