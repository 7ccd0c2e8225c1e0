/*
 * Checks how result rows become C++ values, and that a connection stays usable after a failure on
 * it. Records with a describe method are filled by column name under strict type rules; plain
 * values and tuples are filled by position and convert more freely. Further tests cover long
 * texts, rows handed to a visitor, visitors that throw and statements that are refused. The tests
 * start from the fixture's single row, and several add more.
 */
#include <gmock/gmock.h>

#include "db/transaction.h"
#include "records/writer.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

using testing::HasSubstr;

struct WaitingPatient {
    std::int64_t id = 0;
    std::string last_name;
    bool in_waiting_room = false;
    std::string active_card;
    std::optional<std::string> note;
    std::vector<std::string> labels;
    std::string stored_json;

    // One description serves both directions, reading a row into the record and writing it as
    // JSON. A field's column is its JSON name in snake case, lastName from last_name, unless the
    // field says otherwise.
    template <class Fields>
    void describe(Fields& f) {
        f.field("id", id);
        f.field("lastName", last_name);
        f.field("inWaitingRoom", in_waiting_room);
        f.field("activeCard", active_card).column("aktivni_stav");
        f.field("note", note);
        // No column is looked for, so the query may leave it out; the vector stays as constructed
        // and the JSON shows []. The next field is the reverse: read from the row, but absent from
        // the JSON.
        f.field("labels", labels).no_column();
        f.column_only("ulozeny_json", stored_json);
    }
};

// Puts a bare T under the by-name rules; the query must alias its column as value.
template <class T>
struct One {
    T value{};

    template <class Fields>
    void describe(Fields& f) {
        f.field("value", value);
    }
};

class RowsTest : public testing::Test {
protected:
    // The row gets id 1, and its text column is left null for the tests that need one. The column
    // types include near relatives that must be told apart: JSON and LONGTEXT from LONGBLOB,
    // DECIMAL from DOUBLE.
    RowsTest() {
        db.execute(R"(CREATE TABLE polozky (
            id BIGINT UNSIGNED AUTO_INCREMENT PRIMARY KEY, prijmeni VARCHAR(60) NULL, v_cekarne TINYINT(1) NULL,
            castka DECIMAL(10, 2) NULL, vaha DOUBLE NULL, dokument JSON NULL, obsah LONGBLOB NULL, priznak BIT(1) NULL,
            datum DATE NULL, text LONGTEXT NULL))");
        db.execute(R"(INSERT INTO polozky (prijmeni, v_cekarne, castka, vaha, dokument, obsah, priznak, datum)
                      VALUES ('Dvořák', 1, 12.50, 71.5, '{"a":[1]}', 'bajty', b'1', '1978-01-21'))");
    }

    /// The record as JSON, or the error that reading it gave.
    template <class T>
    std::string read(const std::string& select) const {
        std::string written;
        const auto failure = failure_of([&] { written = to_json(db.one<T>("SELECT " + select + " FROM polozky")); });
        return failure.value_or(written);
    }

    DatabaseServer& server = DatabaseServer::shared();
    const Db db = server.connect(server.create_empty_database());
};

TEST_F(RowsTest, ReadsRecordsByAliasWhateverTheOrderOfColumns) {
    db.execute("INSERT INTO polozky (prijmeni) VALUES ('Nováková')");
    // The columns come in another order than the fields, and extra, which has no field, is passed
    // over. id needs its cast because the column is unsigned and the field signed. The second
    // row's v_cekarne is null, so COALESCE is what lets it fill a plain bool.
    const auto patients = db.all<WaitingPatient>(R"(
        SELECT 'navíc' AS extra, COALESCE(prijmeni, '') AS last_name, '[]' AS ulozeny_json,
               NULLIF(prijmeni, 'Dvořák') AS note, COALESCE(v_cekarne, FALSE) AS in_waiting_room,
               'Aktivní' AS aktivni_stav, CAST(id AS SIGNED) AS id
        FROM polozky ORDER BY id)");

    ASSERT_EQ(patients.size(), 2u);
    EXPECT_EQ(to_json(patients[0]),
              R"({"id":1,"lastName":"Dvořák","inWaitingRoom":true,"activeCard":"Aktivní","note":null,"labels":[]})");
    EXPECT_EQ(patients[0].stored_json, "[]");
    EXPECT_EQ(patients[1].note, "Nováková");
    EXPECT_FALSE(patients[1].in_waiting_room);
}

TEST_F(RowsTest, EachFieldTakesOnlyTheColumnsMadeForIt) {
    struct Case {
        std::string select;
        std::string (RowsTest::*read)(const std::string&) const;
        std::string expected;
    };
    // The column's type counts, not just its value: id holds 1, which would fit, yet a signed
    // field refuses the unsigned column until the query casts it. An integer of an accepted type
    // must still be in range: id + 299 is 300, too much for a bool, and 2147483648 is one past the
    // largest i32. A null needs an optional field.
    const Case cases[] = {
        {"id AS value", &RowsTest::read<One<std::int64_t>>,
         R"(error occurred while decoding column "value": mismatched types; a field of type i64 cannot take the )"
         "SQL type BIGINT UNSIGNED"},
        {"CAST(id AS SIGNED) AS value", &RowsTest::read<One<std::int64_t>>, R"({"value":1})"},
        {"id AS value", &RowsTest::read<One<std::optional<std::uint64_t>>>, R"({"value":1})"},
        {"CAST(NULL AS UNSIGNED) AS value", &RowsTest::read<One<std::optional<std::uint64_t>>>, R"({"value":null})"},
        {"CAST(id AS SIGNED) AS value", &RowsTest::read<One<std::optional<std::uint32_t>>>,
         "a field of type optional u32 cannot take the SQL type BIGINT"},
        {"castka AS value", &RowsTest::read<One<double>>, "cannot take the SQL type DECIMAL"},
        {"CAST(castka AS DOUBLE) AS value", &RowsTest::read<One<double>>, R"({"value":12.5})"},
        {"castka AS value", &RowsTest::read<One<std::string>>, "a field of type text cannot take the SQL type DECIMAL"},
        {"CAST(castka AS CHAR) AS value", &RowsTest::read<One<std::string>>, R"({"value":"12.50"})"},
        {"castka AS value", &RowsTest::read<One<Decimal>>, R"({"value":12.5})"},
        {"datum AS value", &RowsTest::read<One<std::string>>, "cannot take the SQL type DATE"},
        {"DATE_FORMAT(datum, '%d.%m.%Y') AS value", &RowsTest::read<One<std::string>>, R"({"value":"21.01.1978"})"},
        // JSON is text with a binary collation; only the binary character set means bytes.
        {"dokument AS value", &RowsTest::read<One<std::string>>, R"({"value":"{\"a\":[1]}"})"},
        {"obsah AS value", &RowsTest::read<One<std::string>>, "cannot take the SQL type BLOB"},
        {"CAST(prijmeni AS BINARY) AS value", &RowsTest::read<One<std::string>>, "cannot take the SQL type VARBINARY"},
        {"prijmeni AS value", &RowsTest::read<One<std::int64_t>>, "cannot take the SQL type VARCHAR"},
        {"v_cekarne AS value", &RowsTest::read<One<bool>>, R"({"value":true})"},
        {"priznak AS value", &RowsTest::read<One<bool>>, R"({"value":true})"},
        {"vaha > 100 AS value", &RowsTest::read<One<bool>>, R"({"value":false})"},
        {"id + 299 AS value", &RowsTest::read<One<bool>>, "the value 300 is out of range for bool"},
        {"vaha AS value", &RowsTest::read<One<bool>>, "cannot take the SQL type DOUBLE"},
        {"CAST(v_cekarne AS SIGNED) AS value", &RowsTest::read<One<std::int8_t>>, R"({"value":1})"},
        {"CAST(200 AS SIGNED) AS value", &RowsTest::read<One<std::int8_t>>, "the value 200 is out of range for i8"},
        {"CAST(2147483648 AS SIGNED) AS value", &RowsTest::read<One<std::int32_t>>, "out of range for i32"},
        {"text AS value", &RowsTest::read<One<std::string>>,
         R"(error occurred while decoding column "value": unexpected null)"},
        {"text AS value", &RowsTest::read<One<std::optional<std::string>>>, R"({"value":null})"},
        {"prijmeni AS hodnota", &RowsTest::read<One<std::string>>, "no column found for name: value"},
    };
    for (const Case& c : cases) EXPECT_THAT((this->*c.read)(c.select), HasSubstr(c.expected)) << c.select;
}

TEST_F(RowsTest, OneBadRowFailsTheWholeListing) {
    // The fixture's row reads well, but this one cannot fill a plain string; the listing must
    // throw rather than return the part that it could read.
    db.execute("INSERT INTO polozky (prijmeni) VALUES (NULL)");
    const auto failure = failure_of([&] { db.all<One<std::string>>("SELECT prijmeni AS value FROM polozky"); });
    EXPECT_THAT(failure.value_or(""), HasSubstr("unexpected null"));
}

TEST_F(RowsTest, ReadsLongTextsWhole) {
    std::string document;
    while (document.size() < 3'000'000) document += "Příliš žluťoučký kůň úpěl ďábelské ódy. ";
    db.execute("UPDATE polozky SET text = ?", document);
    EXPECT_EQ(db.one<One<std::string>>("SELECT text AS value FROM polozky").value, document);
    // Two long values in one row.
    const auto [first, second] =
        db.one<std::tuple<std::string, std::string>>("SELECT REPEAT('a', 600), REPEAT('b', 700)");
    EXPECT_EQ(first, std::string(600, 'a'));
    EXPECT_EQ(second, std::string(700, 'b'));
}

TEST_F(RowsTest, ReadsSeveralLongTextsOfOneRow) {
    // The two long values are equally long and differ by letter, and a short one follows, so a
    // value that ran over into its neighbour would show. The optional in the middle must take a
    // long text as a plain string does.
    const auto [first, second, last] = db.one<std::tuple<std::string, std::optional<std::string>, std::string>>(
        "SELECT REPEAT('a', 300), REPEAT('b', 300), 'c'");
    EXPECT_EQ(first, std::string(300, 'a'));
    EXPECT_EQ(second, std::string(300, 'b'));
    EXPECT_EQ(last, "c");
}

TEST_F(RowsTest, PlainValuesByPositionConvertFromAnyColumn) {
    // By position the strict types do not apply: castka is DECIMAL, which a described std::string
    // refuses, but here it gives "12.50", and the unsigned id goes into a signed integer without a
    // cast.
    const auto [id, amount, weight] =
        db.one<std::tuple<std::int64_t, std::string, Decimal>>("SELECT id, castka, castka FROM polozky");
    EXPECT_EQ(id, 1);
    EXPECT_EQ(amount, "12.50");
    EXPECT_EQ(weight, Decimal::parse("12.5"));
    EXPECT_TRUE(db.one<bool>("SELECT priznak FROM polozky"));
    EXPECT_EQ(db.one<std::optional<std::string>>("SELECT text FROM polozky"), std::nullopt);
}

TEST_F(RowsTest, RowsReadAsTheyArriveAreTheRowsReadWhole) {
    std::string document;
    while (document.size() < 3'000'000) document += "Příliš žluťoučký kůň úpěl ďábelské ódy. ";
    db.execute("UPDATE polozky SET text = ?", document);
    // seq_1_to_3000 is a virtual table of MariaDB's sequence engine, with the numbers 1 to 3000 in
    // its column seq. The added texts grow from 1 to 3000 characters, beside the first row's three
    // million bytes, so the row sizes vary widely.
    db.execute(
        "INSERT INTO polozky (prijmeni, text) SELECT CONCAT('Novák ', seq), REPEAT('x', seq) FROM seq_1_to_3000");
    const std::string select = "SELECT id, prijmeni, castka, text FROM polozky ORDER BY id";
    using Item =
        std::tuple<std::int64_t, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>;
    std::vector<Item> whole, as_read;
    db.each_row(select, {}, [&](const Row& row) { whole.push_back(row.as<Item>()); });
    db.each_row_as_read(select, {}, [&](const Row& row) { as_read.push_back(row.as<Item>()); });
    ASSERT_EQ(as_read.size(), 3001U);
    EXPECT_EQ(as_read, whole);
    EXPECT_EQ(std::get<3>(as_read.front()), document);
}

TEST_F(RowsTest, AVisitorThatFailsHalfwayLeavesTheConnectionReady) {
    db.execute("INSERT INTO polozky (prijmeni) SELECT CONCAT('Novák ', seq) FROM seq_1_to_20000");
    int seen = 0;
    const auto fail_at_100 = [&](const Row&) {
        // The test is for equality, so the throw comes once, at the hundredth row, and not again
        // until seen is set back to 0.
        if (++seen == 100) throw std::runtime_error("the visitor gave up");
    };
    // The visitor's exception must come through with its own text, though it has seen only 100 of
    // the 20001 rows.
    EXPECT_EQ(failure_of([&] { db.each_row_as_read("SELECT id, prijmeni FROM polozky", {}, fail_at_100); }),
              "the visitor gave up");
    // Runs on the same connection right after the broken-off listing, whose remaining rows must
    // not get in the way of this answer.
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM polozky"), 20001);
    // Within a transaction, which then rolls back on the same connection.
    const auto failure = failure_of([&] {
        Transaction transaction(db);
        db.execute("DELETE FROM polozky WHERE prijmeni IS NULL");
        // Without the reset the count would go on from 101, and the visitor would never throw.
        seen = 0;
        db.each_row_as_read("SELECT id, prijmeni FROM polozky", {}, fail_at_100);
        transaction.commit();
    });
    EXPECT_EQ(failure, "the visitor gave up");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM polozky"), 20001);
}

// A statement is prepared with its first run, in the same trip to the server: what the server refuses there, at the
// preparation or at the run, fails that statement alone.
TEST_F(RowsTest, AStatementRefusedAtItsFirstRunLeavesTheConnectionReady) {
    struct Case {
        const char* sql;
        Params params;
        const char* failure;
    };
    // The first two are refused for their text, a syntax error and an unknown column, the third
    // for its data, as id 1 is taken. The last two turn on the number of parameters: marks in
    // quotes or after -- do not count, so the fifth statement has four question marks but one
    // parameter.
    const Case cases[] = {
        {"SELEC ? FROM polozky", {1}, "1064"},
        {"SELECT nic FROM polozky WHERE id = ?", {1}, "1054"},
        {"INSERT INTO polozky (id, prijmeni) VALUES (?, ?)", {1, "Dvořák"}, "1062"},
        {"SELECT ? + ? FROM polozky", {1}, "a statement with 2 parameters was given 1"},
        {"SELECT '?', \"?\", `prijmeni` FROM polozky WHERE id = ? -- ?\n", {1, 2}, "with 1 parameters was given 2"},
    };
    for (const Case& refused : cases) {
        std::string failure = "ran";
        try {
            db.each_row(refused.sql, refused.params, {});
        } catch (const std::exception& error) {
            failure = error.what();
        }
        EXPECT_THAT(failure, HasSubstr(refused.failure)) << refused.sql;
        // Asked on the same connection after each refusal; it also shows that the refused insert
        // left row 1 alone.
        EXPECT_EQ(db.one<std::string>("SELECT prijmeni FROM polozky WHERE id = ?", 1), "Dvořák") << refused.sql;
    }
    // Refused at its run, the statement runs again as new, and then as prepared.
    for (const std::int64_t id : {2, 3}) db.execute("INSERT INTO polozky (id, prijmeni) VALUES (?, ?)", id, "Novák");
    EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM polozky WHERE prijmeni = ?", "Novák"), 2);
    // Three question marks, one parameter: the quoted ones stay text on either side of the bound
    // x.
    EXPECT_EQ((db.one<std::string>("SELECT CONCAT('?', ?, \"?\") FROM polozky WHERE id = ?", "x", 1)), "?x?");
}

}  // namespace
}  // namespace talvoran::test
