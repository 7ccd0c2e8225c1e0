#pragma once

#include <string>

#include "commands/app_state.h"
#include "db/db.h"

// A take-over's note in the practice's settings, which the server holds when the program dies: written before
// anything changes, joined by the note of a load done inside the load's transaction, and removed once the take-over
// has answered. The next start finishes from it and says what became of the practice.
namespace talvoran::legacy_import {

/// How the note names the take-over: its folder, when and where it began.
std::string take_over_begun(const std::string& folder);

/// Before anything changes: outside any transaction.
void note_take_over_begun(const Db& db, const std::string& begun);
/// Inside the load's transaction, as its last write.
void note_take_over_loaded(const Db& db, const std::string& begun);
/// Once the take-over has answered.
void clear_take_over_note(const Db& db);

/// After a connect: finishes a take-over whose program died and keeps, as a start notice, what the practice has now.
/// Gives what else there is to say: that a take-over still runs, or could not be finished; else "".
std::string finish_interrupted_take_over(AppState& state, const Db& db);

}  // namespace talvoran::legacy_import
