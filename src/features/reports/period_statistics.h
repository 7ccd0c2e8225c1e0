/*
 * Declares the figures of the period report, the command function that fills them and its
 * registration. The counts are matched to the columns of `statistics_query` through `describe`,
 * while the two dates come from the function itself.
 */
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_table.h"
#include "records/record.h"

namespace talvoran::reports {

struct ClinicPeriodStats {
    std::string date_from;
    std::string date_to;
    // A patient counts by the latest visit alone: with visits on 10 March and 5 May, May's report
    // has them and March's does not. Without a dated visit, the day stored with the patient is
    // used.
    std::int64_t patients_by_last_visit = 0;
    // A patient without a stored state counts as active.
    std::int64_t active_patients_by_last_visit = 0;
    std::int64_t total_visits = 0;
    std::int64_t total_procedures = 0;
    std::int64_t total_zulp = 0;
    std::int64_t total_prescriptions = 0;
    std::int64_t total_vaccinations = 0;
    std::int64_t total_sick_leaves = 0;
    // A part of `total_sick_leaves` that also depends on today: a leave whose end date has passed
    // drops out.
    std::int64_t active_sick_leaves = 0;

    void describe(Fields& f) {
        f.field("dateFrom", date_from).no_column();
        f.field("dateTo", date_to).no_column();
        f.field("patientsByLastVisit", patients_by_last_visit);
        f.field("activePatientsByLastVisit", active_patients_by_last_visit);
        f.field("totalVisits", total_visits);
        f.field("totalProcedures", total_procedures);
        f.field("totalZulp", total_zulp);
        f.field("totalPrescriptions", total_prescriptions);
        f.field("totalVaccinations", total_vaccinations);
        f.field("totalSickLeaves", total_sick_leaves);
        f.field("activeSickLeaves", active_sick_leaves);
    }
};

/// Without a database the figures are zeros, so the screen still shows its period.
ClinicPeriodStats get_clinic_period_stats(Call& call, const std::string& date_from, const std::string& date_to);

void add_period_statistics_commands(CommandTable& table);

// The statements, also run bare by the measurements.
extern const std::string_view statistics_query;

}  // namespace talvoran::reports
