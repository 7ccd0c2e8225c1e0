#pragma once

#include "db/db.h"

namespace talvoran {

/// Rolls back unless committed. Inside another transaction it is a savepoint of that one.
///
/// Plain reads see the database as it was at the first of them. So take the `NamedLock`, or lock the row
/// `FOR UPDATE`, before reading what the lock protects.
class Transaction {
public:
    explicit Transaction(Db db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();

private:
    Db db_;
    bool is_open_ = true;
};

}  // namespace talvoran
