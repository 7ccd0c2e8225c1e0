/*
 * Exercises a command dispatcher from end to end: small handlers are registered in a table, called
 * by name with JSON text, and the reply text or refusal is compared with what is expected. The
 * fixture offers two ways in, a blocking call and one that hands back a future, so that a test can
 * act on the database while a command is still waiting. The first tests need no database, because
 * the fixture starts without a pool; the later ones put one into the shared state and then run
 * real statements. Those tests hold rows locked, kill queries or stop the server, and check both
 * the text given to the user and what was left in the table.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <future>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "db/compared_save.h"
#include "db/pool.h"
#include "db/transaction.h"
#include "net/http.h"
#include "support/timing.h"
#include "support/web_peer.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

using testing::StartsWith;

// Argument and reply type in one. The order in `describe` matters: `["A+", "A Rh+", 1]` fills
// code, name and sort_order by position, and the header of the rows form lists the keys in that
// same order.
struct BloodGroup {
    std::string code;
    std::string name;
    std::int64_t sort_order = 0;

    template <class Fields>
    void describe(Fields& f) {
        // This name, not the C++ one, is what the error texts show, as in "expected struct
        // BloodGroupItem".
        f.record("BloodGroupItem");
        f.required("code", code);
        f.required("name", name);
        // The JSON key differs from the member name; `sortOrder` is what arguments must carry and
        // what replies contain.
        f.required("sortOrder", sort_order);
    }
};

// Goes up only once a handler body has been entered, so an unchanged count proves that a call was
// turned away while its arguments were being converted.
std::atomic<int> saves_run = 0;

std::string save_blood_group(Call&, BloodGroup item) {
    ++saves_run;
    return item.code;
}

bool delete_event(Call&, std::int64_t) {
    return true;
}

// A handler without a result is still answered with a value: the reply is the JSON text `null`.
void refresh(Call&) {}

// Shows how an optional parameter arrives: a missing key and an explicit null both give "none", so
// page 2 becomes "2:none", while true gives "2:true".
std::string page(Call&, usize number, std::optional<bool> force_all) {
    return fmt::format("{}:{}", number, force_all ? fmt::format("{}", *force_all) : "none");
}

// Returns its argument untouched, so the reply shows how a list of records at the top level is
// written.
std::vector<BloodGroup> take_items(Call&, std::vector<BloodGroup> items) {
    return items;
}

// Holds the list one level down, where the rows form has to be wrapped as `{"#rows": [...]}` while
// the title beside it stays plain. It sets no record name.
struct BloodGroups {
    std::string title;
    std::vector<BloodGroup> items;

    template <class Fields>
    void describe(Fields& f) {
        f.field("title", title);
        f.field("items", items);
    }
};

BloodGroups group_items(Call&, std::vector<BloodGroup> items) {
    return {"Skupiny", std::move(items)};
}

// A failure raised with `fail` reaches the caller word for word, unlike the two handlers below,
// whose exceptions are reported as internal errors under the command's name.
void refuse(Call&) {
    fail("Nelze smazat vlastní právě přihlášený účet.");
}

// The exception's `what()` is appended after the command name, giving "Interní chyba příkazu
// break_down: vector::at".
void break_down(Call&) {
    throw std::out_of_range("vector::at");
}

// An int carries no message, so the reply can name the command alone and ends in a full stop.
void throw_anything(Call&) {
    throw 42;
}

// SLEEP returns 0 when it runs its full length, hence the reply "0". The chosen `seconds` keeps
// the statement, and the connection it runs on, busy for as long as a test needs. With no pool
// set, the call is refused before the failure prefix given here comes into play.
std::int64_t ask_database(Call& call, std::int64_t seconds) {
    return call.db().on_failure("Chyba dotazu do MariaDB (test): ").one<std::int64_t>("SELECT SLEEP(?)", seconds);
}

/// Asks a service, and writes what it answered to a row that another station may hold; `store_first` writes before it.
std::string send_then_store(Call& call, std::int64_t id, std::string url, bool store_first) {
    const Db db = call.db().on_failure("Chyba uložení odpovědi: ");
    // With the row locked elsewhere this write fails and leaves the function, so the request below
    // is not sent. Without it the same lock is met only after the request has gone out.
    if (store_first) db.execute("UPDATE zapisy SET text = 'před' WHERE id = ?", id);
    http_send({.url = url});
    db.execute("UPDATE zapisy SET text = 'odpověď' WHERE id = ?", id);
    return "odesláno";
}

// The static list outlives each call, so the returned reference stays valid. Its key and label are
// what a refused value is reported with: `text` and "Poznámka".
const std::vector<ComparedField>& note_fields() {
    static const std::vector<ComparedField> fields{{"text", "Poznámka", "COALESCE(text, '')"}};
    return fields;
}

/// Writes a note on the command's connection, or on one of its own taken from the pool.
void save_note(Call& call, std::int64_t id, std::string text, bool own_connection) {
    // Both branches write to the same table; they differ in whether the connection is the one on
    // which the dispatcher knows the fields of the save.
    const Db db = own_connection ? call.db().pool().acquire() : call.db();
    db.on_failure("Chyba uložení zápisu: ").execute("UPDATE zapisy SET text = ? WHERE id = ?", text, id);
}

/// Writes a note and waits `seconds` before it is stored: in a transaction, or in the write itself outside one.
void write_slowly(Call& call, std::int64_t seconds, bool in_transaction) {
    const Db db = call.db().on_failure("Chyba uložení zápisu: ");
    if (!in_transaction) {
        // DUAL yields one row, so SLEEP runs once, and the row is inserted only after it returns
        // 0. As a single statement outside a transaction it commits by itself, so a caller whose
        // connection is lost cannot tell whether it was stored.
        db.execute("INSERT INTO zapisy (id, text) SELECT 2, 'pomalý' FROM DUAL WHERE SLEEP(?) = 0", seconds);
        return;
    }
    Transaction transaction(db);
    // The row is written before the sleep, so a server that goes down during the wait has an
    // uncommitted insert to undo.
    db.execute("INSERT INTO zapisy (id, text) VALUES (3, 'v transakci')");
    db.one<std::int64_t>("SELECT SLEEP(?)", seconds);
    transaction.commit();
}

// The names in braces are the JSON keys for the handler's parameters after `Call&`, in the same
// order, so a change to a signature has to be repeated here.
CommandTable test_commands() {
    CommandTable table;
    table.add("save_blood_group", save_blood_group, {"item"});
    table.add("delete_calendar_event", delete_event, {"eventId"});
    table.add("refresh", refresh);
    table.add("get_page", page, {"page", "forceAll"});
    table.add("take_items", take_items, {"items"});
    table.add("group_items", group_items, {"items"});
    table.add("refuse", refuse);
    table.add("break_down", break_down);
    table.add("throw_anything", throw_anything);
    table.add("ask_database", ask_database, {"seconds"});
    // `sends` marks this as a command whose request goes out, with `id` as the argument naming the
    // record. Its lock refusals say whether the request had left.
    table.add("send_then_store", send_then_store, {"id", "url", "storeFirst"}).sends("record", "id");
    table.add("write_slowly", write_slowly, {"seconds", "inTransaction"});
    // `saves` ties the command to the compared fields, which is where the label in a refusal comes
    // from.
    table.add("save_note", save_note, {"id", "text", "ownConnection"})
        .saves("record", "id", note_fields(), "FROM zapisy WHERE id = ?");
    return table;
}

// GoogleTest builds a new fixture for each test, so a pool set in one test is gone in the next.
// `state` and `window` must stay declared before `dispatcher`, which is initialised with them.
class DispatcherTest : public testing::Test {
protected:
    void connect(const DatabaseServer& server) {
        state.database.change([&](DatabaseState& current) { current.pool = Pool::open(server.login()); });
    }

    // Folds the success flag into the text, so one string comparison covers both: `ok "A+"` is a
    // JSON value, while `error ...` is followed by plain text. Tests that need the refusal details
    // call the dispatcher directly.
    std::string run(std::string_view command, std::string_view arguments = "{}") const {
        const Reply reply = dispatcher.run(command, arguments);
        return (reply.ok ? "ok " : "error ") + reply.text;
    }

    // Returns without waiting for the answer. The promise is shared because the callback may run
    // after this function has returned, and because a lambda owning a move-only promise could not
    // be copied. If the answer comes before `get_future`, the value is kept for it.
    std::future<Reply> dispatch(std::string command, std::string arguments) {
        auto answered = std::make_shared<std::promise<Reply>>();
        dispatcher.dispatch_invoke(std::move(command), std::move(arguments),
                                   [answered](Reply reply) { answered->set_value(std::move(reply)); });
        return answered->get_future();
    }

    AppState state;
    RecordingWindow window;
    Dispatcher dispatcher{test_commands(), state, window};
};

// Table of calls and their exact replies, with no pool set. Names match exactly: "refresh " with a
// trailing space is not found, and its error shows two spaces. Unknown keys are ignored, keys are
// case-sensitive, and 18446744073709551616 is 2^64, one more than a 64-bit usize can hold.
TEST_F(DispatcherTest, AnswersEachCallWithOneValueOrOneText) {
    const std::string bad_item = "error invalid args `item` for command `save_blood_group`: ";
    const struct {
        std::string command;
        std::string arguments;
        std::string reply;
    } cases[] = {
        {"delete_calendar_event", R"({"eventId": 5})", "ok true"},
        {"refresh", "{}", "ok null"},
        {"Delete_calendar_event", "{}", "error Command Delete_calendar_event not found"},
        {"refresh ", "{}", "error Command refresh  not found"},
        {"save_blood_group", R"({"item": ["A+", "A Rh+", 1], "extra": {}})", R"(ok "A+")"},
        {"save_blood_group", "{}", bad_item + "command save_blood_group missing required key item"},
        {"save_blood_group", R"({"Item": ["A+", "A Rh+", 1], " item": 1})",
         bad_item + "command save_blood_group missing required key item"},
        {"save_blood_group", R"(["A+", "A Rh+", 1])", bad_item + "command save_blood_group missing required key item"},
        {"save_blood_group", R"({"item": null})", bad_item + "invalid type: null, expected struct BloodGroupItem"},
        {"save_blood_group", R"({"item": "A+"})",
         bad_item + R"(invalid type: string "A+", expected struct BloodGroupItem)"},
        {"save_blood_group", R"({"item": 5})", bad_item + "invalid type: integer `5`, expected struct BloodGroupItem"},
        {"save_blood_group", R"({"item": 1.5})",
         bad_item + "invalid type: floating point `1.5`, expected struct BloodGroupItem"},
        {"save_blood_group", R"({"item": true})",
         bad_item + "invalid type: boolean `true`, expected struct BloodGroupItem"},
        {"save_blood_group", R"({"item": [1]})", bad_item + "invalid type: integer `1`, expected a string"},
        {"save_blood_group", R"({"item": ["A+", "A Rh+"]})",
         bad_item + "invalid length 2, expected struct BloodGroupItem with 3 elements"},
        {"save_blood_group", R"({"item": ["A+", "A Rh+", 1, 2]})",
         bad_item + "invalid length 4, expected fewer elements in array"},
        {"get_page", R"({"page": 2})", R"(ok "2:none")"},
        {"get_page", R"({"forceAll": null, "page": 2})", R"(ok "2:none")"},
        {"get_page", R"({"forceAll": true, "page": 2})", R"(ok "2:true")"},
        {"get_page", R"({"page": -1})",
         "error invalid args `page` for command `get_page`: invalid value: integer `-1`, expected usize"},
        {"get_page", R"({"page": 18446744073709551616})",
         "error invalid args `page` for command `get_page`: invalid value: integer `18446744073709551616`, expected "
         "usize"},
        // Parameters are taken in the order the handler declares them.
        {"get_page", R"({"forceAll": "ano", "page": "1"})",
         R"(error invalid args `page` for command `get_page`: invalid type: string "1", expected usize)"},
        {"take_items", R"({"items": []})", "ok []"},
        {"take_items", R"({"items": {}})",
         "error invalid args `items` for command `take_items`: invalid type: map, expected a sequence"},
        {"take_items", R"({"items": [5]})",
         "error invalid args `items` for command `take_items`: invalid type: integer `5`, expected struct "
         "BloodGroupItem"},
        {"refuse", "{}", "error Nelze smazat vlastní právě přihlášený účet."},
        {"break_down", "{}", "error Interní chyba příkazu break_down: vector::at"},
        {"throw_anything", "{}", "error Interní chyba příkazu throw_anything."},
        {"ask_database", R"({"seconds": 0})", "error MariaDB databáze není připojena."},
    };
    // The command and arguments are printed on a mismatch, since all cases share this one
    // assertion.
    for (const auto& c : cases) EXPECT_EQ(run(c.command, c.arguments), c.reply) << c.command << " " << c.arguments;
}

// The same handlers are asked with and without the rows form. In rows form the keys appear once,
// as the first row, and each record follows as a plain array; an empty list still gives the
// header. `in_rows` is true only where the reply really changed shape, so asking for rows does not
// by itself set it.
TEST_F(DispatcherTest, WritesAListOfRecordsAndARecordInRowsFormOnlyWhereAsked) {
    // The escaped quotes in the name and the empty second name check that both forms keep such
    // strings intact.
    const std::string items = R"({"items": [["A+", "A \"Rh+\"", 1], ["0-", "", 2]]})";
    const struct {
        std::string command;
        std::string arguments;
        bool rows;
        std::string reply;
        bool in_rows;
    } cases[] = {
        {"take_items", items, false,
         R"([{"code":"A+","name":"A \"Rh+\"","sortOrder":1},{"code":"0-","name":"",)"
         R"("sortOrder":2}])",
         false},
        {"take_items", items, true, R"([["code","name","sortOrder"],["A+","A \"Rh+\"",1],["0-","",2]])", true},
        {"take_items", R"({"items": []})", true, R"([["code","name","sortOrder"]])", true},
        {"group_items", items, false,
         R"({"title":"Skupiny","items":[{"code":"A+","name":"A \"Rh+\"","sortOrder":1},{"code":"0-","name":"",)"
         R"("sortOrder":2}]})",
         false},
        {"group_items", items, true,
         R"({"title":"Skupiny","items":{"#rows":[["code","name","sortOrder"],["A+","A \"Rh+\"",1],["0-","",2]]}})",
         true},
        // Any other reply, and an error, stay as they are.
        {"save_blood_group", R"({"item": ["A+", "A Rh+", 1]})", true, R"("A+")", false},
        {"get_page", R"({"page": 2})", true, R"("2:none")", false},
        {"refuse", "{}", true, "Nelze smazat vlastní právě přihlášený účet.", false},
    };
    for (const auto& c : cases) {
        const Reply reply = dispatcher.run(c.command, c.arguments, {}, c.rows);
        EXPECT_EQ(reply.text, c.reply) << c.command << " " << c.rows;
        EXPECT_EQ(reply.rows, c.in_rows) << c.command << " " << c.rows;
    }
}

TEST_F(DispatcherTest, RunsNoHandlerWhoseArgumentsCannotBeTaken) {
    // Other tests in the same process also run this handler, so the count has to start from zero
    // here.
    saves_run = 0;
    // Lacks `sortOrder`; the call after it has every key but a number for `code`. Both fail during
    // conversion, and the third, complete item is the one that moves the count to 1.
    run("save_blood_group", R"({"item": {"code": "0", "name": "0 Rh-"}})");
    run("save_blood_group", R"({"item": {"code": 0, "name": "0 Rh-", "sortOrder": 1}})");
    EXPECT_EQ(saves_run, 0);
    EXPECT_EQ(run("save_blood_group", R"({"item": {"code": "0", "name": "0 Rh-", "sortOrder": 1}})"), R"(ok "0")");
    EXPECT_EQ(saves_run, 1);
}

TEST_F(DispatcherTest, ACommandThatWaitsHoldsUpNoOther) {
    DatabaseServer& server = DatabaseServer::shared();
    connect(server);
    // A connection outside the pool, so watching and killing do not take one from the commands
    // under test.
    const Db watcher = server.connect();
    // The slow command waits until the test ends it, so that the quick one cannot come first by the machine's pace.
    auto slow = dispatch("ask_database", R"({"seconds": 600})");
    // The pattern is anchored at the start, so this query, which begins with "SELECT id", does not
    // find itself in the process list.
    const auto slow_statement = [&] {
        return watcher.first<std::int64_t>(
            "SELECT id FROM information_schema.processlist WHERE info LIKE 'SELECT SLEEP%'");
    };
    wait_until("the slow command waits", [&] { return slow_statement().has_value(); });
    auto quick = dispatch("ask_database", R"({"seconds": 0})");
    // The quick one needs a connection of its own: it may wait as long as the pool waits for one.
    EXPECT_EQ(quick.wait_for(PoolLimits{}.wait + std::chrono::seconds(10)), std::future_status::ready);
    // A wait of zero only polls: the slow command must still be unanswered at the moment the quick
    // one is done.
    EXPECT_EQ(slow.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Looked up only after the quick command has answered, so its own SLEEP is not picked by
    // mistake. KILL QUERY ends the statement and leaves the connection open, which is why error
    // 1317 comes back instead of a lost connection.
    watcher.execute(fmt::format("KILL QUERY {}", slow_statement().value()));
    EXPECT_EQ(quick.get().text, "0");
    EXPECT_THAT(slow.get().text, testing::HasSubstr("1317 (70100): Query execution was interrupted"));
}

// A refusal because another station holds the row says what the command did not do; once a request went out, it says
// that it went out rather than that nothing was sent, and not to send it again unlooked.
TEST_F(DispatcherTest, ARowHeldElsewhereIsToldWithWhatWasNotSentOrThatTheRequestWentOut) {
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
    db.execute("CREATE TABLE zapisy (id INT PRIMARY KEY, text VARCHAR(20) NOT NULL)");
    db.execute("INSERT INTO zapisy VALUES (1, 'první')");
    const Db root = server.connect();
    // The server is shared with other tests, so the old value is kept and put back below.
    const auto wait = root.one<std::int64_t>("SELECT @@GLOBAL.innodb_lock_wait_timeout");
    // A global value applies only to sessions opened afterwards, so it has to be set before the
    // pool is opened. The commands then give up on a locked row after one second.
    root.execute("SET GLOBAL innodb_lock_wait_timeout = 1");
    state.database.change([&](DatabaseState& current) { current.pool = Pool::open(server.login(database)); });
    WebPeer peer;
    peer.answer(200, "přijato");
    const Db other = server.connect(database);
    other.execute("START TRANSACTION");
    // Left uncommitted, this holds the lock on row 1 through both commands, until the ROLLBACK.
    other.execute("UPDATE zapisy SET text = 'jiná' WHERE id = 1");
    const auto arguments = [&](bool store_first) {
        return nlohmann::json{{"id", 1}, {"url", peer.url()}, {"storeFirst", store_first}}.dump();
    };
    const std::string before = run("send_then_store", arguments(true));
    // Counted between the two runs: zero here shows that the failed first write kept the request
    // from going out. One request in total at the end then belongs to the second run.
    const auto asked_before = peer.requests().size();
    const std::string after = run("send_then_store", arguments(false));
    other.execute("ROLLBACK");
    root.execute(fmt::format("SET GLOBAL innodb_lock_wait_timeout = {}", wait));
    EXPECT_THAT(before, StartsWith("error Chyba uložení odpovědi: Se záznamem právě pracuje jiná stanice; nic se "
                                   "neodeslalo. Zkuste to prosím za chvíli znovu. Podrobnosti: error returned from "
                                   "database: 1205"));
    EXPECT_EQ(asked_before, 0u);
    EXPECT_THAT(after, StartsWith("error Chyba uložení odpovědi: Se záznamem právě pracuje jiná stanice; požadavek už "
                                  "odešel, ale jeho výsledek se neuložil. Než jej pošlete znovu, ověřte stav záznamu. "
                                  "Podrobnosti: error returned from database: 1205"));
    EXPECT_EQ(peer.requests().size(), 1u);
    // Reads the original text: the rollback removed "jiná", and neither command managed to write
    // its own.
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = 1"), "první");
}

// A value that the server refuses is told in Czech by the field that the command's save names, and on a connection of
// the command's own, where the save's fields are not known, without it.
TEST_F(DispatcherTest, AValueThatTheServerRefusesIsToldInCzechByTheSavesField) {
    DatabaseServer& server = DatabaseServer::shared();
    const std::string database = server.create_empty_database();
    const Db db = server.connect(database);
    db.execute("CREATE TABLE zapisy (id INT PRIMARY KEY, text VARCHAR(5) NOT NULL)");
    db.execute("INSERT INTO zapisy VALUES (1, 'první')");
    state.database.change([&](DatabaseState& current) { current.pool = Pool::open(server.login(database)); });
    const auto arguments = [](bool own) {
        return nlohmann::json{{"id", 1}, {"text", "příliš dlouhý"}, {"ownConnection", own}}.dump();
    };
    const std::string server_words =
        " Podrobnosti: error returned from database: 1406 (22001): Data too long for column 'text' at row 1";
    // Called directly because `run` keeps only the text, and the refusal's kind and fields are
    // checked here.
    const Reply named = dispatcher.run("save_note", arguments(false));
    EXPECT_EQ(named.refusal.kind, RefusalKind::value_refused);
    // Stops the test on a wrong size, since the next lines index the first element.
    ASSERT_EQ(named.refusal.fields.size(), 1u);
    EXPECT_EQ(named.refusal.fields[0].key, "text");
    EXPECT_EQ(named.refusal.fields[0].label, "Poznámka");
    EXPECT_EQ(run("save_note", arguments(false)),
              "error Chyba uložení zápisu: Text v poli „Poznámka“ je delší, než databáze dovolí (nejvýše 5 znaků); "
              "nic se neuložilo." +
                  server_words);
    // On its own connection the message speaks only of one of the texts, with no label and no
    // length; the server's words at the end are the same.
    EXPECT_EQ(
        run("save_note", arguments(true)),
        "error Chyba uložení zápisu: Jeden z textů je delší, než databáze dovolí; nic se neuložilo." + server_words);
    EXPECT_EQ(db.one<std::string>("SELECT text FROM zapisy WHERE id = 1"), "první");
}

TEST_F(DispatcherTest, AServerThatDiesMidCommandGivesOneTextAndTheNextCommandWorksOnceItIsBack) {
    // Its own server rather than the shared one, because killing that would break the tests that
    // use it.
    DatabaseServer server;
    connect(server);
    const Db watcher = server.connect();
    // Its sleep, which only the server's end cuts short.
    constexpr std::chrono::seconds query_length{60};
    // Doubled braces are literal in a format string, so this produces `{"seconds": 60}`.
    auto dying = dispatch("ask_database", fmt::format(R"({{"seconds": {}}})", query_length.count()));
    wait_until("the query runs", [&] {
        return watcher.one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE 'SELECT SLEEP%'") == 1;
    });
    server.kill();

    // The bound equals the length of the sleep, so an answer within it does not depend on the
    // query running out first. Asserting readiness also keeps `get` from blocking.
    ASSERT_EQ(dying.wait_for(query_length), std::future_status::ready);
    const Reply lost = dying.get();
    EXPECT_FALSE(lost.ok);
    EXPECT_THAT(lost.text, StartsWith("Chyba dotazu do MariaDB (test): chyba spojení s databází: "));
    EXPECT_EQ(lost.refusal.kind, RefusalKind::no_connection);
    // Nothing listens on the server's port now: the connect fails with the client's number alone.
    const Reply unreached = dispatch("ask_database", R"({"seconds": 0})").get();
    EXPECT_THAT(unreached.text, StartsWith("Spojení s databází MariaDB selhalo: chyba spojení s databází: "));
    EXPECT_EQ(unreached.refusal.kind, RefusalKind::no_connection);

    server.start();
    // The pool opened before the kill is still in use; it has to reach the restarted server
    // without being opened again.
    EXPECT_EQ(run("ask_database", R"({"seconds": 0})"), "ok 0");

    // The pool now keeps a connection that the next restart leaves dead.
    server.kill();
    server.start();
    // The kept connection is dead by now, yet the caller must see a plain result and no error from
    // it.
    EXPECT_EQ(run("ask_database", R"({"seconds": 0})"), "ok 0");
}

// A write cut off by the server's end says in Czech that the server stopped answering, and whether the write is undone:
// a transaction that was not committed is; a write of its own may have landed before the server went.
TEST_F(DispatcherTest, AServerThatStopsInTheMiddleOfAWriteIsToldWithWhatBecameOfIt) {
    DatabaseServer server;
    const std::string database = server.create_empty_database();
    server.connect(database).execute("CREATE TABLE zapisy (id INT PRIMARY KEY, text VARCHAR(20) NOT NULL)");
    state.database.change([&](DatabaseState& current) { current.pool = Pool::open(server.login(database)); });
    const Db watcher = server.connect();
    // Their sleeps, which only the server's end cuts short.
    constexpr std::chrono::seconds write_length{60};
    auto in_transaction =
        dispatch("write_slowly", fmt::format(R"({{"seconds": {}, "inTransaction": true}})", write_length.count()));
    auto alone =
        dispatch("write_slowly", fmt::format(R"({{"seconds": {}, "inTransaction": false}})", write_length.count()));
    // Both must be asleep before the kill. For the transaction the sleep is a statement after the
    // insert, so being seen in it means row 3 is already written but not committed. The pattern is
    // not anchored, as one write begins with INSERT; it would therefore match this query too,
    // which the connection id excludes.
    wait_until("both writes wait", [&] {
        return watcher.one<std::int64_t>(
                   "SELECT COUNT(*) FROM information_schema.processlist WHERE info LIKE '%SLEEP(%' AND id <> "
                   "CONNECTION_ID()") == 2;
    });
    server.kill();

    ASSERT_EQ(in_transaction.wait_for(write_length), std::future_status::ready);
    ASSERT_EQ(alone.wait_for(write_length), std::future_status::ready);
    const Reply undone = in_transaction.get();
    const Reply unknown = alone.get();
    EXPECT_THAT(undone.text, StartsWith("Chyba uložení zápisu: Databázový server přestal odpovídat; nic se neuložilo. "
                                        "Podrobnosti: chyba spojení s databází: "));
    EXPECT_EQ(undone.refusal.kind, RefusalKind::server_lost);
    // Nothing can prove whether the lone write was stored, so the text tells the user to check the
    // record before repeating it.
    EXPECT_THAT(unknown.text, StartsWith("Chyba uložení zápisu: Databázový server přestal odpovídat; není jisté, zda "
                                         "se zápis uložil. Než jej zopakujete, ověřte stav záznamu. Podrobnosti: "));
    server.start();
    // Confirms the promise that nothing was stored: row 3 is gone after the restart. Row 2 is not
    // checked, because either outcome agrees with its message.
    EXPECT_EQ(server.connect(database).one<std::int64_t>("SELECT COUNT(*) FROM zapisy WHERE id = 3"), 0);
}

}  // namespace
}  // namespace talvoran::test
