#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "features/codebooks/records.h"
#include "records/record.h"

// The procedures each workplace may perform, the codebook search that a visit's procedures are picked from, and
// the check of entered codes under the practice's policy.
namespace talvoran::catalogues {

inline constexpr std::string_view procedures_not_connected = "Databáze MariaDB není připojena.";

struct WorkplaceProcedure {
    std::int64_t id = 0;
    std::int64_t workplace_id = 0;
    std::string code;
    std::string official_name;
    std::int64_t points = 0;
    std::string specialty;
    std::string restriction;
    std::string note;
    bool in_cis_vykony = false;

    void describe(Fields& f) {
        f.field("id", id).no_column();
        f.field("workplaceId", workplace_id);
        f.field("code", code);
        f.field("officialName", official_name);
        f.field("points", points);
        f.field("specialty", specialty);
        f.field("restriction", restriction);
        f.field("note", note);
        f.field("inCisVykony", in_cis_vykony);
    }
};

struct SaveWorkplaceProcedureInput {
    std::int64_t workplace_id = 0;
    std::string code;
    std::string note;

    void describe(Fields& f) {
        f.record("SaveWorkplaceProcedureInput");
        f.required("workplaceId", workplace_id);
        f.required("code", code);
        f.defaulted("note", note);
    }
};

// The search answers in the external codebooks' own form.
using codebooks::CodebookSearchResult;
using codebooks::CodebookSearchRow;

struct WorkplaceProcedureCheck {
    std::string code;
    bool in_cis_vykony = false;
    bool allowed_on_workplace = false;
    std::string official_name;
    std::int64_t points = 0;
    std::string specialty;

    void describe(Fields& f) {
        f.field("code", code);
        f.field("inCisVykony", in_cis_vykony);
        f.field("allowedOnWorkplace", allowed_on_workplace);
        f.field("officialName", official_name);
        f.field("points", points);
        f.field("specialty", specialty);
    }
};

struct WorkplaceProceduresValidation {
    std::string policy_mode;
    bool workplace_has_rules = false;
    std::int64_t allowed_count = 0;
    std::vector<WorkplaceProcedureCheck> items;

    void describe(Fields& f) {
        f.field("policyMode", policy_mode);
        f.field("workplaceHasRules", workplace_has_rules);
        f.field("allowedCount", allowed_count);
        f.field("items", items);
    }
};

/// The table, widened to codes of ten characters, and the policy row.
void ensure_workplace_procedures_table(const Db& db);

/// "VAROVAT", "POUZE_POVOLENE" or "VYP" from the stored text; "VAROVAT" for no row.
std::string policy_mode_of(const std::optional<std::string>& stored);

std::vector<WorkplaceProcedure> get_workplace_procedures(Call& call, std::optional<std::int64_t> workplace_id);
/// `read` is the entry as the station read it: a change of its note refuses where the note is stored otherwise.
WorkplaceProcedure save_workplace_procedure(Call& call, const SaveWorkplaceProcedureInput& input,
                                            const std::optional<SaveWorkplaceProcedureInput>& read);
void delete_workplace_procedure(Call& call, std::int64_t workplace_id, const std::string& code);

CodebookSearchResult search_visit_procedures_codebook(Call& call, std::int64_t workplace_id, const std::string& query,
                                                      std::optional<std::int64_t> limit);
WorkplaceProceduresValidation validate_workplace_procedures(Call& call, std::int64_t workplace_id,
                                                            const std::vector<std::string>& codes);

}  // namespace talvoran::catalogues
