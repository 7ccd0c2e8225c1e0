/*
 * Gives each command test its own copy of a database migrated once per program, and ways to
 * compare replies and stored rows. Commands go through a `Workstation`; seeding, forced failures
 * and table checks use the fixture's own connection `db`. In a conflict test two stations read one
 * row and both save, and the stored rows must stay as the first save left them.
 */
#include "support/command_test.h"

#include "core/text.h"
#include "crypto/passwords.h"

namespace talvoran::test {
namespace {

/// The first place where `actual` is not as expected.
std::optional<std::string> difference(const json& actual, const json& expected, const std::string& path) {
    // Arrays must agree in length, while extra members of an object are ignored: an expected []
    // matches only an empty array, {} any object.
    if (!expected.is_structured() || actual.type() != expected.type() ||
        (expected.is_array() && actual.size() != expected.size())) {
        if (actual == expected) return std::nullopt;
        return fmt::format("{} is {:.300}, not {:.300}", path, actual.dump(), expected.dump());
    }
    // For an array `items()` gives the indexes as keys. Expected {"a":{"b":1}} against
    // {"a":{"b":2,"c":3}} yields "reply/a/b is 2, not 1".
    for (const auto& [key, member] : expected.items()) {
        const auto pointer = json::json_pointer() / key;
        if (!actual.contains(pointer)) return fmt::format("{}/{} is missing", path, key);
        if (auto found = difference(actual[pointer], member, path + '/' + key)) return found;
    }
    return std::nullopt;
}

MATCHER_P(HasMembers, expected, "has " + expected.dump()) {
    const auto found = difference(arg, expected, "reply");
    if (found) *result_listener << *found;
    return !found;
}

// Only the first call migrates; later ones return the same name, whatever server they pass. Each
// test's copy is read from this database, so no test may write to it.
const std::string& migrated_original(DatabaseServer& server) {
    static const std::string name = create_migrated_database(server);
    return name;
}

}  // namespace

testing::Matcher<const json&> Has(json expected) {
    return HasMembers(std::move(expected));
}

// `database` must stay declared before `workstation` and `db`, whose initializers use its name.
CommandTest::CommandTest() : database(server.create_copy_of(migrated_original(server))) {}

// The workstation and `db` are still open here, and a lock that either holds would block the drop:
// it gives up after five seconds, and `failure_of` keeps the error inside the destructor.
CommandTest::~CommandTest() {
    failure_of([&] { server.connect().execute("SET STATEMENT lock_wait_timeout = 5 FOR DROP DATABASE " + database); });
}

std::vector<std::string> CommandTest::rows(std::string_view sql) const {
    std::vector<std::string> lines;
    db.each_row(sql, {}, [&](const Row& row) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i) {
            cells.push_back(row.get<std::optional<std::string>>(i).value_or("NULL"));
        }
        lines.push_back(join(cells, "|"));
    });
    return lines;
}

std::int64_t CommandTest::count(std::string_view from) const {
    return db.one<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", from));
}

std::map<std::string, std::int64_t> CommandTest::checksums() const {
    std::map<std::string, std::int64_t> sums;
    // A view has no checksum of its own.
    const std::string sql =
        "CHECKSUM TABLE " + join(db.all<std::string>("SELECT table_name FROM information_schema.tables "
                                                     "WHERE table_schema = DATABASE() AND "
                                                     "table_type <> 'VIEW' ORDER BY table_name"),
                                 ", ");
    // The server names each table `database.table`, hence the dot in the suffix. An empty table
    // sums to 0 and gets no entry, so emptying one still makes two maps differ.
    for (const auto& [table, sum] : db.all<std::tuple<std::string, std::int64_t>>(sql)) {
        // The data's mark is new with every restore and take-over, whatever they bring.
        if (sum != 0 && !table.ends_with(".stav_dat")) sums[table] = sum;
    }
    return sums;
}

// `update` replaces top-level members whole: {"a":1,"b":2} changed by {"b":3} is sent as
// {"a":1,"b":3}, while `read` still holds b as 2.
Reply CommandTest::save_over(Workstation& station, std::string_view command, const json& read, const json& changes) {
    json input = read;
    input.update(changes);
    return station.run(command, {{"input", input}, {"read", read}});
}

void CommandTest::expect_refused_where_changed_elsewhere(std::string_view command,
                                                         const std::function<json(Workstation&)>& read,
                                                         const std::function<std::vector<std::string>()>& stored,
                                                         std::initializer_list<ChangedElsewhere> cases,
                                                         const std::function<void()>& fresh) {
    const auto other = another_workstation();
    for (const ChangedElsewhere& each : cases) {
        if (fresh) fresh();
        // Read before the other station saves: later it would already hold `first`, and the second
        // save would not conflict.
        const json seen_here = read(workstation);
        const Reply first = save_over(*other, command, read(*other), each.first);
        ASSERT_TRUE(first.ok) << first.text;
        const auto after_first = stored();
        EXPECT_THAT(save_over(workstation, command, seen_here, each.second).text, StartsWith(each.refusal))
            << each.second.dump();
        EXPECT_EQ(stored(), after_first) << each.second.dump();
    }
}

json CommandTest::with_id(const json& list, const json& id) {
    for (const json& row : list)
        if (row.at("id") == id) return row;
    return nullptr;
}

json CommandTest::objects_of_rows(const std::string& text) {
    const json list = json::parse(text);
    json objects = json::array();
    for (std::size_t at = 1; at < list.size(); ++at) {
        json object = json::object();
        std::size_t value = 0;
        // `value` advances only for named keys: [["id",{"year":2026},"name"],[1,"A"]] gives
        // {"id":1,"year":2026,"name":"A"}.
        for (const json& key : list[0]) {
            if (key.is_object())
                object.update(key);
            else
                object[key.get<std::string>()] = list[at][value++];
        }
        objects.push_back(object);
    }
    return objects;
}

json CommandTest::log_in(Workstation& station) const {
    db.execute("UPDATE uzivatele SET password_hash = ? WHERE username = 'talvoran'", hash_user_password("heslo"));
    return station.call("login_user", {{"username", "talvoran"}, {"password", "heslo"}});
}

// The number is used up before the statement runs, so a failed CREATE leaves a gap, which IF
// EXISTS in `stop_failing` passes over.
void CommandTest::fail_on(std::string_view write, std::string_view condition) {
    db.execute(
        fmt::format("CREATE TRIGGER forced_{} BEFORE {} FOR EACH ROW "
                    "IF {} THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'forced failure'; END IF",
                    triggers_++, write, condition));
}

void CommandTest::stop_failing() {
    while (triggers_ > 0) db.execute(fmt::format("DROP TRIGGER IF EXISTS forced_{}", --triggers_));
}

std::int64_t CommandTest::add_patient(const std::string& last_name, const std::string& birth_number,
                                      const Assignments& other_columns) const {
    const std::int64_t id = db.insert(
        "pacienti",
        {{"jmeno", "Jan"}, {"prijmeni", last_name}, {"rodne_cislo", birth_number}, {"pojistovna_kod", "111"}});
    // A separate statement lets `other_columns` override a column set above, such as
    // `pojistovna_kod`, which one INSERT could not name twice.
    if (!other_columns.empty()) db.update("pacienti", other_columns, "id = ?", id);
    return id;
}

}  // namespace talvoran::test
