#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// Blood groups with their Rh factor. The standard eight are written again by the upkeep after a migration.
namespace talvoran::catalogues {

struct BloodGroupItem {
    std::string code;
    std::string name;
    std::int64_t sort_order = 0;

    void describe(Fields& f) {
        f.record("BloodGroupItem");
        f.required("code", code);
        f.required("name", name);
        f.required("sortOrder", sort_order);
    }
};

std::vector<BloodGroupItem> get_blood_groups(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_blood_group(Call& call, const BloodGroupItem& item, const std::optional<BloodGroupItem>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_blood_group(Call& call, const std::string& code, const std::optional<BloodGroupItem>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& blood_group_compared_fields();

}  // namespace talvoran::catalogues
