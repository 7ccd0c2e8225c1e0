/*
 * Makes the database refuse writes one constraint at a time and checks the text of the exception
 * that comes out. The fixture builds two linked tables; db works on them plainly, while station
 * knows the act that failed, the names of the fields and what was left undone. A failure through
 * station reads as that act, a Czech reason, what was not done, then the server's own words after
 * "Podrobnosti". The rows are read again through db to show that nothing was kept. A separate test
 * checks written_table, which finds the table's name in a statement's text.
 */
#include <gmock/gmock.h>

#include "db/compared_save.h"
#include "db/refused_value.h"
#include "db/transaction.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

/// A table of every kind of column that the server guards, and a station that names its fields as a screen does.
class RefusedValueTest : public testing::Test {
protected:
    // The body runs after every member has its value, so database and fields are ready here
    // although they are declared further down.
    RefusedValueTest() {
        db.execute("CREATE TABLE skupiny (id INT PRIMARY KEY)");
        db.execute("INSERT INTO skupiny VALUES (1)");
        db.execute(
            "CREATE TABLE zapisy (id INT PRIMARY KEY, nazev VARCHAR(4) NOT NULL, poradi TINYINT, "
            "pohlavi CHAR(1) CHECK (pohlavi IN ('M', 'Z')), skupina_id INT, kod VARCHAR(10), obor VARCHAR(10), "
            "UNIQUE KEY uq_zapisy_nazev (nazev), UNIQUE KEY uq_zapisy_kod (kod, obor), "
            "CONSTRAINT fk_zapisy_skupina FOREIGN KEY (skupina_id) REFERENCES skupiny (id))");
        // poradi and pohlavi stay null. The name 'cece' and the pair 'A', 'B' are what the
        // duplicate cases run into, and skupina_id 1 is what keeps the row of skupiny from being
        // deleted.
        db.execute("INSERT INTO zapisy (id, nazev, skupina_id, kod, obor) VALUES (1, 'cece', 1, 'A', 'B')");
        auto names = std::make_shared<FieldNames>();
        // Only zapisy gets names; a refusal on skupiny has none to draw on, which a later test
        // relies on.
        names->add("zapisy", fields);
        station = server.connect(database)
                      .telling_held("nic se neuložilo.")
                      .naming_fields(names)
                      .on_failure("Chyba při ukládání zápisu: ");
    }

    // CONCAT_WS skips nulls, so the first row reads "1:cece/1/A/B;" at the start and would read
    // "1:cece/5/1/A/B;" if an update of poradi to 5 had stayed.
    std::string rows() const {
        std::string all;
        for (const auto& [id, name] : db.all<std::tuple<std::int64_t, std::string>>(
                 "SELECT id, CONCAT_WS('/', nazev, poradi, pohlavi, skupina_id, kod, obor) FROM zapisy ORDER BY id"))
            all += fmt::format("{}:{};", id, name);
        return all;
    }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
    // "sort_order" is the alias of a field that its screen gives no name: it is not told by it.
    const std::vector<ComparedField> fields{{"name", "Název (zkratka)", "COALESCE(nazev, '')"},
                                            {"sortOrder", "Pořadí", "CAST(COALESCE(poradi, 1) AS SIGNED)"},
                                            {"sex", "Pohlaví", "pohlavi"},
                                            {"groupId", "Skupina", "skupina_id"},
                                            {"code", "Kód", "kod"},
                                            {"field", "obor", "obor"}};
    // Not const like its neighbours, because the constructor replaces it once the names are put
    // together.
    Db station = db;
};

TEST_F(RefusedValueTest, EachValueThatTheServerRefusesIsToldInCzechByItsFieldAndNothingIsStored) {
    // Every case inserts id 2 with obor 'B', so kod alone decides whether the two-column key
    // collides: 'A' gives the taken pair A-B, 'C' a free one.
    constexpr std::string_view insert =
        "INSERT INTO zapisy (id, nazev, poradi, pohlavi, skupina_id, kod, obor) VALUES (2, ?, ?, ?, ?, ?, ?)";
    // Each case spoils one value and keeps the rest acceptable: 'dddd' just fits the four
    // characters of nazev while 'dlouhý' has six, and 300 is past the 127 that a signed TINYINT
    // holds. A duplicate in the key of two columns is told without a field, since neither column
    // alone is at fault.
    const struct {
        std::string name;
        std::int64_t order;
        std::string sex;
        std::int64_t group;
        std::string code;
        std::string said;
        std::string server;
    } cases[] = {
        {"cece", 1, "M", 1, "C", "Jiný záznam už má hodnotu „cece“ v poli „Název (zkratka)“",
         "1062 (23000): Duplicate entry 'cece' for key 'uq_zapisy_nazev'"},
        {"dddd", 1, "M", 1, "A", "Jiný záznam už má stejné údaje",
         "1062 (23000): Duplicate entry 'A-B' for key 'uq_zapisy_kod'"},
        {"dlouhý", 1, "M", 1, "C", "Text v poli „Název (zkratka)“ je delší, než databáze dovolí (nejvýše 4 znaky)",
         "1406 (22001): Data too long for column 'nazev' at row 1"},
        {"dddd", 1, "M 2", 1, "C", "Text v poli „Pohlaví“ je delší, než databáze dovolí (nejvýše 1 znak)",
         "1406 (22001): Data too long for column 'pohlavi' at row 1"},
        {"dddd", 300, "M", 1, "C", "Hodnota v poli „Pořadí“ je mimo rozsah, který databáze dovolí",
         "1264 (22003): Out of range value for column 'poradi' at row 1"},
        {"dddd", 1, "X", 1, "C", "Hodnota v poli „Pohlaví“ není dovolená", "4025 (23000): CONSTRAINT `zapisy.pohlavi`"},
        {"dddd", 1, "M", 7, "C",
         "Záznam, na který odkazuje pole „Skupina“, v databázi není (mezitím jej mohl smazat jiný uživatel)",
         "1452 (23000): Cannot add or update a child row"},
    };
    const std::string before = rows();
    for (const auto& each : cases) {
        const auto failure = failure_of([&] {
            Transaction transaction(station);
            // This update succeeds, so there is something to undo: the insert then throws, commit
            // is never reached, and poradi must be rolled back for rows() to equal before.
            station.execute("UPDATE zapisy SET poradi = 5 WHERE id = 1");
            station.execute(insert, each.name, each.order, each.sex, each.group, each.code, "B");
            transaction.commit();
        });
        EXPECT_THAT(failure.value_or(""),
                    testing::StartsWith(fmt::format("Chyba při ukládání zápisu: {}; nic se neuložilo. Podrobnosti: "
                                                    "error returned from database: {}",
                                                    each.said, each.server.substr(0, each.server.find(" ")))))
            << each.said;
        EXPECT_THAT(failure.value_or(""), testing::HasSubstr(each.server.substr(0, 20))) << each.said;
        EXPECT_EQ(rows(), before) << each.said;
    }
    // A null where none may be, and an update, which names the table after its verb.
    EXPECT_EQ(failure_of([&] { station.execute("UPDATE zapisy SET nazev = NULL WHERE id = 1"); }).value_or(""),
              "Chyba při ukládání zápisu: Pole „Název (zkratka)“ je povinné; nic se neuložilo. Podrobnosti: "
              "error returned from database: 1048 (23000): Column 'nazev' cannot be null");
    // A row that another refers to, deleted by a station that says what it did not do.
    const Db deleting = server.connect(database).telling_held("nic se nesmazalo.");
    EXPECT_THAT(failure_of([&] { deleting.execute("DELETE FROM skupiny WHERE id = 1"); }).value_or(""),
                testing::StartsWith("Na záznam ještě odkazují jiné záznamy; nic se nesmazalo. Podrobnosti: error "
                                    "returned from database: 1451 (23000): Cannot delete or update a parent row"));
    EXPECT_EQ(rows(), before);
}

TEST_F(RefusedValueTest, AFieldWithNoNameOnItsScreenOrATableOfNoSaveIsToldWithoutOne) {
    // 'příliš dlouhý' has thirteen characters for a column of ten. The limit also takes the Czech
    // plural that fits its number: 1 znak, 4 znaky, and here 10 znaků.
    EXPECT_EQ(
        failure_of([&] { station.execute("UPDATE zapisy SET obor = 'příliš dlouhý' WHERE id = 1"); }).value_or(""),
        "Chyba při ukládání zápisu: Jeden z textů je delší, než databáze dovolí (nejvýše 10 znaků); nic se "
        "neuložilo. Podrobnosti: error returned from database: 1406 (22001): Data too long for column 'obor' at "
        "row 1");
    EXPECT_THAT(failure_of([&] { station.execute("INSERT INTO skupiny VALUES (1)"); }).value_or(""),
                testing::StartsWith("Chyba při ukládání zápisu: Jiný záznam už má stejné údaje; nic se neuložilo."));
}

TEST_F(RefusedValueTest, AConnectionThatNamesNoActOrAStepThatMayFailLeaveTheServersWordsAsTheyAre) {
    const Db plain = server.connect(database);
    EXPECT_THAT(failure_of([&] { plain.execute("INSERT INTO skupiny VALUES (1)"); }).value_or(""),
                testing::StartsWith("error returned from database: 1062 (23000)"));
    // The same duplicate would throw from execute; try_execute answers false instead, so there is
    // no message to translate.
    EXPECT_FALSE(station.try_execute("INSERT INTO skupiny VALUES (1)"));
}

// The name is found whatever the case of the verb and past IGNORE, with backquotes and a schema
// prefix stripped and the column list cut off even when no space stands before it. A SELECT writes
// to no table and so names none.
TEST(WrittenTable, IsTheTableAfterTheVerb) {
    EXPECT_EQ(written_table("INSERT IGNORE INTO `texty` (nazev) VALUES (?)"), "texty");
    EXPECT_EQ(written_table("insert into texty(nazev) values (?)"), "texty");
    EXPECT_EQ(written_table("UPDATE pacienti SET pohlavi = ? WHERE id = ?"), "pacienti");
    EXPECT_EQ(written_table("DELETE FROM db.`navstevy` WHERE id = ?"), "navstevy");
    EXPECT_EQ(written_table("SELECT 1 FROM texty"), "");
}

}  // namespace
}  // namespace talvoran::test
