#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/error.h"
#include "db/server_login.h"
#include "db/statement.h"

namespace talvoran {

/// Fails, in Czech, when the server's name gives no address within the limit: a name server that cannot be reached
/// would otherwise hold the connect far longer than its time-out.
void ensure_host_resolves(const std::string& host, std::chrono::seconds limit);

/// Steps that a command runs around each of its transactions that writes what `concerns` names (a statement's text).
/// A read that goes to the server in one packet with the COMMIT after it.
struct ReadWithCommit {
    std::string sql;
    RowVisitor visit;
};

struct WriteWatch {
    std::function<bool(std::string_view)> concerns;
    /// Inside the transaction, before its first such write; a failure of it fails the write.
    std::function<void()> before_first_write;
    /// Before that transaction commits.
    std::function<void()> before_commit;
    /// Where given and it gives a read, the read goes with the COMMIT instead of `before_commit`.
    std::function<std::optional<ReadWithCommit>()> read_with_commit = {};
};

/// The answers of statements sent together (`Connection::run_together`), each kept whole.
class TextResults {
public:
    /// How many answered; the one after them failed with `failure`, and the rest did not run.
    std::size_t ran() const { return results_.size(); }
    const std::optional<DbError>& failure() const { return failure_; }
    /// The rows of statement `index`, as a bound read gives them.
    void visit(std::size_t index, const RowVisitor& visit) const;

private:
    friend class Connection;
    std::vector<std::shared_ptr<st_mysql_res>> results_;
    std::optional<DbError> failure_;
};

/// A row of a statement read as texts: each column's value, nothing for a null.
using TextRow = std::vector<std::optional<std::string>>;

/// One connection to the server with its prepared statements. Features use it through `Db`.
class Connection {
public:
    /// `several_a_query`: the program's own statements without values may go to the server together, in one packet
    /// (a transaction's start with its first read); a connection that sends statements made from outside text, as a
    /// restore's loader does, sends one at a time.
    Connection(const ServerLogin& login, std::chrono::seconds time_limit, bool several_a_query = true);

    Written run(std::string_view sql, const Params& params = {}, const RowVisitor& visit = {});
    /// Visits each row as it arrives; the visitor must not use this connection (statement.h).
    void stream(std::string_view sql, const Params& params, const RowVisitor& visit);
    /// Runs `sql`, a read without values, and visits its rows as texts. Where the open transaction has not begun on
    /// the server yet, its start goes with the read, in the same round trip.
    void read_texts(std::string_view sql, const std::function<void(const TextRow&)>& visit);

    /// Sends the program's own statements without values in one packet, with the open transaction's start where it
    /// waits, and keeps each answer. The first that fails ends the rest; its failure is given, not thrown. Only where
    /// `sends_several`.
    TextResults run_together(const std::vector<std::string>& statements);
    bool sends_several() const { return several_a_query_; }

    /// Begins a transaction that the command's first transaction, or its first write outside one, takes as its own,
    /// so that what is read and locked now (a saved row) stays locked until that transaction ends.
    void offer_transaction();
    bool offers_transaction() const { return offered_; }
    /// Ends an offered transaction that nothing took, with what it locked.
    void withdraw_offer() noexcept;
    /// Whether a read that sees a snapshot may have run in the offered transaction, which a lock taken after it would
    /// not make any newer.
    bool offer_read_snapshot() const { return offered_ && snapshot_read_; }
    void note_snapshot_read() { snapshot_read_ = true; }
    /// Which outermost transaction is open: a number of its own, 0 for none.
    std::uint64_t transaction_number() const { return depth_ > 0 ? transaction_number_ : 0; }

    /// A transaction inside another is a savepoint. The outermost begins on the server with its first statement, as
    /// InnoDB's snapshot does with its first read: a round trip less for every transaction.
    void begin();
    void commit();
    void roll_back() noexcept;
    bool in_transaction() const { return depth_ > 0; }
    /// Whether the open transaction has read the data mark (db.h, `Db::writing_on`).
    bool data_mark_read() const { return data_mark_read_; }
    void note_data_mark_read() { data_mark_read_ = true; }
    /// What a command checks of its writes (db.h, `Db::watch_writes`); empty, it stops.
    void watch_writes(std::optional<WriteWatch> watch) {
        write_watch_ = std::move(watch);
        watched_ = false;
    }
    bool watches_writes() const { return write_watch_.has_value(); }
    /// Before a write in the open transaction: the watch's first step, where the write is the first that concerns it.
    void note_write(std::string_view sql);

    /// Whether the server still holds the connection, as far as this computer has heard.
    bool answers();

    /// Sends a statement without values whose answer nothing waits for, such as a lock's release: the answer is read
    /// before the next statement, or when the connection is next handed out. A failure closes the connection after
    /// use, which ends what the statement would have.
    void send_unanswered(std::string_view sql);
    /// A write of the program's own without values, in the open transaction, held to go with its COMMIT in one
    /// packet; it goes before any other statement that comes first, and is dropped with a rollback.
    void hold_until_commit(std::string sql) { held_writes_.push_back(std::move(sql)); }
    /// Whether the last commit reached its COMMIT: a failure before it left the transaction undone.
    bool commit_reached() const { return commit_reached_; }
    /// A slot of its own for each named lock that the connection holds, in which the server keeps the lock's name.
    int take_lock_slot();
    void free_lock_slot(int slot) { lock_slots_ &= ~(1u << slot); }
    /// Named locks that a command took in its first statement before it asked for them (named_lock.h, `LocksAhead`),
    /// or that it was refused there (`refused`, no slot).
    void hold_ahead(std::string name, int slot, bool refused = false) {
        locks_ahead_.push_back({std::move(name), slot, false, refused});
    }
    /// A lock of `name` held ahead and not taken over yet, now taken over, or refused ahead; none where there is none.
    struct TakenAhead {
        int slot = 0;
        bool refused = false;
    };
    std::optional<TakenAhead> take_over_ahead(std::string_view name);
    /// Whether a lock taken over was held ahead: it is held on until they are all let go.
    bool give_back_ahead(int slot);
    /// The slots of all the locks held ahead, which are held no more.
    std::vector<int> let_go_ahead();
    bool is_reusable() const { return is_reusable_ && depth_ == 0; }
    void close_after_use() { is_reusable_ = false; }
    std::chrono::steady_clock::time_point opened_at() const { return opened_at_; }

private:
    /// Runs a statement; a failure that lost the connection or ended the transaction is remembered before it is
    /// thrown.
    Written guarded(const std::function<Written()>& statement, bool begins_itself = false);
    /// The start of the open transaction, where it waits for the transaction's first statement.
    void begin_on_server();
    Written run_text(std::string_view sql);
    Written run_prepared(std::string_view sql, const Params& params, const RowVisitor& visit, bool streamed = false);
    void check(bool succeeded) const;
    /// Reads the answer of a statement sent unanswered.
    void settle() noexcept;

    std::unique_ptr<st_mysql, void (*)(st_mysql*)> handle_;
    std::map<std::string, Statement, std::less<>> statements_;
    std::chrono::steady_clock::time_point opened_at_ = std::chrono::steady_clock::now();
    int depth_ = 0;
    /// The outermost transaction is open here, and START TRANSACTION not sent yet.
    bool begin_pending_ = false;
    bool several_a_query_ = true;
    bool data_mark_read_ = false;
    bool offered_ = false;
    bool snapshot_read_ = false;
    std::uint64_t transaction_number_ = 0;
    std::optional<WriteWatch> write_watch_;
    /// The open transaction has made a write that the watch concerns.
    bool watched_ = false;
    /// Why the server ended the open transaction. Later statements would commit one by one, so they fail with it too.
    std::optional<DbError> transaction_lost_;
    bool is_reusable_ = true;
    bool answer_pending_ = false;
    std::vector<std::string> held_writes_;
    bool commit_reached_ = false;
    unsigned lock_slots_ = 0;
    struct LockAhead {
        std::string name;
        int slot = 0;
        bool taken_over = false;
        bool refused = false;
    };
    std::vector<LockAhead> locks_ahead_;
};

}  // namespace talvoran
