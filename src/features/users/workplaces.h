#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::users {

/// A workplace that a user may work at.
struct WorkplaceRow {
    std::int64_t id = 0;
    std::string icz;
    std::string icp;
    std::string specialty_code;
    std::string name;
    std::string stamp_label;
    bool is_default = false;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("icz", icz);
        f.field("icp", icp);
        f.field("specialtyCode", specialty_code);
        f.field("name", name);
        f.field("stampLabel", stamp_label);
        f.field("isDefault", is_default);
    }
};

/// The linked workplaces with the default ones first, else the default workplace alone, else the first of all.
/// A failed query counts as one without rows, so at worst the list is empty.
std::vector<WorkplaceRow> load_user_workplaces(const Db& db, std::int64_t user_id, std::int64_t default_workplace_id);

/// Adds the columns of `uzivatele` that later versions brought, once per connected database. Never fails.
void ensure_user_ui_columns(const Db& db);

}  // namespace talvoran::users
