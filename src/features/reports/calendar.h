#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::reports {

/// When an entry is and what it says: the stored entry and the save's input share it.
struct CalendarEventFields {
    std::string date_start;
    std::string time_start;
    std::string date_end;
    std::string time_end;
    std::string summary;
    std::string description;
    bool completed = false;

    /// Calls `add(key, member, required)` for every field, in the order of the array form; `required` tells what a
    /// save cannot do without.
    template <class Add>
    void each(Add&& add) {
        add("dateStart", date_start, true);
        add("timeStart", time_start, false);
        add("dateEnd", date_end, false);
        add("timeEnd", time_end, false);
        add("summary", summary, true);
        add("description", description, false);
        add("completed", completed, false);
    }
};

struct SaveCalendarEventInput : CalendarEventFields {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> patient_id;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> workplace_id;

    void describe(Fields& f) {
        f.record("SaveCalendarEventInput");
        f.defaulted("id", id);
        f.defaulted("patientId", patient_id);
        f.defaulted("userId", user_id);
        f.defaulted("workplaceId", workplace_id);
        CalendarEventFields::each([&](std::string_view key, auto& member, bool required) {
            if (required) {
                f.required(key, member);
            } else {
                f.defaulted(key, member);
            }
        });
    }
};

struct CalendarEvent : CalendarEventFields {
    std::int64_t id = 0;
    std::string legacy_id;
    std::optional<std::int64_t> patient_id;
    std::string patient_name;
    std::string patient_birth_number;
    std::string patient_phone;
    std::string patient_insurance_code;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> workplace_id;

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
        CalendarEventFields::each([&](std::string_view key, auto& member, bool) { f.field(key, member); });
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
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
CalendarEvent save_calendar_event(Call& call, const SaveCalendarEventInput& input,
                                  const std::optional<SaveCalendarEventInput>& read);
bool delete_calendar_event(Call& call, std::int64_t event_id);

void add_calendar_commands(CommandTable& table);

/// The listing, also run bare by the measurements.
extern const std::string calendar_list_query;

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& calendar_event_compared_fields();

}  // namespace talvoran::reports
