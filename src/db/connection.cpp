/*
 * Runs SQL over one MySQL client handle and tracks what that connection still owes: an unread
 * answer, a START TRANSACTION not yet sent, and writes held for the commit. run(), stream(),
 * read_texts() and run_together() all pass through guarded(), which clears those debts in a fixed
 * order before the statement itself goes out. Below it, run_text() sends plain text and
 * run_prepared() reuses prepared statements. begin() must be paired with commit() or roll_back();
 * depth_ counts the nesting, and the inner levels are savepoints. A commit() that throws leaves
 * depth_ unchanged, so roll_back() still has to follow it.
 */
#include "db/connection.h"

#include <errmsg.h>
#include <fmt/format.h>
#include <mysql.h>

#include <charconv>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/network.h"

namespace talvoran {
namespace {

// The server limits the prepared statements of all workstations together.
constexpr std::size_t max_kept_statements = 100;

// Saves rely on strict mode to refuse a text that is too long or a date that does not exist.
constexpr std::string_view session_setup =
    "SET sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT,NO_ENGINE_SUBSTITUTION,STRICT_TRANS_TABLES'), "
    "time_zone = '+00:00', NAMES utf8mb4 COLLATE utf8mb4_czech_ci";

// The static local makes the library's initialisation run once, even when several threads open
// their first connection together; mysql_init() would otherwise do it itself, which is not
// thread-safe.
MYSQL* new_handle() {
    [[maybe_unused]] static const int initialised = mysql_library_init(0, nullptr, nullptr);
    MYSQL* handle = mysql_init(nullptr);
    if (!handle) throw std::bad_alloc();
    return handle;
}

}  // namespace

// Looks the name up ahead of the connect, so that a slow name server is bounded by `limit` and
// told apart from an unknown name. Both failures carry CR_UNKNOWN_HOST, which the connect screen's
// classification turns into "hostUnknown"; only the clause differs.
void ensure_host_resolves(const std::string& host, std::chrono::seconds limit) {
    if (host.empty()) return;  // the client's own default, this computer
    switch (platform::look_up_host(host, limit)) {
        case platform::HostLookup::found:
            return;
        case platform::HostLookup::unknown:
            throw DbError::told_at_connect(CR_UNKNOWN_HOST,
                                           fmt::format("Počítač s názvem „{}“ se v síti nenašel", host),
                                           "zkontrolujte adresu serveru.");
        case platform::HostLookup::no_answer:
            throw DbError::told_at_connect(
                CR_UNKNOWN_HOST,
                fmt::format("Název „{}“ se nepodařilo přeložit na adresu do {} s, jmenný server (DNS) neodpovídá", host,
                            limit.count()),
                "zadejte adresu IP serveru nebo zkontrolujte připojení k síti.");
    }
}

// handle_ owns the handle before the body runs, so whatever throws below still closes it. The
// lookup and the connect each get the whole `time_limit`, not a share of it. The options must be
// set before mysql_real_connect(), which reads them.
Connection::Connection(const ServerLogin& login, std::chrono::seconds time_limit, bool several_a_query)
    : handle_(new_handle(), mysql_close), several_a_query_(several_a_query) {
    ensure_host_resolves(login.bare_host(), time_limit);
    MYSQL* handle = handle_.get();
    const auto seconds = static_cast<unsigned>(time_limit.count());
    const unsigned protocol = MYSQL_PROTOCOL_TCP;  // otherwise "localhost" means the system server's socket
    const unsigned server_may_read_files = 0;
    // 1 << 30 is 1073741824 bytes, the client's side of the limit; the server's own
    // max_allowed_packet still applies.
    const std::size_t max_packet = 1 << 30;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &server_may_read_files);
    mysql_options(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &max_packet);
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // CLIENT_FOUND_ROWS makes an UPDATE count the rows it matched: one that finds 3 rows already
    // holding the new values reports 3, not 0. Callers can therefore read 0 as "no such row".
    check(mysql_real_connect(handle, login.bare_host().c_str(), login.username.c_str(), login.password.c_str(),
                             login.database.empty() ? nullptr : login.database.c_str(), login.port, nullptr,
                             CLIENT_FOUND_ROWS | (several_a_query ? CLIENT_MULTI_STATEMENTS : 0)));
    run_text(session_setup);
}

// Reads the error from the handle, so it has to follow the failed call directly; another client
// call in between would overwrite the number and the text.
void Connection::check(bool succeeded) const {
    MYSQL* handle = handle_.get();
    if (!succeeded) throw_db_error(mysql_errno(handle), mysql_sqlstate(handle), mysql_error(handle));
}

// A pending answer is read first, because its bytes would otherwise count as unasked for and the
// ping would be sent out of turn.
bool Connection::answers() {
    settle();
    if (!is_reusable_) return false;
    // A server that ended the session, was stopped or restarted has closed the socket by then, which this computer
    // knows without a round trip; only bytes that nothing asked for make the server answer a ping first.
    switch (platform::socket_heard(static_cast<int>(mysql_get_socket(handle_.get())))) {
        case platform::SocketHeard::nothing:
            return true;
        case platform::SocketHeard::closed:
            return false;
        case platform::SocketHeard::bytes:
            break;
    }
    return mysql_ping(handle_.get()) == 0;
}

Written Connection::run(std::string_view sql, const Params& params, const RowVisitor& visit) {
    return guarded([&] { return params.empty() && !visit ? run_text(sql) : run_prepared(sql, params, visit); });
}

void Connection::stream(std::string_view sql, const Params& params, const RowVisitor& visit) {
    guarded([&] { return run_prepared(sql, params, visit, true); });
}

// Returns once the statement is sent, without waiting for its result. It bypasses guarded(): no
// pending transaction is started, no held writes go first, and a failure is not thrown. The answer
// stays on the wire until settle() reads it, which must happen before anything else is sent.
void Connection::send_unanswered(std::string_view sql) {
    settle();
    if (mysql_send_query(handle_.get(), sql.data(), static_cast<unsigned long>(sql.size())) == 0)
        answer_pending_ = true;
    else
        close_after_use();
}

// Reads and drops every result of the statement sent by send_unanswered(). Errors are not reported
// to anyone; the connection is marked by close_after_use() instead, since its state is no longer
// known.
void Connection::settle() noexcept {
    if (!answer_pending_) return;
    answer_pending_ = false;
    MYSQL* handle = handle_.get();
    if (mysql_read_query_result(handle) != 0) return close_after_use();
    mysql_free_result(mysql_store_result(handle));
    // mysql_next_result() gives 0 for a further result, -1 when there is none and a positive
    // number for an error.
    for (int next = mysql_next_result(handle); next >= 0; next = mysql_next_result(handle)) {
        if (next > 0) return close_after_use();
        mysql_free_result(mysql_store_result(handle));
    }
}

// Each bit of lock_slots_ is one slot, and the lowest clear one is taken: with slots 0, 1 and 3 in
// use (binary 1011) the result is 2.
int Connection::take_lock_slot() {
    for (int slot = 0; slot < 32; ++slot) {
        if (!(lock_slots_ & (1u << slot))) {
            lock_slots_ |= 1u << slot;
            return slot;
        }
    }
    throw std::logic_error("a connection holds 32 named locks");
}

// Hands out a lock that was asked for in advance, without a round trip. A refused entry is not
// marked as taken, so each later call for that name is told of the refusal again; its slot 0 is
// only a filler. An empty result means that no entry of that name is left to take.
std::optional<Connection::TakenAhead> Connection::take_over_ahead(std::string_view name) {
    for (LockAhead& lock : locks_ahead_) {
        if (lock.name != name || lock.taken_over) continue;
        if (lock.refused) return TakenAhead{.slot = 0, .refused = true};
        lock.taken_over = true;
        return TakenAhead{.slot = lock.slot, .refused = false};
    }
    return std::nullopt;
}

// The lock stays in locks_ahead_ and can be taken over again. False means that the slot was not
// taken over from there, so the caller still has to release it in another way.
bool Connection::give_back_ahead(int slot) {
    for (LockAhead& lock : locks_ahead_) {
        if (lock.slot != slot || !lock.taken_over) continue;
        lock.taken_over = false;
        return true;
    }
    return false;
}

// Empties the list and returns the slots it held, taken over or not. Refused entries are left out
// because they hold no lock. The bits in lock_slots_ are not cleared here.
std::vector<int> Connection::let_go_ahead() {
    std::vector<int> slots;
    for (const LockAhead& lock : std::exchange(locks_ahead_, {}))
        if (!lock.refused) slots.push_back(lock.slot);
    return slots;
}

// Does nothing for an index past the statements that ran, for a statement that returned no rows
// set, or without a visitor. One Row is refilled for every line of the result.
void TextResults::visit(std::size_t index, const RowVisitor& visit) const {
    MYSQL_RES* result = index < results_.size() ? results_[index].get() : nullptr;
    if (!result || !visit) return;
    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    Row row;
    row.cells_.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        row.names_.emplace_back(fields[i].name);
        row.types_.push_back(column_type_of(fields[i]));
    }
    // Back to the first row, so that the same result can be visited more than once.
    mysql_data_seek(result, 0);
    while (MYSQL_ROW values = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned i = 0; i < count; ++i) {
            if (!values[i]) {
                row.cells_[i] = {};
                continue;
            }
            const std::string_view text(values[i], lengths[i]);
            // As a bound read gives them: numbers as numbers, bits as their value, the rest as text.
            switch (row.types_[i].kind) {
                case ColumnType::signed_integer:
                case ColumnType::unsigned_integer: {
                    std::int64_t whole = 0;
                    std::uint64_t large = 0;
                    // Signed is tried first, and unsigned only when the value does not fit:
                    // 18446744073709551615 overflows the signed read and is kept as unsigned. Text
                    // that is no number at all stays text.
                    if (std::from_chars(text.data(), text.data() + text.size(), whole).ec == std::errc())
                        row.cells_[i] = whole;
                    else if (std::from_chars(text.data(), text.data() + text.size(), large).ec == std::errc())
                        row.cells_[i] = large;
                    else
                        row.cells_[i] = text;
                    break;
                }
                case ColumnType::bit: {
                    std::uint64_t bits = 0;
                    // The first byte is the highest: bytes 0x01 0x02 give 1 << 8 | 2 = 258.
                    for (const char byte : text) bits = bits << 8 | static_cast<unsigned char>(byte);
                    row.cells_[i] = bits;
                    break;
                }
                case ColumnType::floating:
                    // A FLOAT is rounded to single precision before widening. Parsing "0.1"
                    // straight to double would give a different value from the one a bound read
                    // returns.
                    row.cells_[i] = fields[i].type == MYSQL_TYPE_FLOAT
                                        ? static_cast<double>(std::strtof(std::string(text).c_str(), nullptr))
                                        : std::strtod(std::string(text).c_str(), nullptr);
                    break;
                default:
                    row.cells_[i] = text;
            }
        }
        visit(row);
    }
}

// Sends all statements in one packet and keeps their results by position. A failed statement is
// not thrown but stored in failure_, beside the results of those before it, so the caller must
// look at failure(). Only a failed START TRANSACTION is thrown.
TextResults Connection::run_together(const std::vector<std::string>& statements) {
    if (!several_a_query_) throw std::logic_error("this connection sends one statement at a time");
    TextResults results;
    guarded(
        [&] {
            MYSQL* handle = handle_.get();
            const bool with_start = std::exchange(begin_pending_, false);
            std::string text = with_start ? "START TRANSACTION" : "";
            for (const std::string& sql : statements) text += (text.empty() ? "" : "; ") + sql;
            // The failure never reaches the catch in guarded(), so the same bookkeeping for a lost
            // connection or an ended transaction is repeated here.
            const auto failed = [&] {
                try {
                    throw_db_error(mysql_errno(handle), mysql_sqlstate(handle), mysql_error(handle));
                } catch (const DbError& error) {
                    if (error.is_connection_lost()) close_after_use();
                    if (error.ended_transaction() && in_transaction() && !transaction_lost_) transaction_lost_ = error;
                    results.failure_ = error;
                }
            };
            bool starting = with_start;
            // This call reports on the first statement only; failures of the later ones show up
            // through mysql_next_result().
            if (mysql_real_query(handle, text.data(), text.size()) != 0) {
                // The transaction's start is the connection's to fail.
                if (starting) check(false);
                failed();
                return Written{};
            }
            for (int next = 0;; next = mysql_next_result(handle)) {
                if (next > 0) {
                    failed();
                    break;
                }
                if (next < 0) break;
                std::shared_ptr<MYSQL_RES> result(mysql_store_result(handle), [](MYSQL_RES* kept) {
                    if (kept) mysql_free_result(kept);
                });
                // No result and no error is a statement without rows, such as an UPDATE. It is
                // kept as a null entry, so that positions go on matching the statements.
                if (!result && mysql_errno(handle) != 0) {
                    failed();
                    // Nothing follows a failed statement.
                    while (mysql_next_result(handle) == 0) mysql_free_result(mysql_store_result(handle));
                    break;
                }
                // The transaction's start answers first, with nothing to keep.
                if (!std::exchange(starting, false)) results.results_.push_back(std::move(result));
            }
            return Written{};
        },
        true);
    return results;
}

// The order matters: the unread answer first, then the refusal to go on in a transaction the
// server has already ended, then the transaction's start, then the held writes. With
// `begins_itself` the statement sends the start in its own packet, unless held writes need the
// transaction open before it.
Written Connection::guarded(const std::function<Written()>& statement, bool begins_itself) {
    settle();
    if (transaction_lost_) throw *transaction_lost_;
    try {
        if (!begins_itself || !held_writes_.empty()) begin_on_server();
        // Writes held for the commit go before whatever comes first, in their order.
        if (!held_writes_.empty()) {
            std::string held;
            // The list is emptied before sending, so writes that fail are not sent a second time
            // by the next statement.
            for (const std::string& sql : std::exchange(held_writes_, {})) held += (held.empty() ? "" : "; ") + sql;
            run_text(held);
        }
        return statement();
    } catch (const DbError& error) {
        if (error.is_connection_lost()) close_after_use();
        if (error.ended_transaction() && in_transaction() && !transaction_lost_) transaction_lost_ = error;
        throw;
    }
}

// Rows are summed over all statements in `sql`, while insert_id keeps the last one that is not 0.
Written Connection::run_text(std::string_view sql) {
    MYSQL* handle = handle_.get();
    check(mysql_real_query(handle, sql.data(), sql.size()) == 0);
    Written written;
    // Several statements sent together answer one by one; a failed one ends the rest, and its failure is thrown.
    for (int next = 0; next == 0; next = mysql_next_result(handle)) {
        mysql_free_result(mysql_store_result(handle));
        check(mysql_errno(handle) == 0);
        written.rows += static_cast<std::int64_t>(mysql_affected_rows(handle));
        if (const auto id = static_cast<std::int64_t>(mysql_insert_id(handle))) written.insert_id = id;
    }
    check(mysql_errno(handle) == 0);
    return written;
}

Written Connection::run_prepared(std::string_view sql, const Params& params, const RowVisitor& visit, bool streamed) {
    auto kept = statements_.find(sql);
    if (kept == statements_.end()) {
        // The whole cache is dropped at the limit: the 101st different statement starts it afresh.
        if (statements_.size() >= max_kept_statements) statements_.clear();
        kept = statements_.try_emplace(std::string(sql), handle_.get(), sql).first;
    }
    // Taken out while it runs: the visitor may run statements of its own, and one that failed is not kept (closing it
    // reads what is left of its rows, so that the connection answers the next statement).
    auto running = statements_.extract(kept);
    Written written;
    if (streamed)
        running.mapped().stream(params, visit);
    else
        written = running.mapped().run(params, visit);
    // If the visitor ran the same SQL, an equal entry is already there; the insert then keeps that
    // one, and this statement is closed.
    statements_.insert(std::move(running));
    return written;
}

// The outermost level only notes that a transaction is wanted; the first statement starts it on
// the server. Inner levels set a savepoint named by depth: the second begin() runs SAVEPOINT
// level_1 and makes depth_ 2, and its commit() releases level_1.
void Connection::begin() {
    if (depth_ == 0) {
        begin_pending_ = true;
        ++transaction_number_;
        snapshot_read_ = false;
    } else if (std::exchange(offered_, false)) {
        return;  // the command's first transaction takes the one offered
    } else {
        run(fmt::format("SAVEPOINT level_{}", depth_));
    }
    ++depth_;
}

// Opens a transaction in advance at depth 1. The next begin() takes it over without raising
// depth_, so that its commit() or roll_back() ends the whole transaction.
void Connection::offer_transaction() {
    if (depth_ != 0) throw std::logic_error("a transaction is offered only outside one");
    begin();
    offered_ = true;
}

// Does nothing once begin() has taken the offer, because the transaction then belongs to whoever
// took it.
void Connection::withdraw_offer() noexcept {
    if (!offered_ || depth_ != 1) return;
    offered_ = false;
    roll_back();
}

void Connection::begin_on_server() {
    if (!std::exchange(begin_pending_, false)) return;
    run_text("START TRANSACTION");
}

// `sql` has to be a single statement, since no result after its own is read. All rows are fetched
// before the first visit. `values` is overwritten for each row, and SQL NULL comes as nullopt,
// distinct from an empty text.
void Connection::read_texts(std::string_view sql, const std::function<void(const TextRow&)>& visit) {
    guarded(
        [&] {
            MYSQL* handle = handle_.get();
            // The start can share the packet only where several statements are allowed; otherwise
            // it costs a round trip of its own.
            const bool with_start = begin_pending_ && several_a_query_;
            if (!with_start) begin_on_server();
            begin_pending_ = false;
            const std::string text = with_start ? fmt::format("START TRANSACTION; {}", sql) : std::string(sql);
            check(mysql_real_query(handle, text.data(), text.size()) == 0);
            if (with_start) {
                mysql_free_result(mysql_store_result(handle));
                // The read's own answer; its failure is the read's.
                check(mysql_next_result(handle) == 0);
            }
            MYSQL_RES* result = mysql_store_result(handle);
            if (!result) {
                check(mysql_errno(handle) == 0);
                return Written{};
            }
            const unsigned columns = mysql_num_fields(result);
            TextRow values(columns);
            try {
                while (MYSQL_ROW row = mysql_fetch_row(result)) {
                    const unsigned long* lengths = mysql_fetch_lengths(result);
                    for (unsigned i = 0; i < columns; ++i)
                        values[i] =
                            row[i] ? std::optional<std::string>(std::in_place, row[i], lengths[i]) : std::nullopt;
                    visit(values);
                }
            } catch (...) {
                mysql_free_result(result);
                throw;
            }
            mysql_free_result(result);
            return Written{};
        },
        true);
}

// Calls before_first_write() once per outermost transaction. watched_ is set after it returns, so
// if it throws, the next write that concerns the watch calls it again.
void Connection::note_write(std::string_view sql) {
    if (!write_watch_ || watched_ || !in_transaction() || !write_watch_->concerns(sql)) return;
    write_watch_->before_first_write();
    watched_ = true;
}

void Connection::commit() {
    // Tells a caller that catches a failure whether the COMMIT may have been carried out. It stays
    // false when the failure came earlier, for instance from before_commit().
    commit_reached_ = false;
    std::optional<ReadWithCommit> read;
    if (depth_ == 1 && watched_ && write_watch_) {
        if (write_watch_->read_with_commit && several_a_query_ && !begin_pending_)
            read = write_watch_->read_with_commit();
        if (!read) write_watch_->before_commit();
    }
    if (depth_ == 1 && (read || !held_writes_.empty())) {
        // The held writes, the read and the COMMIT in one packet: a failure before the COMMIT leaves the transaction
        // open, to be rolled back.
        std::vector<std::string> together = std::exchange(held_writes_, {});
        const std::size_t read_at = together.size();
        if (read) together.push_back(read->sql);
        together.emplace_back("COMMIT");
        const TextResults results = run_together(together);
        // With one held write, a read and the COMMIT the size is 3: two statements that ran mean
        // the COMMIT was reached, one means it was not.
        commit_reached_ = results.ran() + 1 >= together.size();
        if (results.failure()) throw *results.failure();
        // The rows are shown only after the COMMIT has succeeded.
        if (read) results.visit(read_at, read->visit);
    } else if (!std::exchange(begin_pending_, false)) {
        // A transaction that ran no statement has nothing on the server to commit.
        commit_reached_ = true;
        run(depth_ == 1 ? "COMMIT" : fmt::format("RELEASE SAVEPOINT level_{}", depth_ - 1));
    }
    if (--depth_ == 0) {
        data_mark_read_ = false;
        watched_ = false;
        offered_ = false;
    }
}

// At the outermost level the held writes and transaction_lost_ are cleared before run(), because
// guarded() would otherwise send those writes first or throw the old error in place of the
// ROLLBACK. A transaction not yet started on the server needs no statement.
void Connection::roll_back() noexcept {
    if (--depth_ == 0) {
        held_writes_.clear();
        transaction_lost_.reset();
        data_mark_read_ = false;
        watched_ = false;
        offered_ = false;
        if (std::exchange(begin_pending_, false)) return;
    }
    try {
        // depth_ is already lowered here, so leaving level 2 rolls back to level_1, the savepoint
        // its begin() set.
        run(depth_ == 0 ? "ROLLBACK" : fmt::format("ROLLBACK TO SAVEPOINT level_{}", depth_));
    } catch (const DbError& error) {
        // A failed rollback leaves the server's state unknown. An outer transaction still open is
        // marked lost, so its further statements throw instead of running.
        close_after_use();
        if (in_transaction()) transaction_lost_ = error;
    }
}

}  // namespace talvoran
