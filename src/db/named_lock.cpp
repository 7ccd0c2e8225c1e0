#include "db/named_lock.h"

namespace talvoran {

// The names are hashed because the server limits their length.
NamedLock::NamedLock(Db db, std::string name, std::chrono::seconds wait) : db_(std::move(db)), name_(std::move(name)) {
    const bool is_taken =
        db_.one<bool>("SELECT COALESCE(GET_LOCK(MD5(CONCAT(DATABASE(), '/', ?)), ?), 0)", name_, wait.count());
    if (!is_taken) db_.fail_held(fmt::format("the lock '{}' was not granted within {} s", name_, wait.count()));
}

NamedLock::~NamedLock() {
    // Closing the connection releases its locks too.
    if (failure_of([&] { db_.execute("DO RELEASE_LOCK(MD5(CONCAT(DATABASE(), '/', ?)))", name_); }))
        db_.close_after_use();
}

}  // namespace talvoran
