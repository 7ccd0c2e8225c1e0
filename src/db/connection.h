#pragma once

#include <chrono>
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
struct WriteWatch {
    std::function<bool(std::string_view)> concerns;
    /// Inside the transaction, before its first such write; a failure of it fails the write.
    std::function<void()> before_first_write;
    /// Before that transaction commits.
    std::function<void()> before_commit;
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
    /// A slot of its own for each named lock that the connection holds, in which the server keeps the lock's name.
    int take_lock_slot();
    void free_lock_slot(int slot) { lock_slots_ &= ~(1u << slot); }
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
    std::optional<WriteWatch> write_watch_;
    /// The open transaction has made a write that the watch concerns.
    bool watched_ = false;
    /// Why the server ended the open transaction. Later statements would commit one by one, so they fail with it too.
    std::optional<DbError> transaction_lost_;
    bool is_reusable_ = true;
    bool answer_pending_ = false;
    unsigned lock_slots_ = 0;
};

}  // namespace talvoran
