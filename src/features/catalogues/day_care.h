#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// Contracted prices of day-care procedures, per insurer and procedure.
namespace talvoran::catalogues {

struct DayCareProcedure {
    std::int64_t id = 0;
    std::string insurance_code;
    std::string insurance_name;
    std::string procedure_code;
    std::string procedure_name;
    std::string specialty_code;
    std::string price_kc;
    std::string note;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("insuranceCode", insurance_code);
        f.field("insuranceName", insurance_name);
        f.field("procedureCode", procedure_code);
        f.field("procedureName", procedure_name);
        f.field("specialtyCode", specialty_code);
        f.field("priceKc", price_kc);
        f.field("note", note);
    }
};

struct SaveDayCareProcedureInput {
    std::optional<std::int64_t> id;
    std::string insurance_code;
    std::string procedure_code;
    std::string specialty_code;
    std::string price_kc;
    std::string note;

    void describe(Fields& f) {
        f.record("SaveDayCareProcedureInput");
        f.optional("id", id);
        f.required("insuranceCode", insurance_code);
        f.required("procedureCode", procedure_code);
        f.defaulted("specialtyCode", specialty_code);
        f.required("priceKc", price_kc);
        f.defaulted("note", note);
    }
};

/// The table and the unit price column of recorded procedures, for a database of an older version (the migrations
/// make them), then `ensure_day_care_prices`.
void ensure_day_care_table(const Db& db);
/// The contracted prices that a practice starts with, put back where the list is empty; once per connected database.
void ensure_day_care_prices(const Db& db);
/// The price as typed, "1 500,50" included; empty and negative give 0, anything else unreadable is refused.
double parse_day_care_price(std::string_view text);

std::vector<DayCareProcedure> get_day_care_procedures(Call& call);
/// `read` is the price as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
DayCareProcedure save_day_care_procedure(Call& call, const SaveDayCareProcedureInput& input,
                                         const std::optional<SaveDayCareProcedureInput>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_day_care_procedure(Call& call, std::int64_t id, const std::optional<SaveDayCareProcedureInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& day_care_compared_fields();

}  // namespace talvoran::catalogues
