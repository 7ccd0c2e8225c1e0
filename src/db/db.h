#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/error.h"
#include "db/params.h"
#include "db/rows.h"
#include "db/statement.h"

namespace talvoran {

class Connection;
class FieldNames;
struct LineAt;
class Pool;

/// The connection that a command works with. Copies share it; it goes back to its pool with the last of them.
/// The values after a statement are bound to its `?` (see params.h), and `T` is whatever `Row::as` reads.
class Db {
public:
    /// The same connection, with `description` put before the cause of any `DbError`.
    [[nodiscard]] Db on_failure(std::string description) const;
    /// The same connection, whose every write first reads the database's data mark in the write's own transaction
    /// and is refused with `data_replaced` where the mark is no longer `generation`: a write that began before
    /// another station replaced the data lands in the data that it was meant for, or not at all.
    [[nodiscard]] Db writing_on(std::string generation) const;
    /// The same connection, whose writes no data mark refuses: those of a restore or a take-over, which mark the data
    /// as being replaced and must still clear that mark, and their own notes, however they end.
    [[nodiscard]] Db replacing_the_data() const;
    /// The same connection, whose failure because another workstation holds the rows (a lock wait, a deadlock) says
    /// so in Czech with what `not_done` gives when it fails (`not_done_in`), after this handle's description; the
    /// server's words follow.
    [[nodiscard]] Db telling_held(std::function<std::string_view()> not_done) const;
    [[nodiscard]] Db telling_held(std::string_view not_done) const {
        return telling_held([not_done] { return not_done; });
    }
    /// The same connection, whose statement with a value that the server refuses (a duplicate of a unique key, a
    /// value too long or out of range, a missing one, a reference, a check) says in Czech what was wrong, naming the
    /// field by `names` where they know it, and what was not done as `telling_held` gives it; the server's words
    /// follow. Without `telling_held` the server's words stand alone.
    [[nodiscard]] Db naming_fields(std::shared_ptr<const FieldNames> names) const;
    /// The same connection, writing one line of `list`: a value refused in a field of that list is named at the line,
    /// "items.12.amount", by `line` (see `line_of`), so that the form marks it there.
    [[nodiscard]] Db naming_line(std::string_view list, std::string line) const;

    template <class... Values>
    Written execute(std::string_view sql, const Values&... values) const {
        return run(sql, params_of(values...), {});
    }

    /// Fails with `row_not_found` when no row matched.
    template <class... Values>
    void execute_found(std::string_view sql, const Values&... values) const {
        if (execute(sql, values...).rows == 0) fail(row_not_found);
    }

    /// Deletes a record that the person was shown: where none matched, another station deleted it first, and the
    /// person is told so rather than that this one did.
    template <class... Values>
    void delete_shown(std::string_view sql, const Values&... values) const {
        if (execute(sql, values...).rows == 0) talvoran::fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    }

    /// For a step that may fail without harm. A failure that cost the connection or the transaction is still thrown.
    template <class... Values>
    bool try_execute(std::string_view sql, const Values&... values) const {
        return try_run(sql, params_of(values...));
    }

    /// Writes of the program's own without values (integers written in by `integer_literal`), in the open
    /// transaction: they go to the server with its COMMIT, in one packet, or before any statement that comes first.
    /// Outside a transaction they run at once.
    void execute_before_commit(const std::vector<std::string>& statements) const;

    /// Gives the new row's id.
    std::int64_t insert(std::string_view table, const Assignments& assignments) const;

    /// Fails with `row_not_found` when no row meets the condition.
    template <class... Values>
    void update(std::string_view table, const Assignments& assignments, std::string_view condition,
                const Values&... values) const {
        update_where(table, assignments, condition, params_of(values...));
    }

    template <class T, class... Values>
    std::vector<T> all(std::string_view sql, const Values&... values) const {
        std::vector<T> rows;
        run(sql, params_of(values...), [&](const Row& row) { rows.push_back(row.as<T>()); });
        return rows;
    }

    template <class T, class... Values>
    std::optional<T> first(std::string_view sql, const Values&... values) const {
        std::optional<T> found;
        run(sql, params_of(values...), [&](const Row& row) {
            if (!found) found.emplace(row.as<T>());
        });
        return found;
    }

    /// The first row; fails with `row_not_found` when there is none.
    template <class T, class... Values>
    T one(std::string_view sql, const Values&... values) const {
        auto found = first<T>(sql, values...);
        if (!found) fail(row_not_found);
        return std::move(*found);
    }

    template <class... Values>
    bool exists(std::string_view sql, const Values&... values) const {
        bool found = false;
        run(sql, params_of(values...), [&](const Row&) { found = true; });
        return found;
    }

    void each_row(std::string_view sql, const Params& params, const RowVisitor& visit) const {
        run(sql, params, visit);
    }
    /// A read for `each_row_together`.
    struct Read {
        std::string sql;
        Params params;
        RowVisitor visit;
    };
    /// Reads that do not wait for each other's answers, in one round trip where all their values are integers (the
    /// program's own keys, written in by `integer_literal`) and the connection sends several statements at once; else
    /// one after another. Each visitor is handed its own read's rows, in the reads' order.
    void each_row_together(const std::vector<Read>& reads) const;
    /// As `each_row`, but each row is visited as it arrives, while the server sends the rest, so that a long result
    /// is worked on while it is read. The visitor must not use this connection.
    void each_row_as_read(std::string_view sql, const Params& params, const RowVisitor& visit) const;

    /// Fails as a statement would: with this handle's description and then the cause.
    [[noreturn]] void fail(std::string_view cause) const;
    /// Fails as a statement that another workstation holds up: see `telling_held`. `detail` says what was held.
    [[noreturn]] void fail_held(std::string_view detail) const;
    /// After a write for one patient's row matched none: fails with `deleted_elsewhere` where the table has no row of
    /// the id, else says that `what` is another patient's.
    [[noreturn]] void fail_unmatched(std::string_view table, std::int64_t id, std::string_view what) const;
    /// The same after a delete of one patient's row: `deleted_before` where the table has no row of the id.
    [[noreturn]] void fail_unmatched_delete(std::string_view table, std::int64_t id, std::string_view what) const;
    /// Reads again, locked to the end of the open transaction, the row that a record being written belongs to (its
    /// patient, its bundle), so that no other station deletes it before the write lands; gone, fails with `gone`
    /// before anything is written, rather than with the server's words of a missing parent row.
    void lock_owner(std::string_view table, std::int64_t id, std::string_view gone) const;

    /// Until `stop_watching_writes`, runs `before_first_write` in every transaction of this connection before its
    /// first write whose text `concerns` holds, and `before_commit` before such a transaction commits; a write outside
    /// a transaction begins one for it. The steps are handed this connection.
    /// Where `read_with_commit` gives a read, the statement's text with its integer keys written in, it goes with the
    /// COMMIT in one packet instead of `before_commit`.
    void watch_writes(std::function<bool(std::string_view)> concerns, std::function<void(const Db&)> before_first_write,
                      std::function<void(const Db&)> before_commit,
                      std::function<std::optional<std::pair<std::string, RowVisitor>>()> read_with_commit = {}) const;
    void stop_watching_writes() const;

    /// Begins, outside any transaction, one that the command's first transaction, or its first write outside one,
    /// takes as its own: what is read with a lock now (a saved row) stays locked until that transaction ends, and is
    /// not read again there. A read or a step that must not run in it (DDL, a plain read before a named lock's wait)
    /// ends it first, and the command goes on as without it.
    void offer_transaction() const;
    /// Ends the offered transaction that nothing took, if any.
    void withdraw_offer() const;
    /// Which outermost transaction of the connection is open: a number of its own, 0 for none.
    std::uint64_t transaction_number() const;

    /// Runs an upkeep step once per connected database; other commands that need it wait. One that fails runs again
    /// next time. Call it before opening a transaction, which DDL would commit.
    void run_once(std::string_view name, const std::function<void()>& step) const;
    /// `run_once` for statements whose own failures are passed over, such as `ADD COLUMN IF NOT EXISTS`.
    void ensure_once(std::string_view name, std::initializer_list<std::string_view> statements) const;
    /// After a restore or an import, which may have undone what the steps did.
    void forget_upkeep() const;

    /// For a connection whose settings were changed: it is closed instead of serving another command.
    void close_after_use() const;
    Pool& pool() const { return *pool_; }

private:
    friend class Pool;
    friend class Transaction;
    friend class NamedLock;
    friend class LocksAhead;

    Db(std::shared_ptr<Pool> pool, std::shared_ptr<Connection> connection);

    Written run(std::string_view sql, const Params& params, const RowVisitor& visit) const;
    Written run_write(std::string_view sql, const Params& params) const;
    /// Fails with `data_replaced` where the data mark, read with a lock in the open transaction, is another.
    void check_data_mark() const;
    /// Whether another connection of the pool finds another data mark now.
    bool data_mark_changed() const;
    bool try_run(std::string_view sql, const Params& params) const;
    /// A locked read whose values are all integers goes in one packet with the data mark's read before it; false
    /// where it cannot, and nothing ran.
    bool read_after_data_mark(std::string_view sql, const Params& params, const RowVisitor& visit) const;
    /// Before a statement while a transaction is offered: ends the offer where the statement must not run in it.
    void settle_offer(std::string_view sql, bool reads) const;
    void update_where(std::string_view table, const Assignments& assignments, std::string_view condition,
                      const Params& params) const;
    /// `sql` is the statement that failed, where one did; `left` what became of the write where the statement alone
    /// does not tell it (a commit, a write in a transaction of its own).
    [[noreturn]] void throw_described(const DbError& cause, std::string_view sql = {},
                                      std::optional<WriteLeft> left = {}) const;

    std::shared_ptr<Pool> pool_;
    std::shared_ptr<Connection> connection_;
    std::string description_;
    /// Gives one of the clauses in error.h; none where a held row or a refused value is told in the server's words
    /// alone.
    std::shared_ptr<const std::function<std::string_view()>> held_not_done_;
    std::shared_ptr<const FieldNames> field_names_;
    /// The list and the line that a refused value is named at, where one line is written.
    std::shared_ptr<const LineAt> line_at_;
    /// A step that may fail without harm: a value that the server refuses stays in the server's words.
    bool passes_over_ = false;
    /// Its reads read no table, as a named lock's: they may run in an offered transaction.
    bool reads_no_table_ = false;
    /// The data mark that writes are meant for, if they are guarded.
    std::shared_ptr<const std::string> writes_on_;
};

}  // namespace talvoran
