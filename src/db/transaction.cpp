/*
 * Ties a database transaction to an object's lifetime: the constructor begins it, and the
 * destructor rolls back whatever commit() did not finish.
 */
#include "db/transaction.h"

#include "db/connection.h"
#include "db/pool.h"

namespace talvoran {

Transaction::Transaction(Db db) : db_(std::move(db)) {
    try {
        // The pool is told of an outermost transaction only, not of a savepoint.
        if (!db_.connection_->in_transaction()) db_.pool_->transaction_begins();
        db_.connection_->begin();
    } catch (const DbError& cause) {
        db_.throw_described(cause);
    }
}

Transaction::~Transaction() {
    if (is_open_) db_.connection_->roll_back();
}

void Transaction::commit() {
    try {
        db_.connection_->commit();
        is_open_ = false;
    } catch (const DbError& cause) {
        db_.throw_described(cause, "COMMIT",
                            db_.connection_->commit_reached() ? WriteLeft::unknown : WriteLeft::undone);
    }
}

}  // namespace talvoran
