#include "db/named_lock.h"

#include <fmt/format.h>

#include "db/connection.h"

namespace talvoran {

// The names are hashed because the server limits their length. The hash stays in a variable of the connection, so that
// the release needs no value and goes out without waiting for its answer: the command's reply waits for no round trip
// of it, and the server has let the lock go by the time another station's save gets there.
NamedLock::NamedLock(Db db, std::string name, std::chrono::seconds wait)
    : db_(std::move(db)), name_(std::move(name)), slot_(db_.connection_->take_lock_slot()) {
    bool is_taken = false;
    try {
        is_taken = db_.one<bool>(
            fmt::format("SELECT COALESCE(GET_LOCK(@named_lock_{} := MD5(CONCAT(DATABASE(), '/', ?)), ?), 0)", slot_),
            name_, wait.count());
    } catch (...) {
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
