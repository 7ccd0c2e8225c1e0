#include "db/db.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "db/connection.h"
#include "db/data_generation.h"
#include "db/pool.h"
#include "db/refused_value.h"

namespace talvoran {
std::string set_clause(const Assignments& assignments, Params& params) {
    std::string clause;
    for (const auto& [column, value] : assignments) {
        clause += fmt::format("{}`{}` = ?", clause.empty() ? "" : ", ", column);
        params.push_back(value);
    }
    return clause;
}

Db::Db(std::shared_ptr<Pool> pool, std::shared_ptr<Connection> connection)
    : pool_(std::move(pool)), connection_(std::move(connection)) {}

Db Db::on_failure(std::string description) const {
    Db described = *this;
    described.description_ = std::move(description);
    return described;
}

Db Db::writing_on(std::string generation) const {
    Db guarded = *this;
    guarded.writes_on_ = std::make_shared<const std::string>(std::move(generation));
    return guarded;
}

Db Db::replacing_the_data() const {
    Db own = *this;
    own.writes_on_.reset();
    return own;
}

Db Db::telling_held(std::function<std::string_view()> not_done) const {
    Db telling = *this;
    telling.held_not_done_ = std::make_shared<const std::function<std::string_view()>>(std::move(not_done));
    return telling;
}

Db Db::naming_fields(std::shared_ptr<const FieldNames> names) const {
    Db naming = *this;
    naming.field_names_ = std::move(names);
    return naming;
}

Db Db::naming_line(std::string_view list, std::string line) const {
    Db naming = *this;
    naming.line_at_ = std::make_shared<const LineAt>(LineAt{std::string(list), std::move(line)});
    return naming;
}

namespace {

/// A statement that changes rows: its first word.
bool changes_rows(std::string_view sql) {
    const std::string_view text = trim_view(sql);
    const std::string_view word = text.substr(0, text.find_first_of(" \t\r\n("));
    for (const std::string_view writing : {"INSERT", "UPDATE", "DELETE", "REPLACE"}) {
        if (equals_ignore_case(word, writing)) return true;
    }
    return false;
}

/// A read that takes locks on the rows it reads.
bool locks_rows(std::string_view sql) {
    for (const std::string_view locking : {"FOR UPDATE", "LOCK IN SHARE MODE", "FOR SHARE"}) {
        if (contains(sql, locking)) return true;
    }
    return false;
}

}  // namespace

void Db::throw_described(const DbError& cause, std::string_view sql, std::optional<WriteLeft> left) const {
    const std::string_view not_done = held_not_done_ ? (*held_not_done_)() : not_done_in(deleted_elsewhere);
    if (held_not_done_ && cause.is_held_elsewhere() && !cause.told_held_elsewhere())
        throw cause.told_as(held_elsewhere(not_done, cause.server_words()), {.kind = RefusalKind::held_elsewhere})
            .led_by(description_);
    if (!cause.told_in_czech()) {
        // An open transaction is undone by the server that lost it; a write of its own or a commit may have landed.
        if (!left)
            left = connection_->in_transaction() ? WriteLeft::undone
                   : changes_rows(sql)           ? WriteLeft::unknown
                                                 : WriteLeft::nothing;
        if (auto trouble = server_trouble(cause, not_done, *left)) throw trouble->led_by(description_);
    }
    if (held_not_done_ && !passes_over_ && is_refused_value(cause.code()) && !cause.told_in_czech()) {
        // The schema is read by a handle that tells nothing, so that its own failure is only passed over.
        Db schema(pool_, connection_);
        throw refused_value(cause, not_done, written_table(sql), field_names_.get(), &schema, line_at_.get())
            .led_by(description_);
    }
    throw cause.led_by(description_);
}

void Db::fail(std::string_view cause) const {
    // A row that is no longer stored is, as the sentence says, mostly a record deleted elsewhere.
    if (cause == row_not_found)
        throw_described(DbError(std::string(cause)).told_as(cause, {.kind = RefusalKind::deleted_elsewhere}));
    throw_described(DbError(std::string(cause)));
}

void Db::fail_held(std::string_view detail) const {
    const std::string_view not_done = held_not_done_ ? (*held_not_done_)() : not_done_in(deleted_elsewhere);
    throw DbError({}, 0, true)
        .told_as(led_by(description_, held_elsewhere(not_done, detail)), {.kind = RefusalKind::held_elsewhere});
}

void Db::fail_unmatched(std::string_view table, std::int64_t id, std::string_view what) const {
    if (!exists(fmt::format("SELECT 1 FROM `{}` WHERE id = ?", table), id))
        talvoran::fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    fail(fmt::format("{} {}", what, another_patients_row));
}

void Db::fail_unmatched_delete(std::string_view table, std::int64_t id, std::string_view what) const {
    if (!exists(fmt::format("SELECT 1 FROM `{}` WHERE id = ?", table), id))
        talvoran::fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    fail(fmt::format("{} {}", what, another_patients_row_kept));
}

void Db::lock_owner(std::string_view table, std::int64_t id, std::string_view gone) const {
    // Outside a transaction the lock would end with the read, and the write could still meet the row gone.
    if (!connection_->in_transaction()) throw std::logic_error("lock_owner needs an open transaction");
    if (!exists(fmt::format("SELECT 1 FROM `{}` WHERE id = ? FOR UPDATE", table), id))
        fail_as(RefusalKind::deleted_elsewhere, gone);
}

void Db::offer_transaction() const {
    if (connection_->in_transaction()) return;
    pool_->transaction_begins();
    connection_->offer_transaction();
}

void Db::withdraw_offer() const {
    connection_->withdraw_offer();
}

std::uint64_t Db::transaction_number() const {
    return connection_->transaction_number();
}

void Db::settle_offer(std::string_view sql, bool reads) const {
    if (!connection_->offers_transaction() || changes_rows(sql)) return;
    if (!reads) return connection_->withdraw_offer();  // DDL would commit it, and a setting outlive it
    if (!reads_no_table_ && !locks_rows(sql)) connection_->note_snapshot_read();
}

bool Db::read_after_data_mark(std::string_view sql, const Params& params, const RowVisitor& visit) const {
    if (!connection_->sends_several()) return false;
    // Only the program's integer keys are written into the text; a read with any other value stays bound.
    const auto text = with_integer_literals(sql, params);
    if (!text) return false;
    const TextResults results = connection_->run_together({data_marks_read("LOCK IN SHARE MODE NOWAIT"), *text});
    if (results.ran() == 0) {
        const DbError& failure = *results.failure();
        // The mark held or gone: read as `check_data_mark` reads it, and the read after it alone.
        if (failure.is_lock_wait_timeout() || failure.is_missing_table_or_column()) return false;
        throw failure;
    }
    DataMarks marks;
    results.visit(
        0, [&](const Row& row) { marks.take(static_cast<int>(row.get<std::int64_t>(0)), row.get<std::string>(1)); });
    // The mark's refusal holds whatever became of the read, which may have met the data being swapped.
    if (const auto refused = marks.refusal_of_write(*writes_on_)) fail_as(RefusalKind::data_replaced, *refused);
    if (connection_->in_transaction()) connection_->note_data_mark_read();
    if (results.failure()) throw *results.failure();
    results.visit(1, visit);
    return true;
}

Written Db::run(std::string_view sql, const Params& params, const RowVisitor& visit) const {
    if ((writes_on_ || connection_->watches_writes() || connection_->offers_transaction()) && !visit &&
        changes_rows(sql))
        return run_write(sql, params);
    try {
        settle_offer(sql, static_cast<bool>(visit));
        // A read that locks rows waits, as a write does, for rows that a take-over holds: the mark is read first.
        if (writes_on_ && !connection_->data_mark_read() && locks_rows(sql)) {
            if (read_after_data_mark(sql, params, visit)) return {};
            check_data_mark();
            if (connection_->in_transaction()) connection_->note_data_mark_read();
        }
        return connection_->run(sql, params, visit);
    } catch (const DbError& cause) {
        throw_described(cause, sql);
    }
}

Written Db::run_write(std::string_view sql, const Params& params) const {
    std::optional<WriteLeft> left;
    try {
        if (connection_->in_transaction() && !connection_->offers_transaction()) {
            if (writes_on_ && !connection_->data_mark_read()) {
                check_data_mark();
                connection_->note_data_mark_read();
            }
            connection_->note_write(sql);
            return connection_->run(sql, params, {});
        }
        // A write outside a transaction is one of its own, or takes the one offered.
        if (!connection_->offers_transaction()) pool_->transaction_begins();
        connection_->begin();
        try {
            if (writes_on_ && !connection_->data_mark_read()) {
                check_data_mark();
                // The row's checks before the write lock rows too: the mark is read once per transaction.
                connection_->note_data_mark_read();
            }
            connection_->note_write(sql);
            const Written written = connection_->run(sql, params, {});
            left = WriteLeft::unknown;
            connection_->commit();
            return written;
        } catch (...) {
            if (!left) left = WriteLeft::undone;
            connection_->roll_back();
            throw;
        }
    } catch (const DbError& cause) {
        // The server ends a write that meets the swap of the data, which waits for it, as a deadlock.
        if (cause.ended_transaction() && !cause.is_connection_lost() && data_mark_changed())
            fail_as(RefusalKind::data_replaced, data_replaced);
        throw_described(cause, sql, left);
    }
}

void Db::check_data_mark() const {
    DataMarks marks;
    const auto read_marks = [&](std::string_view lock) {
        marks = {};
        // As texts, so that a transaction's start goes with the read.
        connection_->read_texts(data_marks_read(lock), [&](const TextRow& row) {
            if (row.size() == 2 && row[0] && row[1]) marks.take(std::stoi(*row[0]), *row[1]);
        });
    };
    try {
        // Only a take-over, which changes the mark first and holds it for its whole load, or a restore about to swap
        // keeps the mark locked for longer than a moment. A restore or a take-over marks, under this lock, that it
        // replaces the data from now on; the mark held, a write is refused at once where that row says so, and
        // otherwise after a moment's wait, not the server's whole lock wait.
        try {
            read_marks("LOCK IN SHARE MODE NOWAIT");
        } catch (const DbError& held) {
            if (!held.is_lock_wait_timeout()) throw;
            // Read without a lock, which would wait for the holder too.
            connection_->note_snapshot_read();
            read_marks("");
            if (marks.replacing) fail_as(RefusalKind::data_replaced, *marks.refusal_of_write(*writes_on_));
            read_marks("LOCK IN SHARE MODE WAIT 2");
        }
    } catch (const DbError& error) {
        if (error.is_lock_wait_timeout()) {
            // Told as the replacement that holds the mark, which said so before it began.
            std::optional<Replacement> replacing;
            (void)failure_of([&] { replacing = replacement_now(pool_->acquire()); });
            fail_as(RefusalKind::data_replaced, replacing ? being_replaced(*replacing) : data_replaced);
        }
        if (!error.is_missing_table_or_column()) throw;
    }
    if (const auto refused = marks.refusal_of_write(*writes_on_)) fail_as(RefusalKind::data_replaced, *refused);
}

bool Db::data_mark_changed() const {
    bool changed = false;
    (void)failure_of([&] { changed = stored_data_generation(pool_->acquire()) != *writes_on_; });
    return changed;
}

void Db::each_row_together(const std::vector<Read>& reads) const {
    // An offered transaction settles read by read, and the data mark of a guarded one is read before its first
    // locked read: those go one after another.
    bool together = reads.size() > 1 && connection_->sends_several() && !connection_->offers_transaction() &&
                    (!writes_on_ || connection_->data_mark_read());
    std::vector<std::string> texts;
    for (const Read& read : reads) {
        if (!together) break;
        auto text = with_integer_literals(read.sql, read.params);
        if (text)
            texts.push_back(std::move(*text));
        else
            together = false;
    }
    if (!together) {
        for (const Read& read : reads) run(read.sql, read.params, read.visit);
        return;
    }
    std::size_t ran = 0;
    try {
        const TextResults results = connection_->run_together(texts);
        ran = results.ran();
        for (std::size_t at = 0; at < ran; ++at) results.visit(at, reads[at].visit);
        if (results.failure()) throw *results.failure();
    } catch (const DbError& cause) {
        throw_described(cause, reads[std::min(ran, reads.size() - 1)].sql);
    }
}

void Db::each_row_as_read(std::string_view sql, const Params& params, const RowVisitor& visit) const {
    try {
        settle_offer(sql, true);
        connection_->stream(sql, params, visit);
    } catch (const DbError& cause) {
        throw_described(cause);
    }
}

bool Db::try_run(std::string_view sql, const Params& params) const {
    try {
        // A value refused here is passed over, and not worth reading the schema for.
        Db passing = *this;
        passing.passes_over_ = true;
        passing.run(sql, params, {});
        return true;
    } catch (const DbError& error) {
        // A step passed over while another station holds its rows would leave the command half done.
        if (error.is_connection_lost() || error.is_held_elsewhere() ||
            (error.ended_transaction() && connection_->in_transaction()))
            throw;
        return false;
    }
}

void Db::execute_before_commit(const std::vector<std::string>& statements) const {
    if (!connection_->in_transaction() || connection_->offers_transaction() || !connection_->sends_several()) {
        for (const std::string& sql : statements) execute(sql);
        return;
    }
    try {
        if (writes_on_ && !connection_->data_mark_read()) {
            check_data_mark();
            connection_->note_data_mark_read();
        }
        for (const std::string& sql : statements) {
            // What watches the writes checks before the write is held.
            connection_->note_write(sql);
            connection_->hold_until_commit(sql);
        }
    } catch (const DbError& cause) {
        throw_described(cause, statements.empty() ? std::string_view() : statements.front());
    }
}

std::int64_t Db::insert(std::string_view table, const Assignments& assignments) const {
    Params params;
    const std::string sql = fmt::format("INSERT INTO `{}` SET {}", table, set_clause(assignments, params));
    return run(sql, params, {}).insert_id;
}

void Db::update_where(std::string_view table, const Assignments& assignments, std::string_view condition,
                      const Params& params) const {
    Params values;
    const std::string sql =
        fmt::format("UPDATE `{}` SET {} WHERE {}", table, set_clause(assignments, values), condition);
    execute_found(sql, values, params);
}

void Db::watch_writes(std::function<bool(std::string_view)> concerns, std::function<void(const Db&)> before_first_write,
                      std::function<void(const Db&)> before_commit,
                      std::function<std::optional<std::pair<std::string, RowVisitor>>()> read_with_commit) const {
    // The steps hold a copy of this handle, and so the connection, until the watch stops.
    std::function<std::optional<ReadWithCommit>()> with_commit;
    if (read_with_commit)
        with_commit = [read = std::move(read_with_commit)]() -> std::optional<ReadWithCommit> {
            auto given = read();
            if (!given) return std::nullopt;
            return ReadWithCommit{std::move(given->first), std::move(given->second)};
        };
    connection_->watch_writes(WriteWatch{
        .concerns = std::move(concerns),
        .before_first_write = [db = *this, step = std::move(before_first_write)] { step(db); },
        .before_commit = [db = *this, step = std::move(before_commit)] { step(db); },
        .read_with_commit = std::move(with_commit),
    });
}

void Db::stop_watching_writes() const {
    connection_->watch_writes(std::nullopt);
}

void Db::run_once(std::string_view name, const std::function<void()>& step) const {
    pool_->upkeep().run_once(name, [&] {
        // DDL would commit an offered transaction: the command goes on without it.
        connection_->withdraw_offer();
        if (connection_->in_transaction()) {
            throw std::logic_error(fmt::format("the upkeep step '{}' would commit an open transaction", name));
        }
        step();
    });
}

void Db::ensure_once(std::string_view name, std::initializer_list<std::string_view> statements) const {
    run_once(name, [&] {
        for (const std::string_view sql : statements) try_execute(sql);
    });
}

void Db::forget_upkeep() const {
    pool_->upkeep().forget();
}

void Db::close_after_use() const {
    connection_->close_after_use();
}

}  // namespace talvoran
