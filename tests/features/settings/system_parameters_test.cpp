/*
 * Checks the parametry table from three sides: the helpers that read and write single keys, the
 * commands that list and edit parameters, and the insurer's interface version kept both in the
 * table and in a codebook manifest. The fixture adds one or more rows of each tested data type,
 * and the tests then compare replies with what the table really stores. An edit is cleaned
 * according to the type in its row, and a refused edit must leave the stored value as it was.
 */
#include <gmock/gmock.h>

#include "core/text.h"
#include "db/parameters.h"
#include "features/settings/system_parameters.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class SystemParametersTest : public CommandTest {
protected:
    // The base class is built first, so db is ready when this body runs. The row 'prazdny' holds
    // NULL and 'poznamka' an empty string, which are different cases for a reader.
    SystemParametersTest() {
        db.execute(R"(INSERT INTO parametry (klic, hodnota, datovy_typ, popis) VALUES
            ('pocet', '1', 'INT', 'Počet'), ('cena', '1.5', 'DECIMAL', ''), ('zapnuto', '0', 'BOOL', ''),
            ('poznamka', '', 'TEXT', ''), ('email_pro_ossz', 'x', 'VARCHAR', ''), ('prazdny', NULL, 'VARCHAR', ''))");
    }

    json update(const std::string& key, const std::string& value) {
        return computer.call("update_system_parameter", {{"input", {{"key", key}, {"value", value}}}});
    }
    std::string refusal(const std::string& key, const std::string& value) {
        return computer.error_of("update_system_parameter", {{"input", {{"key", key}, {"value", value}}}});
    }
    // NULL is returned as the text 'NULL', so it can be told from an empty value and read as a
    // plain string.
    std::string stored(const std::string& key) const {
        return db.one<std::string>("SELECT COALESCE(hodnota, 'NULL') FROM parametry WHERE klic = ?", key);
    }

    Workstation& computer = workstation;
};

TEST_F(SystemParametersTest, ReadsAndWritesSingleKeys) {
    EXPECT_EQ(get_parameter(db, " pocet "), "1");
    // A row with NULL reads as empty, while a missing row reads as nullopt, so callers can tell
    // the two apart.
    EXPECT_EQ(get_parameter(db, "prazdny"), "");
    EXPECT_EQ(get_parameter(db, "chybi"), std::nullopt);

    db.execute("INSERT INTO parametry (klic, hodnota) VALUES ('a', ' ANO '), ('b', 'y'), ('c', 'Yes')");
    // Flags are compared after trimming and without regard to case; 'y' is not among the accepted
    // words and reads as false, not as missing.
    EXPECT_EQ(get_parameter_flag(db, "a"), true);
    EXPECT_EQ(get_parameter_flag(db, "b"), false);
    EXPECT_EQ(get_parameter_flag(db, "c"), true);
    EXPECT_EQ(get_parameter_flag(db, "chybi"), std::nullopt);

    // For an existing key only the value changes: the type and description passed here are
    // ignored, as the expected "pocet|7|INT|Počet" shows. A new key takes them over.
    set_parameter(db, "pocet", "7", "TEXT", "Jiný popis");
    set_parameter(db, "novy", "x", "VARCHAR", "Nový");
    EXPECT_THAT(db.all<std::string>("SELECT CONCAT(klic, '|', hodnota, '|', datovy_typ, '|', popis) FROM parametry "
                                    "WHERE klic IN ('pocet', 'novy') ORDER BY klic"),
                testing::ElementsAre("novy|x|VARCHAR|Nový", "pocet|7|INT|Počet"));
    // If nothing is thrown, value_or gives an empty text, which then fails the StartsWith check.
    EXPECT_THAT(failure_of([&] { set_parameter(db, "pocet", "sedm", "INT", ""); }).value_or(""),
                StartsWith("Chyba při zápisu parametru 'pocet': "));
}

TEST_F(SystemParametersTest, ServiceAddressesComeFromTheirKeysOrNeverResolve) {
    db.execute(R"(INSERT INTO parametry (klic, hodnota) VALUES
        ('registr_url_test', ' https://test.registr.example:8443/ '), ('registr_url_provoz', 'http://registr.example'))");
    // The key is the service name followed by "_url_test"; blanks and the final slash are removed
    // and the port stays.
    EXPECT_EQ(service_address(db, "registr", ServiceMode::test), "https://test.registr.example:8443");
    // A row exists for production, but its address is plain http and is treated as if it were not
    // set.
    EXPECT_EQ(service_address(db, "registr", ServiceMode::production), unset_service_address);
    EXPECT_EQ(service_address(db, "jina", ServiceMode::test), unset_service_address);
}

TEST_F(SystemParametersTest, ListsWithTheDefaultsAndWithoutObsoleteKeys) {
    const json listed = computer.call("get_system_parameters");
    std::vector<std::string> keys;
    for (const json& parameter : listed) keys.push_back(parameter["key"]);
    // The order is that of std::string, byte by byte.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The fixture does not insert this key or the next one, so they come from the defaults.
    EXPECT_THAT(keys, testing::Contains("nazev_pole_1"));
    EXPECT_THAT(keys, testing::Contains("kontrola_vykonu_pri_opusteni_karty"));
    EXPECT_THAT(keys, Not(testing::Contains("email_pro_ossz")));
    // Keys were collected in list order, so a position in keys is the same position in listed.
    EXPECT_EQ(listed[std::find(keys.begin(), keys.end(), "prazdny") - keys.begin()],
              json::parse(R"({"key":"prazdny","value":"","dataType":"VARCHAR","description":""})"));
    // A second listing must not add the defaults again.
    EXPECT_EQ(computer.call("get_system_parameters").size(), listed.size());

    computer.disconnect();
    EXPECT_EQ(computer.error_of("get_system_parameters"), "MariaDB databáze není připojena.");
}

TEST_F(SystemParametersTest, StoresAnEditAsItsTypeWantsIt) {
    struct Edit {
        std::string key;
        std::string value;
        std::string stored;
    };
    // Blanks are trimmed for numbers and flags but kept for TEXT. An empty value stays empty for
    // INT and becomes "0" for BOOL, and a decimal comma becomes a point. The last case finds its
    // row although the key is in capitals.
    for (const Edit& edit : std::vector<Edit>{{" pocet ", " 42 ", "42"},
                                              {"pocet", "", ""},
                                              {"cena", " 1,5 ", "1.5"},
                                              {"zapnuto", " TRUE ", "1"},
                                              {"zapnuto", "Ano", "1"},
                                              {"zapnuto", "", "0"},
                                              {"zapnuto", "no", "0"},
                                              {"poznamka", "  volný text  ", "  volný text  "},
                                              {"ZAPNUTO", "1", "1"}}) {
        SCOPED_TRACE(edit.key + "=" + edit.value);
        const json reply = update(edit.key, edit.value);
        // The reply repeats the key as typed apart from blanks, so "ZAPNUTO" comes back in
        // capitals.
        const std::string key = trim(edit.key);
        EXPECT_EQ(reply["key"], key);
        EXPECT_EQ(reply["value"], edit.stored);
        EXPECT_EQ(stored(key), edit.stored);
    }
    std::string long_text;
    // 255 letters of two bytes each make 510 bytes in UTF-8, so the limit must count characters.
    for (int i = 0; i < 255; ++i) long_text += "č";
    EXPECT_EQ(update("prazdny", long_text)["value"], long_text);
    EXPECT_EQ(update("pocet", "5")["description"], "Počet");
    EXPECT_EQ(update("pocet", "5")["dataType"], "INT");
}

TEST_F(SystemParametersTest, RefusesWhatItsTypeOrTheTableCannotTake) {
    std::string schema_version;
    struct Refusal {
        std::string key;
        std::string value;
        std::string text;
    };
    // The protected key is recognised in other case and even with an accent. In "1.000,5" the
    // comma does not make a valid number beside the point. "+5" and "1e3" get a different message:
    // they pass the check of the type and fail only while being saved, and the text after the
    // colon is left open.
    for (const Refusal& refusal : std::vector<Refusal>{
             {"  ", "x", "Klíč parametru nesmí být prázdný."},
             {" DB_Schema_Verze ", "x",
              "Parametr 'db_schema_verze' udává požadovanou verzi schématu databáze a je pouze pro čtení."},
             {"db_schéma_verze", "x",
              "Parametr 'db_schema_verze' udává požadovanou verzi schématu databáze a je pouze pro čtení."},
             {"chybi", "x",
              "Parametr 'chybi' v tabulce parametry neexistuje. Přidávání nových parametrů se provádí přímo v "
              "MariaDB."},
             {"zapnuto", "2", "Hodnota parametru 'zapnuto' musí být 0 nebo 1 (typ BOOL)."},
             {"zapnuto", "y", "Hodnota parametru 'zapnuto' musí být 0 nebo 1 (typ BOOL)."},
             {"pocet", "12a", "Hodnota parametru 'pocet' musí být celé číslo (typ INT)."},
             {"cena", "1.000,5", "Hodnota parametru 'cena' musí být desetinné číslo (typ DECIMAL)."},
             {"prazdny", std::string(256, 'x'),
              "Hodnota parametru 'prazdny' přesahuje maximální délku 255 znaků (typ VARCHAR)."},
             {"pocet", "+5", "Chyba při ukládání parametru 'pocet': "},
             {"cena", "1e3", "Chyba při ukládání parametru 'cena': "},
         }) {
        SCOPED_TRACE(refusal.key + "=" + refusal.value);
        // Read once, before the first refusal, so that the comparison after the loop has an
        // untouched value.
        if (schema_version.empty()) schema_version = stored("db_schema_verze");
        // The loop variable hides the method of the same name, hence this->.
        EXPECT_THAT(this->refusal(refusal.key, refusal.value), StartsWith(refusal.text));
    }
    EXPECT_EQ(stored("pocet"), "1");
    EXPECT_EQ(stored("db_schema_verze"), schema_version);
    EXPECT_THAT(computer.error_of("update_system_parameter", {{"input", {{"key", "pocet"}}}}),
                HasSubstr("missing field `value`"));
}

TEST_F(SystemParametersTest, AValueChangedElsewhereSinceItWasReadIsRefused) {
    // The value the editor saw when it opened the parameter; sending it along lets the command
    // notice a change made in between.
    const json read = {{"key", "pocet"}, {"value", "1"}};
    const auto save = [&](const std::string& value) {
        return computer.run("update_system_parameter",
                            {{"input", {{"key", "pocet"}, {"value", value}}}, {"read", read}});
    };
    db.execute("UPDATE parametry SET hodnota = '3' WHERE klic = 'pocet'");
    // The editor read 1 and the table now holds 3, so saving 2 would overwrite the other station's
    // edit. The message calls the field by its description. Saving 3 agrees with the table and
    // passes.
    EXPECT_THAT(save("2").text, StartsWith("Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „3“."));
    EXPECT_EQ(stored("pocet"), "3");
    EXPECT_TRUE(save("3").ok) << "the value that the other station stored too";
}

TEST_F(SystemParametersTest, StampsTheInsurersVersionIntoTheLocalCodebooks) {
    const fs::path codebooks = sandbox.home() / "ciselniky";
    // Must be set before the first call that looks for the manifest, so that the sandbox copy is
    // the one used.
    sandbox.set_variable("TALVORAN_CODEBOOK_DIR", codebooks.string());
    sandbox.write("ciselniky/manifest.json",
                  R"({"baseUrl": "", "generatedAt": "x", "vzpDataInterfaceVersion": "6.2.48", "codebooks": []})");
    EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48");

    update("verze_dr_vzp", " 6.2.50 ");
    EXPECT_EQ(stored("verze_dr_vzp"), "6.2.50");
    // Only the version changes; the other members keep their values and their order, unlike
    // app-info.json, which is written sorted.
    EXPECT_EQ(platform::read_file(codebooks / "manifest.json"),
              "{\n  \"baseUrl\": \"\",\n  \"generatedAt\": \"x\",\n  \"vzpDataInterfaceVersion\": \"6.2.50\",\n"
              "  \"codebooks\": []\n}");

    // An empty version is not stamped into the manifest, which keeps 6.2.50, while the next
    // reading returns to 6.2.48.
    update("verze_dr_vzp", "");
    EXPECT_THAT(platform::read_file(codebooks / "manifest.json"), HasSubstr("6.2.50"));
    EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48");
    // Written past the command, so no check of the edit applies. The version is cut to ten
    // characters: "6.2.48" and "-bet".
    db.execute("UPDATE parametry SET hodnota = '6.2.48-beta.1' WHERE klic = 'verze_dr_vzp'");
    EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48-bet");
}

TEST_F(SystemParametersTest, TheInsurersVersionIsWrittenOnlyWhenMissing) {
    db.execute("CREATE TABLE pokusy (klic VARCHAR(100))");
    // A BEFORE INSERT trigger fires even for an insert that then meets a duplicate key, so the
    // table records attempts and not only new rows.
    db.execute(
        "CREATE TRIGGER pokus_parametru BEFORE INSERT ON parametry FOR EACH ROW INSERT INTO pokusy VALUES (NEW.klic)");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48");
    EXPECT_EQ(count("pokusy WHERE klic = 'verze_dr_vzp'"), 0) << "read first, while the row is there";

    db.execute("DELETE FROM parametry WHERE klic = 'verze_dr_vzp'");
    EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48");
    EXPECT_EQ(settings::ensure_vzp_dr_version(db), "6.2.48");
    // The first call after the deletion inserts the row, and the second finds it and only reads.
    EXPECT_EQ(count("pokusy WHERE klic = 'verze_dr_vzp'"), 1);
    EXPECT_EQ(count("parametry WHERE klic = 'verze_dr_vzp' AND hodnota = '6.2.48'"), 1);
}

}  // namespace
}  // namespace talvoran::test
