#include "commands/call.h"

#include "commands/app_state.h"
#include "db/data_generation.h"
#include "db/pool.h"

namespace talvoran {

bool Call::has_database() {
    if (!pool_) pool_ = state_.database.get().pool;
    return pool_ != nullptr;
}

Db Call::db(std::string_view not_connected) {
    if (!has_database()) fail("{}", not_connected);
    return db_reading_marks([](const Db& db) { return stored_data_marks(db); });
}

Db Call::db_reading_marks(const std::function<DataMarks(const Db&)>& read_marks_with) {
    if (!has_database()) fail("{}", database_not_connected);
    if (db_) return *db_;
    db_ = on_failure("Spojení s databází MariaDB selhalo: ", [&] { return pool_->acquire(); });
    if (held_not_done_) db_ = db_->telling_held(held_not_done_);
    if (field_names_) db_ = db_->naming_fields(field_names_);
    const auto began_on = checks_session_ ? state_.session_data.get() : std::nullopt;
    DataMarks marks;
    const auto read_marks = [&] { marks = read_marks_with(*db_); };
    // Outside a session, a command whose marks cannot be read meets the cause in its own statements.
    const bool read = began_on ? (read_marks(), true) : !failure_of(read_marks);
    // A restore's swap that the server's death cut short took the practice's tables, its data mark's too, away.
    if (read && !marks.generation && state_.finish_cut_swap) {
        state_.finish_cut_swap(state_, *db_);
        marks = stored_data_marks(*db_);
    }
    if (began_on) {
        // While a restore's swap waits the session reads on; its writes are refused.
        if (session_data_now(*db_, *began_on, std::move(marks)) == SessionData::replaced)
            fail_as(RefusalKind::data_replaced, data_replaced);
        // Checked again by every write, in its own transaction: the data may be replaced while the command runs.
        db_ = db_->writing_on(*began_on);
    }
    return *db_;
}

void Call::release_db() {
    db_.reset();
    pool_.reset();
}

}  // namespace talvoran
