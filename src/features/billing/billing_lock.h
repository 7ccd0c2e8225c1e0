#pragma once

#include "db/db.h"

namespace talvoran::billing {

/// Whoever builds, corrects, releases or deletes batches holds it, on every workstation, so that care is billed once.
/// Take it before the transaction that it guards; it is released on every way out.
class BillingLock {
public:
    explicit BillingLock(Db db);
    BillingLock(const BillingLock&) = delete;
    BillingLock& operator=(const BillingLock&) = delete;
    ~BillingLock();

private:
    Db db_;
};

}  // namespace talvoran::billing
