#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "records/record.h"

namespace talvoran::reports {

struct SaveCalendarEventInput {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> patient_id;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> workplace_id;
    std::string date_start;
    std::string time_start;
    std::string date_end;
    std::string time_end;
    std::string summary;
    std::string description;
    bool completed = false;

    void describe(Fields& f) {
        f.record("SaveCalendarEventInput");
        f.optional("id", id);
        f.optional("patientId", patient_id);
        f.optional("userId", user_id);
        f.optional("workplaceId", workplace_id);
        f.required("dateStart", date_start);
        f.defaulted("timeStart", time_start);
        f.defaulted("dateEnd", date_end);
        f.defaulted("timeEnd", time_end);
        f.required("summary", summary);
        f.defaulted("description", description);
        f.defaulted("completed", completed);
    }
};

struct CalendarEvent {
    std::int64_t id = 0;
    std::string legacy_id;
    std::optional<std::int64_t> patient_id;
    std::string patient_name;
    std::string patient_birth_number;
    std::string patient_phone;
    std::string patient_insurance_code;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> workplace_id;
    std::string date_start;
    std::string time_start;
    std::string date_end;
    std::string time_end;
    std::string summary;
    std::string description;
    bool completed = false;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("legacyId", legacy_id);
        f.field("patientId", patient_id);
        f.field("patientName", patient_name);
        f.field("patientBirthNumber", patient_birth_number);
        f.field("patientPhone", patient_phone);
        f.field("patientInsuranceCode", patient_insurance_code);
        f.field("userId", user_id);
        f.field("workplaceId", workplace_id);
        f.field("dateStart", date_start);
        f.field("timeStart", time_start);
        f.field("dateEnd", date_end);
        f.field("timeEnd", time_end);
        f.field("summary", summary);
        f.field("description", description);
        f.field("completed", completed);
    }
};

/// Entries whose start day lies in the range; a bound that does not read as a day is left out.
std::vector<CalendarEvent> list_calendar_events(const Db& db, const std::optional<std::string>& from,
                                                const std::optional<std::string>& to,
                                                std::optional<std::int64_t> patient_id);

std::vector<CalendarEvent> get_calendar_events(Call& call, const std::optional<std::string>& from_date,
                                               const std::optional<std::string>& to_date,
                                               std::optional<std::int64_t> patient_id);
/// Answers the entry as the database now holds it.
CalendarEvent save_calendar_event(Call& call, const SaveCalendarEventInput& input);
bool delete_calendar_event(Call& call, std::int64_t event_id);

void add_calendar_commands(CommandTable& table);

/// The listing, also run bare by the measurements.
extern const std::string calendar_list_query;

}  // namespace talvoran::reports
