#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "db/compared_list.h"
#include "db/db.h"
#include "records/writer.h"

namespace talvoran {

class AppState;
struct DataMarks;
namespace platform {
class Window;
}

inline constexpr std::string_view database_not_connected = "MariaDB databáze není připojena.";

/// One run of a command, and all that its handler can reach.
class Call {
public:
    Call(AppState& state, platform::Window& window) : state_(state), window_(window) {}

    /// The command's one connection, taken at first use. Without a database it fails with `not_connected`.
    Db db(std::string_view not_connected = database_not_connected);
    /// The same, where `read_marks` reads the data marks that the session's check needs at first use: a command that
    /// takes a lock first reads them in the lock's own statement.
    Db db_reading_marks(const std::function<DataMarks(const Db&)>& read_marks);
    bool has_database();
    /// Whether the command has taken its connection.
    bool holds_db() const { return db_.has_value(); }
    /// Lets go of the connection before a long wait or a reconnect. It is free once no copy of it is left.
    void release_db();

    /// For a command that runs outside a session too, such as the login: it runs also after another station has
    /// replaced the data.
    void skip_session_check() { checks_session_ = false; }
    /// What the command did not do when another workstation holds its record: see `Db::telling_held`.
    void tell_held_as(std::function<std::string_view()> not_done) { held_not_done_ = std::move(not_done); }
    /// The fields of the rows that the command saves, by which a refused value is told: see `Db::naming_fields`.
    void name_fields_as(std::shared_ptr<const FieldNames> names) { field_names_ = std::move(names); }
    /// The lists that the command table declares for the command's saves, which the runner reads and merges.
    void declare_lists(std::vector<const ComparedLines*> lists) { declared_ = std::move(lists); }
    /// The declaration of the list `list`: a save that rewrites a list it does not declare is a fault of the program.
    const ComparedLines& declared(std::string_view list) const {
        for (const ComparedLines* each : declared_)
            if (each->list == list) return *each;
        fail("Seznam „{}“ není u příkazu ohlášen v tabulce příkazů.", list);
    }

    /// What the command's merge took from the row of its save, which the save's own locked read checks too; null
    /// where the caller sent nothing read.
    void keep_stored_as(StoredKept* kept) { kept_ = kept; }
    StoredKept* kept() const { return kept_; }

    AppState& state() const { return state_; }
    platform::Window& window() const { return window_; }

    /// Where a list reply's first elements may go before the rest is read: the page draws them at once. Without it,
    /// as for the driver and the tests, the reply comes whole.
    void send_ahead_to(std::function<void(std::string)> send) { send_ahead_ = std::move(send); }
    /// Sends the list's next elements before the rest is read, and says whether they went. The handler returns only
    /// the elements that did not go, so that the parts put together, in the order sent, are the reply.
    template <class Element>
    bool send_ahead(const std::vector<Element>& first) {
        if (!send_ahead_ || first.empty()) return false;
        if constexpr (Record<Element>) {
            send_ahead_(writes_rows_ ? to_json_rows(first, row_keys_) : to_json(first));
        } else {
            // What goes ahead of a reply in rows form is in rows form too.
            if (writes_rows_) return false;
            send_ahead_(to_json(first));
        }
        sent_ahead_ += first.size();
        return true;
    }
    bool can_send_ahead() const { return static_cast<bool>(send_ahead_); }
    /// How many elements of the reply have gone ahead.
    std::size_t sent_ahead() const { return sent_ahead_; }

    /// A list of records, the reply and what goes ahead of it, and a record's lists of records, are written in rows
    /// form (records/writer.h), which the page reads back into the same objects. `keys` names the fields of a list's
    /// records that the page reads: only they are written; empty, all.
    void write_rows(std::vector<std::string> keys = {}) {
        writes_rows_ = true;
        row_keys_ = std::move(keys);
    }
    bool writes_rows() const { return writes_rows_; }
    const std::vector<std::string>& row_keys() const { return row_keys_; }

private:
    AppState& state_;
    platform::Window& window_;
    std::shared_ptr<Pool> pool_;
    std::optional<Db> db_;
    std::function<void(std::string)> send_ahead_;
    std::size_t sent_ahead_ = 0;
    std::function<std::string_view()> held_not_done_;
    std::shared_ptr<const FieldNames> field_names_;
    std::vector<const ComparedLines*> declared_;
    StoredKept* kept_ = nullptr;
    bool checks_session_ = true;
    bool writes_rows_ = false;
    std::vector<std::string> row_keys_;
};

}  // namespace talvoran
