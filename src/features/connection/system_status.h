#pragma once

#include <cstdint>
#include <string>

#include "commands/app_state.h"
#include "records/record.h"

namespace talvoran::connection {

inline constexpr std::string_view default_program_title = "Ortopedická ambulance";

/// The first thing the interface asks, before anybody logs in: whether there is a database, and whether it is still
/// fresh enough for the first-run wizard.
/// What the database holds, counted by one query.
struct SystemTotals {
    std::int64_t total_visits = 0;
    std::int64_t total_procedures = 0;
    std::int64_t total_zulp = 0;
    std::int64_t total_prescriptions = 0;
    std::int64_t total_vaccinations = 0;
    std::int64_t total_sick_leaves = 0;
    std::int64_t active_sick_leaves = 0;

    void describe(Fields& f) {
        f.field("totalVisits", total_visits);
        f.field("totalProcedures", total_procedures);
        f.field("totalZulp", total_zulp);
        f.field("totalPrescriptions", total_prescriptions);
        f.field("totalVaccinations", total_vaccinations);
        f.field("totalSickLeaves", total_sick_leaves);
        f.field("activeSickLeaves", active_sick_leaves);
    }
};

struct SystemStatus : SystemTotals {
    bool db_connected = false;
    std::string db_url_masked;
    std::string db_message;
    /// Why there is no database, as the connect found it.
    ConnectTrouble db_trouble;
    bool sukl_ready = true;
    bool cssz_ready = true;
    bool kdavka_ready = true;
    std::string program_title{default_program_title};
    bool needs_first_run_setup = false;

    void describe(Fields& f) {
        f.field("dbConnected", db_connected);
        f.field("dbUrlMasked", db_url_masked);
        f.field("dbMessage", db_message);
        f.field("dbTrouble", db_trouble);
        f.field("suklReady", sukl_ready);
        f.field("csszReady", cssz_ready);
        f.field("kdavkaReady", kdavka_ready);
        f.field("programTitle", program_title);
        SystemTotals::describe(f);
        f.field("needsFirstRunSetup", needs_first_run_setup);
    }
};

/// Never fails: what cannot be read keeps its fallback. Without `totals` the database's totals stay 0.
SystemStatus build_system_status(AppState& state, bool totals = true);

}  // namespace talvoran::connection
