/*
 * Runs the small codebook and catalogue commands by name and checks the JSON they answer, the
 * texts they refuse with and the rows left in MariaDB. A test usually empties or fills a table
 * through db, calls a list command, saves through the matching save command and lists again.
 * Listing is not a pure read here: several list commands fill a table they find empty, so a test
 * that needs exact rows inserts its own before the first list. The last test uses no database and
 * checks how one input struct is read from JSON.
 */
#include <gmock/gmock.h>

#include "core/text.h"
#include "features/codebooks/records.h"
#include "records/reader.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using codebooks::UpdateCodebookVersionInput;

class SmallCodebooksTest : public CommandTest {
protected:
    // Strings are taken bare and other values as their JSON text, so a number 3 gives "3" and a
    // null gives "null". The key must be in each item, because operator[] on a const json does not
    // add a missing one.
    std::vector<std::string> values_of(const json& list, const std::string& key) {
        std::vector<std::string> values;
        for (const json& item : list)
            values.push_back(item[key].is_string() ? item[key].get<std::string>() : item[key].dump());
        return values;
    }
};

// The codes 10, 08 and 06 come first in the list, ahead of 01 and 07, so neither the code nor the
// order of insertion decides alone.
TEST_F(SmallCodebooksTest, ListsTransportCodesWithTheirOwnOrder) {
    db.execute("DELETE FROM cis_doprava");
    db.execute(R"(INSERT INTO cis_doprava (kod, nazev, popis, body, cena_kc, cislo_dokladu, pvkm, minuh, max_km) VALUES
        ('01', 'Jedna', NULL, 2, NULL, NULL, 'A', NULL, NULL), ('06', 'Šest', 'p', 0, 12.5, 34, NULL, 1, 30),
        ('08', 'Osm', NULL, NULL, 0, NULL, NULL, NULL, NULL), ('10', 'Deset', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        ('07', 'Sedm', NULL, NULL, NULL, NULL, NULL, NULL, NULL))");
    const json codes = call("get_transport_codes");
    EXPECT_THAT(values_of(codes, "code"), ElementsAre("10", "08", "06", "01", "07"));
    // Row 01 shows what NULL columns become: texts and the price turn into "", minuh and maxKm
    // into 0, but the document number into 36. The stored 2 points are written with two decimals.
    EXPECT_EQ(codes[3], json::parse(R"({"code":"01","name":"Jedna","description":"","points":"2.00","priceKc":"",
        "documentNumber":36,"pvkm":"A","pvkc":"","vakm":"","vakc":"","smsaz":"","smbod":"","smpau":"","smpmn":"",
        "minuh":0,"maxKm":0})"));
    // Zero points are shown as an empty text, like NULL ones, while a stored document number of 34
    // is kept and not replaced by 36.
    EXPECT_THAT(codes[2], Has({{"points", ""}, {"priceKc", "12.50"}, {"documentNumber", 34}, {"maxKm", 30}}));
}

// The list call itself puts the rows back: nothing else runs between the DELETE and the answer
// with three codes.
TEST_F(SmallCodebooksTest, AnEmptiedTransportCodebookGetsItsBasicRowsBack) {
    db.execute("DELETE FROM cis_doprava");
    EXPECT_THAT(values_of(call("get_transport_codes"), "code"), ElementsAre("10", "08", "06"));
}

TEST_F(SmallCodebooksTest, SeedsTheMaritalStatusesOfAnEmptyTable) {
    db.execute("DELETE FROM cis_uzis_stav");
    // The second workstation starts after the DELETE, so it meets the table empty and its first
    // list has to fill it.
    const auto computer = another_workstation();
    json statuses = computer->call("get_marital_statuses");
    EXPECT_THAT(values_of(statuses, "code"), ElementsAre("0", "1", "2", "3", "4", "5", "6"));
    EXPECT_EQ(statuses[2], json::parse(R"({"code":"2","description":"ženatý, vdaná","shortName":"ženatý/vdaná",
        "sortOrder":2,"validFrom":"","validTo":""})"));
    db.execute("DELETE FROM cis_uzis_stav");
    // One row is enough to stop the seeding. Code 9 has no order, which is read as 0, so it is
    // listed before code 8 with order 3.
    db.execute("INSERT INTO cis_uzis_stav (kod, popis, poradi) VALUES ('9', 'jiný', NULL), ('8', 'osmý', 3)");
    statuses = computer->call("get_marital_statuses");
    EXPECT_THAT(values_of(statuses, "code"), ElementsAre("9", "8"));
    EXPECT_EQ(statuses[0]["sortOrder"], 0);
}

TEST_F(SmallCodebooksTest, MakesAMissingMaritalStatusCodebookAgainAsTheSchemaHasIt) {
    // SHOW CREATE TABLE gives the whole definition as text, so comparing it before the drop and
    // after the remake catches a difference in a column, a key or a table option.
    const auto definition = [&] { return rows("SHOW CREATE TABLE cis_uzis_stav"); };
    const auto made = definition();
    db.execute("DROP TABLE cis_uzis_stav");
    // A start on a database that is up to date finds the codebook missing; its first list makes it.
    const auto started = another_workstation();
    EXPECT_THAT(values_of(started->call("get_marital_statuses"), "code"),
                ElementsAre("0", "1", "2", "3", "4", "5", "6"));
    EXPECT_EQ(definition(), made);
    // Once made it stays, for the next start and for the codebook browser.
    const auto again = another_workstation();
    EXPECT_EQ(again->call("get_marital_statuses").size(), 7U);
    // The query is a piece from the middle of the name, so a match at the start alone would not
    // find code 2.
    const json browsed =
        again->call("search_external_codebook", {{"codebookKey", "cis_uzis_stav"}, {"query", "vdan"}, {"limit", 10}});
    EXPECT_THAT(browsed["rows"], ElementsAre(Has({{"code", "2"}, {"name", "ženatý, vdaná"}})));
}

// Follows the doctors through insert, update, refusal and delete. The item is given as an array in
// field order, with the id first and the notes last, and surrounding blanks, tabs and line ends
// are trimmed before storing.
TEST_F(SmallCodebooksTest, KeepsReferringDoctors) {
    EXPECT_EQ(call("get_referring_doctors"), json::array());
    const json doctor{0,       " MUDr. ", " Novák ", "12345678", "001",    "Hlavní 1",
                      "11000", "Praha",   "1",       "2",        "a@b.cz", "\tpozn.\n"};
    EXPECT_EQ(call("save_referring_doctor", {{"item", doctor}}), nullptr);
    json again = doctor;
    // A negative id means a new entry just as 0 does, so this save adds a second Novák instead of
    // looking for number -4.
    again[0] = -4;
    again[11] = "druhý";
    call("save_referring_doctor", {{"item", again}});
    db.execute("INSERT INTO osetrujici_lekari (jmeno) VALUES ('Adam')");

    json listed = call("get_referring_doctors");
    // Adam was inserted last but is listed first, so the list goes by name. The two entries named
    // Novák follow in the order they were saved, and Adam's unset columns are read as empty texts.
    EXPECT_THAT(values_of(listed, "notes"), ElementsAre("", "pozn.", "druhý"));
    EXPECT_THAT(listed[1], Has({{"label", "MUDr."}, {"name", "Novák"}, {"email", "a@b.cz"}}));
    EXPECT_EQ(listed[0]["icz"], "");

    json changed = doctor;
    changed[0] = listed[1]["id"];
    changed[2] = "Zelenka";
    call("save_referring_doctor", {{"item", changed}});
    // A positive id that matches no row is refused as deleted elsewhere. It must not fall back to
    // an insert, or the list below would have four names instead of three.
    changed[0] = 999999;
    EXPECT_EQ(error_of("save_referring_doctor", {{"item", changed}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_THAT(values_of(call("get_referring_doctors"), "name"), ElementsAre("Adam", "Novák", "Zelenka"));
    // Given as an object, the item must name its fields: id and name alone are not enough, and the
    // refusal comes from reading the input.
    EXPECT_THAT(error_of("save_referring_doctor", {{"item", {{"id", 0}, {"name", "X"}}}}), HasSubstr("missing field"));
    EXPECT_EQ(call("delete_referring_doctor", {{"id", listed[0]["id"]}}), nullptr);
    EXPECT_EQ(count("osetrujici_lekari"), 2);
}

// For catalogues keyed by id, a save may carry the entry as it was read. When the same field has
// another value in the database by then, the save is refused and the message names the field and
// its present value.
TEST_F(SmallCodebooksTest, ACatalogueEntryChangedElsewhereSinceItWasReadIsRefused) {
    db.execute("INSERT INTO osetrujici_lekari (jmeno, telefon) VALUES ('MUDr. Karel Dvořák', '')");
    db.execute("INSERT INTO pristroje (nazev, cesta) VALUES ('EKG', '/opt/ekg')");
    // The loop works with the first item of each list, so other texts must go. The row inserted
    // next also keeps the list from seeding its own.
    db.execute("DELETE FROM texty");
    db.execute("INSERT INTO texty (nazev, obsah, kde, poradi) VALUES ('acyl', 'Acylpyrin', '', 1)");
    struct Case {
        const char* save;
        const char* list;
        const char* elsewhere;
        json change;
        const char* refusal;
    };
    const Case cases[] = {
        {"save_referring_doctor",
         "get_referring_doctors",
         "UPDATE osetrujici_lekari SET telefon = '543111222'",
         {{"phone", "777"}},
         "Pole „Telefon“ mezitím změnila jiná stanice: nyní obsahuje „543111222“."},
        {"save_medical_device",
         "get_medical_devices",
         "UPDATE pristroje SET cesta = '/opt/ekg2'",
         {{"programPath", "/usr/bin/ekg"}},
         "Pole „Ovládací program (úplná cesta)“ mezitím změnila jiná stanice: nyní obsahuje „/opt/ekg2“."},
        {"save_prepared_text",
         "get_prepared_texts",
         "UPDATE texty SET obsah = 'Acylpyrin 500 mg'",
         {{"content", "Acylpyrin 1-1-1"}},
         "Pole „Text“ mezitím změnila jiná stanice: nyní obsahuje „Acylpyrin 500 mg“."},
    };
    for (const auto& [save, list, elsewhere, change, refusal] : cases) {
        // The entry is read before the other station's UPDATE runs. Read afterwards, it would
        // already hold the new value and the save would meet no conflict.
        const json read = call(list)[0];
        db.execute(elsewhere);
        json item = read;
        item.update(change);
        EXPECT_THAT(error_of(save, {{"item", item}, {"read", read}}), StartsWith(refusal)) << save;
        // The refusal alone does not prove that nothing was written, so the list is read again and
        // must not show the edited entry.
        EXPECT_NE(call(list)[0], item) << save;
    }
}

// These entries are found by their code and not by an id, so a save could silently add or
// overwrite. The read copy tells an edit from a new entry: with it a vanished row is refused,
// without it the row is inserted.
TEST_F(SmallCodebooksTest, AnEntryWrittenWholeByItsKeyIsRefusedOverAChangeElsewhereAndStaysGoneWhenDeleted) {
    db.execute("DELETE FROM cis_krevni_skupiny");
    db.execute("INSERT INTO cis_krevni_skupiny (kod, nazev, poradi) VALUES ('A+', 'A Rh+', 1)");
    db.execute("INSERT INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev) VALUES (1, 'J06.9', 'Rýma')");
    struct Case {
        const char* save;
        // The name of the argument differs between the commands: the blood group travels as item,
        // the diagnosis as input.
        const char* key;
        json read;
        const char* elsewhere;
        json change;
        const char* refusal;
        const char* stored;
    };
    const Case cases[] = {
        {"save_blood_group",
         "item",
         {{"code", "A+"}, {"name", "A Rh+"}, {"sortOrder", 1}},
         "UPDATE cis_krevni_skupiny SET nazev = 'A Rh pozitivní'",
         {{"name", "A pozitivní"}},
         "Pole „Název“ mezitím změnila jiná stanice: nyní obsahuje „A Rh pozitivní“.",
         "SELECT nazev FROM cis_krevni_skupiny"},
        {"save_clinic_diagnosis",
         "input",
         {{"facilityId", 1}, {"code", "J06.9"}, {"customName", "Rýma"}, {"note", ""}},
         "UPDATE pracoviste_diagnozy SET vlastni_nazev = 'Nachlazení'",
         {{"customName", "Akutní rýma"}},
         "Pole „Vlastní název“ mezitím změnila jiná stanice: nyní obsahuje „Nachlazení“.",
         "SELECT vlastni_nazev FROM pracoviste_diagnozy"},
    };
    for (const auto& [save, key, read, elsewhere, change, refusal, stored] : cases) {
        const std::string before = rows(stored).at(0);
        db.execute(elsewhere);
        // The value is taken after the other station's change, because the refused save must leave
        // that one in place and not the one from before.
        const std::string now = rows(stored).at(0);
        json item = read;
        item.update(change);
        EXPECT_THAT(error_of(save, {{key, item}, {"read", read}}), StartsWith(refusal)) << save;
        EXPECT_EQ(rows(stored).at(0), now) << save;
        // Checks the case itself: if the UPDATE had changed nothing, there would be no conflict to
        // refuse.
        EXPECT_NE(now, before);
    }
    // Deleted elsewhere, the entry that this station read stays deleted; one typed anew, without a read, is added.
    db.execute("DELETE FROM cis_krevni_skupiny");
    const json typed = {{"code", "A+"}, {"name", "A pozitivní"}, {"sortOrder", 1}};
    EXPECT_EQ(error_of("save_blood_group",
                       {{"item", typed}, {"read", {{"code", "A+"}, {"name", "A Rh+"}, {"sortOrder", 1}}}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    EXPECT_EQ(count("cis_krevni_skupiny"), 0);
    // The same entry that was just refused is accepted once the read copy is left out.
    call("save_blood_group", {{"item", typed}});
    EXPECT_THAT(rows("SELECT nazev FROM cis_krevni_skupiny"), ElementsAre("A pozitivní"));
}

// Covers seeding, saving by name, the unique name, the optional HTML and the two ways of giving
// the item, as an object or as an array.
TEST_F(SmallCodebooksTest, KeepsPreparedTexts) {
    db.execute("DELETE FROM texty");
    const auto computer = another_workstation();
    json texts = computer->call("get_prepared_texts");
    EXPECT_THAT(values_of(texts, "name"), ElementsAre("acyl", "baba", "tab", "aaa"));
    EXPECT_EQ(char_count(texts[2]["content"].get<std::string>()), 202u);
    EXPECT_EQ(char_count(texts[0]["scope"].get<std::string>()), 170u);
    // The id is copied from the answer, since the database assigns it. The comparison still covers
    // the other fields and would fail on an extra one.
    EXPECT_EQ(texts[3], (json{{"id", texts[3]["id"]},
                              {"name", "aaa"},
                              {"content", "aaaaa\nsssss"},
                              {"contentHtml", ""},
                              {"scope", "Ambulantní karta"},
                              {"sortOrder", 4}}));

    // Name, HTML and scope are trimmed, but the content keeps its leading blank and its line end,
    // because blanks there belong to the text.
    const json text{{"id", 0},
                    {"name", " baba "},
                    {"content", " nový\n"},
                    {"contentHtml", " <b>x</b> "},
                    {"scope", " Cesty "},
                    {"sortOrder", 0}};
    // The id is 0, yet baba is already among the seeded texts, so the save overwrites that row:
    // there are still four texts, and baba moves to the front with order 0.
    EXPECT_EQ(computer->call("save_prepared_text", {{"item", text}}), nullptr);
    texts = computer->call("get_prepared_texts");
    EXPECT_EQ(texts[0], (json{{"id", texts[0]["id"]},
                              {"name", "baba"},
                              {"content", " nový\n"},
                              {"contentHtml", "<b>x</b>"},
                              {"scope", "Cesty"},
                              {"sortOrder", 0}}));
    EXPECT_EQ(texts.size(), 4u);

    json renamed = text;
    renamed["id"] = texts[0]["id"];
    // The name acyl belongs to another row, so this update by id fails in the database and its
    // error is passed on behind a fixed opening.
    renamed["name"] = "acyl";
    EXPECT_THAT(computer->error_of("save_prepared_text", {{"item", renamed}}),
                StartsWith("Chyba při aktualizaci předpřipraveného textu: "));
    // A missing contentHtml is allowed and stored as NULL. The plain content is saved all the
    // same.
    renamed.erase("contentHtml");
    renamed["name"] = "baba";
    computer->call("save_prepared_text", {{"item", renamed}});
    EXPECT_EQ(rows("SELECT COALESCE(obsah_html, 'NULL') FROM texty WHERE nazev = 'baba'"),
              std::vector<std::string>{"NULL"});
    EXPECT_EQ(computer->error_of("save_prepared_text", {{"item", {0, " ", "x", "", "", 1}}}),
              "Zadejte název / zkratku předpřipraveného textu (např. acyl, obj...).");
    // An array must have all six elements, whereas an object may leave out contentHtml, as above.
    EXPECT_THAT(computer->error_of("save_prepared_text", {{"item", {0, "x", "y"}}}),
                HasSubstr("struct PreparedTextItem with 6 elements"));

    db.execute("DELETE FROM texty WHERE nazev <> 'baba'");
    EXPECT_EQ(computer->call("delete_prepared_text", {{"id", texts[0]["id"]}}), nullptr);
    EXPECT_EQ(computer->call("get_prepared_texts").size(), 4u);  // emptied, so seeded again
}

TEST_F(SmallCodebooksTest, KeepsWorkplaceDiagnoses) {
    db.execute("DELETE FROM pracoviste_diagnozy");
    db.execute("INSERT INTO cis_mkn10 (kod, nazev) VALUES ('E119', 'Diabetes'), ('I10', 'Hypertenze')");
    db.execute(
        "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev) VALUES (2, '22222000', '22222001', '001', "
        "'Interna')");
    const auto save = [&](std::int64_t workplace, const std::string& code, const std::string& name,
                          const std::string& note) {
        return call("save_clinic_diagnosis",
                    {{"input", {{"facilityId", workplace}, {"code", code}, {"customName", name}, {"note", note}}}});
    };
    // Workplace 0 is taken as 1, and the code is trimmed and put in capitals. The blank name is
    // filled from the codebook, where E11.9 is found as E119 without the dot. The list compares
    // the codes as they stand, so its officialName stays empty.
    EXPECT_EQ(save(0, " e11.9 ", " ", "pozn."), nullptr);
    // A negative workplace also becomes 1. The fourth save then meets the same workplace and code,
    // so it updates the note of this row and three rows remain in all.
    save(-3, "i10", "", "");
    // A code outside the codebook is accepted. Its name is trimmed at the ends only, so the two
    // blanks inside it stay.
    save(2, "X99", " Vlastní  název ", " a ");
    save(1, "I10", "", " první ");
    EXPECT_EQ(call("get_clinic_diagnoses"), json::parse(R"([
        {"facilityId":1,"code":"E11.9","customName":"Diabetes","officialName":"","note":"pozn."},
        {"facilityId":1,"code":"I10","customName":"Hypertenze","officialName":"Hypertenze","note":"první"},
        {"facilityId":2,"code":"X99","customName":"Vlastní  název","officialName":"","note":"a"}])"));
    // X99 has no codebook name to fall back on, so empty texts are stored as NULL in both columns.
    save(2, "X99", "", "");
    EXPECT_EQ(rows("SELECT COALESCE(vlastni_nazev, 'NULL'), COALESCE(poznamka, 'NULL') FROM pracoviste_diagnozy "
                   "WHERE kod_dg = 'X99'"),
              std::vector<std::string>{"NULL|NULL"});
    EXPECT_EQ(error_of("save_clinic_diagnosis", {{"input", {1, "  ", "název", ""}}}),
              "Kód diagnózy MKN-10 nesmí být prázdný.");
    // The delete treats its key as the save does, with 0 read as workplace 1 and e11.9 as E11.9.
    // Otherwise the row could not be found again.
    EXPECT_EQ(call("delete_clinic_diagnosis", {{"facilityId", 0}, {"code", " e11.9 "}}), nullptr);
    EXPECT_EQ(error_of("delete_clinic_diagnosis", {{"facilityId", 0}, {"code", "nic"}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("pracoviste_diagnozy"), 2);
}

TEST_F(SmallCodebooksTest, KeepsDentalMarks) {
    db.execute("DELETE FROM stom_znacky");
    json marks = call("get_stom_znacky");
    ASSERT_EQ(marks.size(), 20u);
    // The mark is a slash and a backslash; the raw string keeps both backslashes and the JSON
    // parser makes one of them.
    EXPECT_EQ(marks[6], json::parse(R"({"key":"07","mark":"/\\","name":"Inlay","icon":"inlay","sortOrder":7})"));
    EXPECT_EQ(marks[19], json::parse(R"({"key":"20","mark":"","name":"","icon":"custom","sortOrder":20})"));

    // The blank icon is stored as custom. Key 21 is new and makes 21 rows, while key 02 in the
    // next save replaces a seeded mark.
    call("save_stom_znacka", {{"item", {" 21 ", " X ", " Nový ", "  ", -1}}});
    call("save_stom_znacka", {{"item", {"02", "PL", "Plomba", "filling", -1}}});
    db.execute("UPDATE stom_znacky SET ikona = '' WHERE klic = '01'");
    marks = call("get_stom_znacky");
    // Both saved marks have order -1, so the key decides between them and 02 precedes 21. Mark 01
    // with its order above them comes third.
    EXPECT_EQ(marks[0], json::parse(R"({"key":"02","mark":"PL","name":"Plomba","icon":"filling","sortOrder":-1})"));
    EXPECT_EQ(marks[1], json::parse(R"({"key":"21","mark":"X","name":"Nový","icon":"custom","sortOrder":-1})"));
    // An empty icon written straight into the table is also read as custom, so the fallback holds
    // for reading as well as for saving.
    EXPECT_EQ(marks[2]["icon"], "custom");
    EXPECT_EQ(error_of("save_stom_znacka", {{"item", {" ", "", "", "", 1}}}),
              "Zadejte klíč stomatologické značky (např. 01 až 20).");
    EXPECT_EQ(call("delete_stom_znacka", {{"key", " 21 "}}), nullptr);
    EXPECT_EQ(error_of("delete_stom_znacka", {{"key", ""}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("stom_znacky"), 20);
}

TEST_F(SmallCodebooksTest, KeepsBloodGroups) {
    json groups = call("get_blood_groups");
    EXPECT_THAT(values_of(groups, "code"),
                ElementsAre("0 Rh+", "0 Rh-", "A Rh+", "A Rh-", "B Rh+", "B Rh-", "AB Rh+", "AB Rh-"));
    // The raw string needs its own delimiter, because the name ends with a bracket followed by a
    // quote, which would close a plain one.
    EXPECT_EQ(groups[2], json::parse(R"x({"code":"A Rh+","name":"Skupina A, Rh pozitivní (A+)","sortOrder":3})x"));

    call("save_blood_group", {{"item", {{"code", " X Rh+ "}, {"name", "  "}, {"sortOrder", 0}}}});
    // The code is matched without regard to letter case, so this replaces A Rh+ and rewrites the
    // code itself. With X Rh+ added, eight groups become nine and not ten.
    call("save_blood_group", {{"item", {"a rh+", " jiná ", 3}}});
    groups = call("get_blood_groups");
    EXPECT_EQ(groups[0], json::parse(R"({"code":"X Rh+","name":"","sortOrder":0})"));
    EXPECT_EQ(groups.size(), 9u);
    EXPECT_EQ(groups[3], json::parse(R"({"code":"a rh+","name":"jiná","sortOrder":3})"));
    EXPECT_EQ(error_of("save_blood_group", {{"item", {" ", "x", 1}}}),
              "Zadejte označení krevní skupiny (např. A Rh+).");
    // A number given as a text is refused, not converted.
    EXPECT_THAT(error_of("save_blood_group", {{"item", {"x", "y", "1"}}}), HasSubstr("invalid type"));
    EXPECT_EQ(call("delete_blood_group", {{"code", " x rh+ "}}), nullptr);
    EXPECT_EQ(error_of("delete_blood_group", {{"code", ""}}),
              "Záznam už dříve smazala jiná stanice; nic dalšího se nesmazalo.");
    EXPECT_EQ(count("cis_krevni_skupiny"), 8);

    // The blank code would be refused on a live connection. Here the missing connection is
    // reported instead, so it is checked before the input.
    workstation.disconnect();
    EXPECT_EQ(error_of("save_blood_group", {{"item", {" ", "x", 1}}}), "MariaDB databáze není připojena.");
}

TEST(CodebookVersionInput, IsFourTexts) {
    // The key Code is ignored: names are compared with their letter case, and an unknown one is no
    // error.
    const auto input = from_json<UpdateCodebookVersionInput>(
        parse_json(R"({"code":"vykony","version":"1.2","validFrom":"2026-01-01","sourceUrl":"","Code":"x"})"));
    EXPECT_EQ(input.code, "vykony");
    EXPECT_EQ(input.source_url, "");
    // Gives the text of the failure, or "(read)" when the input was accepted, so an unexpected
    // success shows up plainly in the failed match.
    const auto refusal = [](std::string_view text) {
        return failure_of([&] { from_json<UpdateCodebookVersionInput>(parse_json(text)); }).value_or("(read)");
    };
    EXPECT_THAT(refusal(R"({"code":"a","version":"b","sourceUrl":"c"})"), HasSubstr("missing field `validFrom`"));
    EXPECT_THAT(refusal(R"({"code":"a","version":"b","validFrom":"c","sourceUrl":null})"), HasSubstr("invalid type"));
    // Too short and too long arrays are refused with different messages, so both lengths are
    // tried.
    EXPECT_THAT(refusal(R"(["a","b","c"])"),
                HasSubstr("invalid length 3, expected struct UpdateCodebookVersionInput with 4 elements"));
    EXPECT_THAT(refusal(R"(["a","b","c","d","e"])"), HasSubstr("fewer elements in array"));
}

}  // namespace
}  // namespace talvoran::test
