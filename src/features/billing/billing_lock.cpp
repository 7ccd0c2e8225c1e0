/*
 * Holds a MySQL named lock for the object's lifetime; the database name in it keeps other
 * databases on the server apart.
 */
#include "features/billing/billing_lock.h"

#include "core/failure.h"
#include "db/named_lock.h"

namespace talvoran::billing {

BillingLock::BillingLock(Db db) : db_(std::move(db)) {
    // GET_LOCK gives 0 on timeout and NULL on error; both count as not taken.
    const bool is_taken = db_.one<bool>("SELECT COALESCE(GET_LOCK(CONCAT(DATABASE(), '.davky'), ?), 0)",
                                        static_cast<std::int64_t>(record_lock_wait.count()));
    if (!is_taken) db_.fail_held({});
}

BillingLock::~BillingLock() {
    // Closing the connection releases the lock too.
    if (failure_of([&] { db_.execute("DO RELEASE_LOCK(CONCAT(DATABASE(), '.davky'))"); })) db_.close_after_use();
}

}  // namespace talvoran::billing
