#include "db/named_lock.h"

#include <fmt/format.h>

#include "db/connection.h"

namespace talvoran {

// The names are hashed because the server limits their length. The hash stays in a variable of the connection, so that
// the release needs no value and goes out without waiting for its answer: the command's reply waits for no round trip
// of it, and the server has let the lock go by the time another station's save gets there.
NamedLock::NamedLock(Db db, std::string name, std::chrono::seconds wait)
    : db_(std::move(db)), name_(std::move(name)), slot_(db_.connection_->take_lock_slot()) {
    take({}, {}, wait);
}

NamedLock::NamedLock(Db db, std::string name, std::string_view also, const RowVisitor& visit, std::chrono::seconds wait)
    : db_(std::move(db)), name_(std::move(name)), slot_(db_.connection_->take_lock_slot()) {
    take(also, visit, wait);
}

void NamedLock::take(std::string_view also, const RowVisitor& visit, std::chrono::seconds wait) {
    // A wait for the lock in a transaction offered to the command would leave what was read before it as old as it
    // was: the command goes on without the offer.
    if (db_.connection_->offer_read_snapshot()) db_.connection_->withdraw_offer();
    Db taking = db_;
    taking.reads_no_table_ = also.empty();
    bool is_taken = false;
    const auto attempt = [&](std::chrono::seconds within) {
        taking.each_row(
            fmt::format("SELECT COALESCE(GET_LOCK(@named_lock_{} := MD5(CONCAT(DATABASE(), '/', ?)), ?), 0){}{}", slot_,
                        also.empty() ? "" : ", ", also),
            {name_, within.count()}, [&](const Row& row) {
                is_taken = row.get<bool>(0);
                if (visit) visit(row);
            });
    };
    try {
        // The offered transaction holds what it locked: it never waits for a lock that another station holds, which
        // may wait for those rows. Held, the offer ends first.
        if (db_.connection_->offers_transaction() && wait.count() > 0) {
            attempt(std::chrono::seconds(0));
            if (!is_taken) db_.connection_->withdraw_offer();
        }
        if (!is_taken) attempt(wait);
    } catch (...) {
        // Taken, but what was read beside it failed: the lock goes again.
        if (is_taken) db_.connection_->send_unanswered(fmt::format("DO RELEASE_LOCK(@named_lock_{})", slot_));
        db_.connection_->free_lock_slot(slot_);
        throw;
    }
    if (!is_taken) {
        db_.connection_->free_lock_slot(slot_);
        // The lock's name is the program's own, nothing the server said.
        db_.fail_held({});
    }
}

NamedLock::~NamedLock() {
    // Closing the connection, where the release fails, releases its locks too.
    db_.connection_->send_unanswered(fmt::format("DO RELEASE_LOCK(@named_lock_{})", slot_));
    db_.connection_->free_lock_slot(slot_);
}

}  // namespace talvoran
