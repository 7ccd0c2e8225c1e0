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
    if (db_) return *db_;
    db_ = on_failure("Spojení s databází MariaDB selhalo: ", [&] { return pool_->acquire(); });
    if (held_not_done_) db_ = db_->telling_held(held_not_done_);
    if (field_names_) db_ = db_->naming_fields(field_names_);
    if (checks_session_) {
        if (const auto began_on = state_.session_data.get()) {
            const DataMarks marks = stored_data_marks(*db_);
            // A restore or a take-over that died leaves the stations able to write again.
            if (marks.replacing) (void)failure_of([&] { clear_replacing_of_dead(*db_); });
            // A restore that died between the change of the mark and the swap replaced nothing.
            if (marks.generation != began_on &&
                (failure_of([&] { put_back_mark_of_dead_swap(*db_); }) || stored_data_generation(*db_) != began_on))
                fail_as(RefusalKind::data_replaced, data_replaced);
            // Checked again by every write, in its own transaction: the data may be replaced while the command runs.
            db_ = db_->writing_on(*began_on);
        }
    }
    return *db_;
}

void Call::release_db() {
    db_.reset();
    pool_.reset();
}

}  // namespace talvoran
