/*
 * Runs the `update_patient_card` command against a database and pins what it refuses, how it
 * converts values and what it leaves alone. The tests start from the card built by `card_of`,
 * change a few keys, send it through `save` and mostly read the stored result back with `column`.
 * Together they fix an order of refusals: a card must decode, then carry both names, and only then
 * does a lacking connection matter. The tests that plant rows or texts write them straight to the
 * database first, past the command's own conversions.
 */
#include <future>

#include "db/named_lock.h"
#include "features/patients/patient_card_fields.h"
#include "support/command_test.h"
#include "support/timing.h"

namespace talvoran::test {
namespace {

using testing::AllOf;

/// A card with every required key, as the interface sends it.
json card_of(std::int64_t id) {
    // The two flags must be JSON booleans; the keys in the loop below must be strings.
    json card = {
        {"id", id}, {"firstName", "Jana"}, {"lastName", "Dvořáková"}, {"nepravidelnaPece", false}, {"vCekarne", false}};
    // Keys that some tests add themselves, such as `isFamily`, `richTextMap` and `diaRokVzniku`,
    // are left out because a card saves without them.
    for (const char* key : {"titleBefore",
                            "titleAfter",
                            "maidenName",
                            "birthNumber",
                            "birthDate",
                            "sex",
                            "rid",
                            "idCardNumber",
                            "passportNumber",
                            "citizenship",
                            "nationality",
                            "maritalStatus",
                            "insuranceCode",
                            "insurerType",
                            "street",
                            "city",
                            "zip",
                            "cityCodeZuj",
                            "contactAddress",
                            "phone",
                            "email",
                            "ereceptNotification",
                            "allergies",
                            "bloodGroup",
                            "heightCm",
                            "weightKg",
                            "bmi",
                            "oaOsobni",
                            "raRodinna",
                            "saSocialni",
                            "faFarmakologicka",
                            "noNynejsiOnemocneni",
                            "spStatusPraesens",
                            "epikriza",
                            "operace",
                            "dispenzarniSkupina",
                            "tetanusDatum",
                            "menses",
                            "porody",
                            "potraty",
                            "upt",
                            "diabetickaAnamneza",
                            "terapieDia",
                            "typDia",
                            "diabetOcniPozadi",
                            "praktickyLekarJmeno",
                            "praktickyLekarTelefon",
                            "praktickyLekarMobil",
                            "zamestnani",
                            "kzamKod",
                            "zamestnavatelNazev",
                            "zamestnavatelUlice",
                            "zamestnavatelCp",
                            "zamestnavatelCo",
                            "zamestnavatelObec",
                            "zamestnavatelPsc",
                            "zamestnavatelStat",
                            "zamestnavatelDodatek",
                            "datumRegistrace",
                            "datumUkonceniRegistrace",
                            "stavKarty",
                            "poznamky"}) {
        // An empty string stands for a value not filled in; null would be refused for
        // `titleBefore`.
        card[key] = "";
    }
    return card;
}

class PatientCardSave : public CommandTest {
protected:
    // Folds both outcomes into one string, so a single comparison checks them: a successful save
    // gives "null", a refusal its message after "error: ".
    std::string save(const json& card) {
        const Reply reply = workstation.run("update_patient_card", {{"input", card}});
        return reply.ok ? reply.text : "error: " + reply.text;
    }
    // The name and id go into the SQL as plain text, so pass only a literal column name. A
    // database NULL reads as "NULL", which keeps it distinct from an empty string.
    std::string column(std::string_view name, std::int64_t id) const {
        return rows(fmt::format("SELECT {} FROM pacienti WHERE id = {}", name, id)).at(0);
    }
    // Google Test builds a new fixture for each test, so this patient is added anew every time.
    // The birth number starts empty so that it clashes with nobody.
    const std::int64_t patient = add_patient("Dvořáková", "");
};

TEST_F(PatientCardSave, RefusesCardsThatDoNotDecode) {
    const std::string prefix = "invalid args `input` for command `update_patient_card`: ";
    // Both helpers take the card by value, so `full` stays intact from case to case.
    auto without = [](json card, std::initializer_list<const char*> keys) {
        for (const char* key : keys) card.erase(key);
        return card;
    };
    auto with = [](json card, const char* key, json value) {
        card[key] = std::move(value);
        return card;
    };
    const json full = card_of(1);
    // The order of complaints matters here. A wrong type wins over a missing key: without `id` but
    // with a numeric `zip`, the error is about 5. Of two wrong types, `bmi` is reported although
    // `card_of` sets `city` first; of two missing keys, `sex` comes before `email`. Key names are
    // case-sensitive, so `firstname` does not supply `firstName`. The largest id,
    // 18446744073709551615, is an integer but exceeds the signed 64-bit maximum of
    // 9223372036854775807.
    const std::pair<json, std::string> cases[] = {
        {json::object(), "missing field `id`"},
        {without(full, {"poznamky"}), "missing field `poznamky`"},
        {without(full, {"sex", "email"}), "missing field `sex`"},
        {with(full, "titleBefore", nullptr), "invalid type: null, expected a string"},
        {with(full, "pole1", nullptr), "invalid type: null, expected a string"},
        {with(full, "heightCm", 180), "invalid type: integer `180`, expected a string"},
        {with(full, "diaTyp1", 1), "invalid type: integer `1`, expected a boolean"},
        {with(full, "id", "1"), "invalid type: string \"1\", expected i64"},
        {with(full, "id", 1.5), "invalid type: floating point `1.5`, expected i64"},
        {with(full, "id", json::parse("18446744073709551615")),
         "invalid value: integer `18446744073709551615`, expected i64"},
        {with(full, "richTextMap", json::object()), "invalid type: map, expected a string"},
        {with(with(without(full, {"firstName"}), "firstname", "Jana"), "vCekarne", true), "missing field `firstName`"},
        {with(with(full, "city", 1), "bmi", 2), "invalid type: integer `2`, expected a string"},
        {with(without(full, {"id"}), "zip", 5), "invalid type: integer `5`, expected a string"},
        {json::array({1, "Mudr."}), "invalid length 2, expected struct UpdatePatientCardInput with 120 elements"},
        {json(7), "invalid type: integer `7`, expected struct UpdatePatientCardInput"},
    };
    for (const auto& [card, error] : cases) {
        EXPECT_EQ(error_of("update_patient_card", {{"input", card}}), prefix + error) << card.dump();
    }
}

TEST_F(PatientCardSave, RefusesACardWithoutNamesBeforeTouchingTheDatabase) {
    // Without a connection, a names error can only appear if the names are checked first. Each
    // pair blanks one name, and the no-break space must count as blank too.
    Workstation unconnected;
    for (const auto& [first, last] : {std::pair{" \t", "Dvořáková"}, std::pair{"Jana", "\u00a0"}}) {
        json card = card_of(patient);
        card["firstName"] = first;
        card["lastName"] = last;
        EXPECT_EQ(unconnected.error_of("update_patient_card", {{"input", card}}),
                  "Jméno a příjmení pacienta jsou povinné údaje.");
    }
    // With both names present the same workstation gets as far as the connection error, which
    // shows that the earlier refusals came from the names.
    EXPECT_EQ(unconnected.error_of("update_patient_card", {{"input", card_of(patient)}}),
              "MariaDB databáze není připojena.");
}

TEST_F(PatientCardSave, CleansEveryKindOfValue) {
    // One key to change, the value sent, and the column with the text expected in it afterwards.
    struct Case {
        const char* key;
        json sent;
        const char* column;
        const char* stored;
    };
    // Blank input has no single outcome: a birth number becomes an empty string, a title NULL, and
    // the insurer's code, insurance type and card state take defaults. Ten digits gain a slash
    // after the sixth, with inner spaces dropped, while "78-01-21" stays as typed. Years 1899 and
    // 2101 are both out of range and give NULL, as does "2001a".
    const Case cases[] = {
        {"birthNumber", "7801211234", "rodne_cislo", "780121/1234"},
        {"birthNumber", "  780121 / 1234 ", "rodne_cislo", "780121/1234"},
        {"birthNumber", "78-01-21", "rodne_cislo", "78-01-21"},
        {"birthNumber", "  ", "rodne_cislo", ""},
        {"birthDate", "7.3.1980", "datum_narozeni", "1980-03-07"},
        {"birthDate", "1980-03-07T00:00", "datum_narozeni", "1980-03-07"},
        {"birthDate", "březen", "datum_narozeni", "NULL"},
        {"titleBefore", "  MUDr.  ", "titul_pred", "MUDr."},
        {"titleBefore", "   ", "titul_pred", "NULL"},
        {"insuranceCode", " ", "pojistovna_kod", "111"},
        {"insurerType", "Samoplátce", "typ_pojisteni", "9"},
        {"insurerType", "", "typ_pojisteni", "1"},
        {"ereceptNotification", "e-mail", "notifikace_erecept", "EMAIL"},
        {"ereceptNotification", "sms ", "notifikace_erecept", "SMS"},
        {"ereceptNotification", "post", "notifikace_erecept", "NULL"},
        {"heightCm", "180", "vyska_cm", "180.0"},
        {"weightKg", "81,5 kg", "vaha_kg", "81.5"},
        {"diaRokVzniku", " 2001 ", "dia_rok_vzniku", "2001"},
        {"diaRokVzniku", "1899", "dia_rok_vzniku", "NULL"},
        {"diaRokVzniku", "2101", "dia_rok_vzniku", "NULL"},
        {"diaRokVzniku", "2001a", "dia_rok_vzniku", "NULL"},
        {"stavKarty", "", "aktivni_stav", "Aktivní"},
        {"diaTyp1", true, "dia_typ_1", "1"},
        {"vCekarne", true, "v_cekarne", "1"},
        {"zamestnani", "zedník", "povolani", "zedník"},
    };
    for (const Case& c : cases) {
        json card = card_of(patient);
        card[c.key] = c.sent;
        // A failed save must stop the test, since the column would still show what an earlier case
        // stored.
        ASSERT_EQ(save(card), "null") << c.key;
        EXPECT_EQ(column(c.column, patient), c.stored) << c.key << " " << c.sent.dump();
    }
}

TEST_F(PatientCardSave, ComputesTheBodyMassIndexOnlyWhenItIsNotGiven) {
    // For 180 cm and 81.5 kg the index is 81.5 / 1.8² = 25.15, stored as 25.2. A given "24,9" is
    // kept instead of that result. A height of 30 cm would give about 906, so NULL is stored, as
    // it is when the weight is empty.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"180", "81,5", "", "25.2"},
        {"180", "81,5", "24,9", "24.9"},
        {"30", "81,5", "", "NULL"},
        {"180", "", "", "NULL"},
    };
    for (const auto& [height, weight, bmi, stored] : cases) {
        json card = card_of(patient);
        card["heightCm"] = height;
        card["weightKg"] = weight;
        card["bmi"] = bmi;
        ASSERT_EQ(save(card), "null");
        EXPECT_EQ(column("bmi", patient), stored) << height << " " << weight << " " << bmi;
    }
}

TEST_F(PatientCardSave, KeepsImportedFamilyTextThatStillReadsAsTheFlag) {
    // Stored text, flag sent, text expected after the save. "ano" survives word for word when the
    // flag is true, whereas NULL becomes "1"; a false flag leaves NULL in the cases here.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"Ano, manželka", true, "1"},  // does not read as the flag: replaced
        {"ano", true, "ano"},         {"x", false, "NULL"}, {"NULL", false, "NULL"}, {"NULL", true, "1"},
    };
    for (const auto& [stored, sent, after] : cases) {
        // NULL has to enter the SQL without quotes, so the value is formatted in and only the id
        // is bound.
        db.execute(fmt::format("UPDATE pacienti SET rodina = {} WHERE id = ?",
                               std::string_view(stored) == "NULL" ? "NULL" : fmt::format("'{}'", stored)),
                   patient);
        json card = card_of(patient);
        card["isFamily"] = sent;
        ASSERT_EQ(save(card), "null");
        EXPECT_EQ(column("rodina", patient), after) << stored << " " << sent;
    }
}

TEST_F(PatientCardSave, KeepsTheFormattedTextsUnlessTheyAreSent) {
    json card = card_of(patient);
    ASSERT_EQ(save(card), "null");  // the column is added at first need
    // This statement names the column, so it must follow the first save.
    db.execute("UPDATE pacienti SET rich_text_map = '{\"poznamky\":\"<b>x</b>\"}' WHERE id = ?", patient);
    ASSERT_EQ(save(card), "null");
    // Null means the same as an absent key: the stored text stays.
    card["richTextMap"] = nullptr;
    ASSERT_EQ(save(card), "null");
    EXPECT_EQ(column("rich_text_map", patient), "{\"poznamky\":\"<b>x</b>\"}");

    card["richTextMap"] = "  {\"operace\":\"<i>y</i>\"} ";
    ASSERT_EQ(save(card), "null");
    EXPECT_EQ(column("rich_text_map", patient), "{\"operace\":\"<i>y</i>\"}");
    // A blank string, unlike null, clears the column. Text that is sent loses only its outer
    // spaces, as the step above shows.
    card["richTextMap"] = " ";
    ASSERT_EQ(save(card), "null");
    EXPECT_EQ(column("rich_text_map", patient), "NULL");
}

TEST_F(PatientCardSave, RefusesABirthNumberThatAnotherPatientHas) {
    // Stored without a slash, yet it must match "780121/1234" below; the message quotes the sent
    // form first and the stored form last.
    add_patient("Novák", "7801211234");
    add_patient("Malý", "AB12345");
    json card = card_of(patient);
    card["birthNumber"] = "780121/1234";
    EXPECT_EQ(save(card),
              "error: Pacient s rodným číslem 780121/1234 již v kartotéce existuje: Novák Jan (RČ "
              "7801211234).");
    card["birthNumber"] = "AB12345";
    EXPECT_EQ(save(card), "error: Pacient s rodným číslem AB12345 již v kartotéce existuje: Malý Jan (RČ AB12345).");
    // Neither refused save may have changed the patient's row.
    EXPECT_EQ(column("rodne_cislo", patient), "");

    // Fillers are shared by many patients; the patient's own number never counts.
    add_patient("Starý", "800101/0000");
    add_patient("Bez čísla", "");
    for (const char* own : {"800101/0000", "", "  "}) {
        card["birthNumber"] = own;
        EXPECT_EQ(save(card), "null") << own;
    }
    // Saved twice because only the second save finds "abc" already stored, in the patient's own
    // row.
    card["birthNumber"] = "abc";
    EXPECT_EQ(save(card), "null");
    EXPECT_EQ(save(card), "null");
    EXPECT_EQ(column("rodne_cislo", patient), "abc");
}

TEST_F(PatientCardSave, ProbesTheBirthNumberUnderTheLockThatEveryWorkstationTakes) {
    json card = card_of(patient);
    card["birthNumber"] = "780121/1234";
    // Declared outside the block so that the lock is released before this future is destroyed. The
    // destructor of a future from `std::async` waits for its task, and that task may itself be
    // waiting for the lock.
    std::future<std::string> saved;
    {
        // Another workstation creating a patient holds the lock from its probe to its insert.
        const NamedLock creating(db, std::string(patients::birth_number_lock));
        saved = std::async(std::launch::async, [&] { return save(card); });
        // A zero timeout polls the state without blocking.
        const auto ended = [&] { return saved.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        // Ending on either outcome keeps a save that ignores the lock from hanging the wait.
        // MariaDB shows "User lock" for a connection waiting on a named lock, and the filter keeps
        // out other databases.
        wait_until("the save waits for the lock, or has ended", [&] {
            return ended() || db.one<std::int64_t>(
                                  "SELECT COUNT(*) FROM information_schema.processlist WHERE state = "
                                  "'User lock' AND db = DATABASE()") > 0;
        });
        // `get` empties the future, but the message is evaluated only on failure, when the test
        // returns.
        ASSERT_FALSE(ended()) << saved.get();
        // Inserted while the save is still blocked, so a probe made under the lock must see this
        // row.
        add_patient("Nový", "780121/1234");
    }
    EXPECT_EQ(saved.get(),
              "error: Pacient s rodným číslem 780121/1234 již v kartotéce existuje: Nový Jan (RČ 780121/1234).");
}

TEST_F(PatientCardSave, FailsForAPatientWhoNoLongerExists) {
    // Checksums from before and after show that the refused save left no partial write.
    const auto before = checksums();
    EXPECT_EQ(save(card_of(patient + 100)), "error: Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(checksums(), before);
    // An unchanged card still saves.
    ASSERT_EQ(save(card_of(patient)), "null");
    // This save writes values that are already there. MariaDB by default counts only changed rows,
    // so a count of zero must not be taken for a deleted patient.
    EXPECT_EQ(save(card_of(patient)), "null");
}

TEST_F(PatientCardSave, ReportsAFailedWrite) {
    // Makes the update itself fail; the reply must carry the command's own prefix and end with the
    // database's reason.
    fail_on("UPDATE ON pacienti");
    EXPECT_THAT(save(card_of(patient)),
                AllOf(StartsWith("error: Chyba při ukládání kompletní karty pacienta: "), EndsWith("forced failure")));
}

}  // namespace
}  // namespace talvoran::test
