#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// The marks of a tooth's state in the dental cross.
namespace talvoran::catalogues {

struct StomZnackaItem {
    std::string key;
    std::string mark;
    std::string name;
    std::string icon;
    std::int64_t sort_order = 0;

    void describe(Fields& f) {
        f.record("StomZnackaItem");
        f.required("key", key);
        f.required("mark", mark);
        f.required("name", name);
        f.required("icon", icon);
        f.required("sortOrder", sort_order);
    }
};

std::vector<StomZnackaItem> get_stom_znacky(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_stom_znacka(Call& call, const StomZnackaItem& item, const std::optional<StomZnackaItem>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_stom_znacka(Call& call, const std::string& key, const std::optional<StomZnackaItem>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& dental_mark_compared_fields();

}  // namespace talvoran::catalogues
