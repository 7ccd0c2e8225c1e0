#include <gmock/gmock.h>

#include "db/compared_save.h"
#include "db/transaction.h"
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

// A field that comes back from its form written otherwise than read, a decimal without the places that the database
// pads it with or a date as the program takes it, was left alone: it takes what another station stored, and one
// changed here stays as sent.
TEST_F(StoredWhereUnchangedTest, AFieldWrittenOtherwiseThanReadIsLeftAlone) {
    db.execute("ALTER TABLE karty ADD cena DECIMAL(10, 4)");
    db.execute("UPDATE karty SET cena = 12.5");
    const std::vector<ComparedField> written = {
        {.key = "price", .label = "Cena", .expression = "cena", .decimal = true},
        {.key = "date", .label = "Datum", .expression = "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '')"},
    };
    const auto kept_of = [&](const std::string& sent) {
        Json saved = parse_json(sent);
        Json read = parse_json(R"({"date":"05.01.2026","price":"12.5000"})");
        keep_stored_where_unchanged(db, "FROM karty WHERE id = ?", {1}, saved, read, written);
        return to_json(saved);
    };
    db.execute("UPDATE karty SET cena = 13.25, datum = '2026-01-06'");
    EXPECT_EQ(kept_of(R"({"date":"2026-01-05","price":"12.5"})"), R"({"date":"06.01.2026","price":"13.2500"})");
    EXPECT_EQ(kept_of(R"({"date":"2026-01-07","price":"12.75"})"), R"({"date":"2026-01-07","price":"12.75"})");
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

// Every transaction of a save that writes the row's table finds each field left as read as the merge took it, or as
// the save's own earlier transaction left it; another station's write between them refuses the save by the field's
// name, and a write that names no table of the row is not held up by it.
TEST_F(StoredWhereUnchangedTest, EveryTransactionThatWritesTheRowFindsItAsTakenOrAsTheSaveLeftIt) {
    db.execute("CREATE TABLE zaznamy (id INT)");
    const Db station = server.connect(database);
    Json saved = parse_json(R"({"active":true,"amount":12.5,"count":2,"date":"05.01.2026","name":"Petra"})");
    Json read = parse_json(as_read);
    StoredKept kept(station, "FROM karty WHERE id = ?", {1}, saved, read, fields, {});
    kept.watch(station);
    {
        // The save's own first write sets a field that it left as read, as a save that settles a value does.
        Transaction first(station);
        station.execute("UPDATE karty SET jmeno = 'Petra', datum = '2026-01-07' WHERE id = 1");
        first.commit();
    }
    {
        Transaction second(station);
        station.execute("UPDATE karty SET castka = 12.5 WHERE id = 1");
        second.commit();
    }
    db.execute("UPDATE karty SET pocet = 5 WHERE id = 1");
    EXPECT_EQ(failure_of([&] { station.execute("INSERT INTO zaznamy VALUES (1)"); }), std::nullopt);
    std::optional<std::string> refused;
    Refusal refusal;
    try {
        Transaction third(station);
        station.execute("UPDATE karty SET castka = 13 WHERE id = 1");
        third.commit();
    } catch (const Failure& failure) {
        refused = failure.what();
        refusal = failure.refusal();
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_THAT(*refused, testing::StartsWith("Pole „Počet“ mezitím změnila jiná stanice: nyní obsahuje „5“."));
    // The page marks the field from the refusal's data, not from its words.
    EXPECT_EQ(refusal.kind, RefusalKind::changed_elsewhere);
    ASSERT_EQ(refusal.fields.size(), 1u);
    EXPECT_EQ(refusal.fields[0].label, "Počet");
    EXPECT_EQ(refusal.fields[0].stored, "5");
    EXPECT_EQ(db.one<std::string>("SELECT CONCAT(jmeno, '|', pocet, '|', castka) FROM karty"), "Petra|5|12.5");
}

}  // namespace
}  // namespace talvoran::test
