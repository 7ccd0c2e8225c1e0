#include <gmock/gmock.h>

#include "db/compared_save.h"
#include "records/record.h"
#include "support/database_server.h"

namespace talvoran::test {
namespace {

class StoredWhereUnchangedTest : public testing::Test {
protected:
    StoredWhereUnchangedTest() {
        db.execute(
            "CREATE TABLE karty (id INT PRIMARY KEY, jmeno VARCHAR(20), pocet INT, aktivni BOOL, castka DOUBLE, "
            "datum DATE)");
        db.execute("INSERT INTO karty VALUES (1, 'Eva', 2, TRUE, 12.5, '2026-01-05')");
    }

    /// What the save writes and what it takes as read, after another station's changes.
    std::pair<std::string, std::string> kept(const std::string& saved_text) const {
        Json saved = parse_json(saved_text);
        Json read = parse_json(as_read);
        keep_stored_where_unchanged(db, "FROM karty WHERE id = ?", {1}, saved, read, fields);
        return {to_json(saved), to_json(read)};
    }

    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
    const std::vector<ComparedField> fields = {
        {"name", "Jméno", "COALESCE(jmeno, '')"},
        {"count", "Počet", "CAST(COALESCE(pocet, 0) AS SIGNED)"},
        {"active", "Aktivní", "COALESCE(aktivni, FALSE)"},
        {"amount", "Částka", "castka"},
        {"date", "Datum", "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '')"},
    };
    const std::string as_read = R"({"active":true,"amount":12.5,"count":2,"date":"05.01.2026","name":"Eva"})";
};

// Each field left as read takes what the row holds now, of the kind that it was read as; a field changed here keeps
// this station's value, and a row gone is left to the save.
TEST_F(StoredWhereUnchangedTest, TakesWhatAnotherStationStoredInEachFieldLeftAsRead) {
    db.execute("UPDATE karty SET jmeno = 'Jana', pocet = 3, aktivni = FALSE, castka = 13.25, datum = '2026-01-06'");
    const auto [saved, read] = kept(R"({"active":true,"amount":12.5,"count":2,"date":"05.01.2026","name":"Petra"})");
    EXPECT_EQ(saved, R"({"active":false,"amount":13.25,"count":3,"date":"06.01.2026","name":"Petra"})");
    EXPECT_EQ(read, R"({"active":false,"amount":13.25,"count":3,"date":"06.01.2026","name":"Eva"})");

    // Stored as read, nothing is taken.
    db.execute("UPDATE karty SET jmeno = 'Eva', pocet = 2, aktivni = TRUE, castka = 12.5, datum = '2026-01-05'");
    EXPECT_EQ(kept(as_read).first, as_read);

    db.execute("DELETE FROM karty");
    EXPECT_EQ(kept(as_read).first, as_read);
}

// A field that the screen read empty and another station filled, or read filled and another emptied, is no field that
// this station changed: it keeps what the other stored, in the form of the field's type.
TEST_F(StoredWhereUnchangedTest, AFieldReadEmptyOrEmptiedElsewhereTakesWhatIsStored) {
    const std::vector<ComparedField> nullable = {
        {.key = "name", .label = "Jméno", .expression = "jmeno", .type = &type_of<std::optional<std::string>>()},
        {.key = "count", .label = "Počet", .expression = "pocet", .type = &type_of<std::optional<std::int64_t>>()},
        {.key = "active", .label = "Aktivní", .expression = "aktivni", .type = &type_of<std::optional<bool>>()},
        {.key = "amount", .label = "Částka", .expression = "castka", .type = &type_of<double>()},
    };
    db.execute("UPDATE karty SET jmeno = NULL, pocet = NULL, aktivni = NULL, castka = NULL");
    const std::string read_empty = R"({"name":null,"count":null,"active":null,"amount":12.5})";
    db.execute("UPDATE karty SET jmeno = 'Jana', pocet = 3, aktivni = TRUE");
    Json saved = parse_json(read_empty);
    Json read = parse_json(read_empty);
    keep_stored_where_unchanged(db, "FROM karty WHERE id = ?", {1}, saved, read, nullable);
    // A record that takes no null keeps what it read where the row holds none: the save's comparison judges it.
    EXPECT_EQ(to_json(saved), R"({"active":true,"amount":12.5,"count":3,"name":"Jana"})");

    const std::string read_filled = R"({"name":"Jana","count":3,"active":true,"amount":12.5})";
    db.execute("UPDATE karty SET jmeno = NULL, pocet = NULL, aktivni = NULL");
    saved = parse_json(read_filled);
    read = parse_json(read_filled);
    keep_stored_where_unchanged(db, "FROM karty WHERE id = ?", {1}, saved, read, nullable);
    EXPECT_EQ(to_json(saved), R"({"active":null,"amount":12.5,"count":null,"name":null})");
}

}  // namespace
}  // namespace talvoran::test
