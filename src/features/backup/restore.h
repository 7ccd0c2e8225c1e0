#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/app_state.h"
#include "commands/call.h"
#include "core/failure.h"
#include "features/backup/dump_survey.h"
#include "records/record.h"

namespace talvoran::backup {

/// Where an earlier version's restore unpacked the dump, which holds every patient, in the temporary folder that every
/// account shared: the next start removes what a killed one left there. A restore now reads the dump from the
/// archive as it is unpacked.
inline constexpr std::string_view restore_work_folder = "TalvoranAIS_Obnova";

struct DbRestoreResult {
    std::string zip_path;
    std::string database_name;
    std::int64_t patients_count = 0;
    std::int64_t visits_count = 0;
    std::int64_t procedures_count = 0;
    std::int64_t prescriptions_count = 0;
    std::int64_t documents_count = 0;
    std::string summary_message;

    void describe(Fields& f) {
        f.field("zipPath", zip_path);
        f.field("databaseName", database_name);
        f.field("patientsCount", patients_count);
        f.field("visitsCount", visits_count);
        f.field("proceduresCount", procedures_count);
        f.field("prescriptionsCount", prescriptions_count);
        f.field("documentsCount", documents_count);
        f.field("summaryMessage", summary_message);
    }
};

/// Replaces the tables that the archive's dump holds. A restore that fails, or is killed, leaves the data as it was.
DbRestoreResult restore_backup_zip(Call& call, const std::string& zip_path);

/// What the restore would refuse of the dump's journal (a schema version that this program does not know), read as
/// the restore reads it and told in the restore's words, ending with the practice unchanged; nothing where the
/// restore would take it. The server's or the client's words stay apart as its detail.
std::optional<Detailed> journal_refusal(const AppState& state, const DumpSurvey& survey);

/// How long a start waits for a restore found past its swap, running elsewhere or dead with its last statement still
/// carried out by the server: it only drops the copy of the earlier data, which may take long.
inline constexpr std::chrono::seconds swapped_restore_wait{120};
/// How long a command that finds the practice without its tables waits for the restore or the station that holds the
/// whole database: a live swap ends within moments, and so does the finishing of one cut short.
inline constexpr std::chrono::seconds swap_end_wait{5};

/// After a connect: finishes what a restore that was killed left and keeps, as a start notice, what the practice has
/// now. Gives what else there is to say: that a restore still runs, or what could not be finished; else "".
std::string finish_interrupted_restore(AppState& state, const Db& db);

/// Where a swap that the server's death cut between its two renames left the practice without its tables: finishes
/// it as the next start would, at whichever station's command finds it first; a swap under way, which leaves the
/// practice so for a moment, is waited for. Fails with `SwapBeingFinished` while another station finishes it, or
/// where it could not be finished.
void finish_swap_cut_short(AppState& state, const Db& db);

}  // namespace talvoran::backup
