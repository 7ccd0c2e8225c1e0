#include "db/named_lock.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/text.h"
#include "db/connection.h"

namespace talvoran {

// The names are hashed because the server limits their length. The hash stays in a variable of the connection, so that
// the release needs no value and goes out without waiting for its answer: the command's reply waits for no round trip
// of it, and the server has let the lock go by the time another station's save gets there.
NamedLock::NamedLock(Db db, std::string name, std::chrono::seconds wait)
    : db_(std::move(db)), name_(std::move(name)), slot_(0) {
    if (const auto ahead = db_.connection_->take_over_ahead(name_)) {
        // Refused in the command's first statement: told now, as this lock's own wait would have told it.
        if (ahead->refused) db_.fail_held({});
        slot_ = ahead->slot;
        taken_over_ = true;
        return;
    }
    slot_ = db_.connection_->take_lock_slot();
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
    if (taken_over_ && db_.connection_->give_back_ahead(slot_)) return;
    // Closing the connection, where the release fails, releases its locks too.
    db_.connection_->send_unanswered(fmt::format("DO RELEASE_LOCK(@named_lock_{})", slot_));
    db_.connection_->free_lock_slot(slot_);
}

}  // namespace talvoran

namespace talvoran {

namespace {

std::string lets_go_of(const std::vector<int>& slots) {
    std::vector<std::string> each;
    for (const int slot : slots) each.push_back(fmt::format("RELEASE_LOCK(@named_lock_{})", slot));
    return "DO " + join(each, ", ");
}

}  // namespace

LocksAhead::LocksAhead(Db db, const std::vector<std::string>& names, std::size_t own, std::string_view also,
                       const RowVisitor& visit, std::chrono::seconds wait)
    : db_(std::move(db)) {
    // A wait in an offered transaction would hold its rows, or leave what it read old.
    db_.connection_->withdraw_offer();
    std::vector<int> slots;
    Params params;
    // Each WHEN asks for the next lock only where those before it were granted: the answer is how many were.
    std::string taking = "CASE";
    for (std::size_t at = 0; at < names.size(); ++at) {
        slots.push_back(db_.connection_->take_lock_slot());
        taking += fmt::format(
            " WHEN COALESCE(GET_LOCK(@named_lock_{} := MD5(CONCAT(DATABASE(), '/', ?)), ?), 0) = 0 "
            "THEN {}",
            slots.back(), at);
        params.insert(params.end(), {names[at], wait.count()});
    }
    taking += fmt::format(" ELSE {} END", names.size());
    std::size_t taken = 0;
    const auto let_go = [&] {
        const std::vector<int> held(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(taken));
        if (!held.empty()) db_.connection_->send_unanswered(lets_go_of(held));
        for (const int slot : slots) db_.connection_->free_lock_slot(slot);
    };
    Db taking_db = db_;
    taking_db.reads_no_table_ = also.empty();
    try {
        taking_db.each_row(fmt::format("SELECT {}{}{}", taking, also.empty() ? "" : ", ", also), params,
                           [&](const Row& row) {
                               taken = static_cast<std::size_t>(row.get<std::int64_t>(0));
                               if (visit) visit(row);
                           });
    } catch (...) {
        let_go();
        throw;
    }
    if (taken < std::min(own, names.size())) {
        let_go();
        db_.fail_held({});
    }
    // The one refused after the command's own is refused where the command asks for it; those after it were not asked.
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (at < taken) {
            db_.connection_->hold_ahead(names[at], slots[at]);
            continue;
        }
        db_.connection_->free_lock_slot(slots[at]);
        if (at == taken) db_.connection_->hold_ahead(names[at], 0, true);
    }
}

LocksAhead::~LocksAhead() {
    const std::vector<int> slots = db_.connection_->let_go_ahead();
    if (slots.empty()) return;
    db_.connection_->send_unanswered(lets_go_of(slots));
    for (const int slot : slots) db_.connection_->free_lock_slot(slot);
}

}  // namespace talvoran
