#pragma once

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "platform/folders.h"
#include "records/record.h"

// The practice's medical devices, whose control programs are started from a patient's card.
namespace talvoran::catalogues {

struct MedicalDeviceItem {
    std::int64_t id = 0;
    std::string name;
    std::string program_path;
    std::string working_dir;
    std::string parameters;
    std::string encoding;
    std::string notes;

    void describe(Fields& f) {
        f.record("MedicalDeviceItem");
        f.required("id", id);
        f.required("name", name);
        f.required("programPath", program_path);
        f.required("workingDir", working_dir);
        f.required("parameters", parameters);
        f.required("encoding", encoding);
        f.required("notes", notes);
    }
};

/// Where an empty table is seeded from: the older generation's export of its devices.
std::vector<fs::path> legacy_device_exports();

/// The table without placeholder rows, seeded from the first export found while it is empty.
void ensure_medical_devices_table(const Db& db, const std::vector<fs::path>& exports = legacy_device_exports());
/// Every device, by name and then id.
std::vector<MedicalDeviceItem> list_medical_devices(const Db& db);

std::vector<MedicalDeviceItem> get_medical_devices(Call& call);
/// `read` is the entry as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_medical_device(Call& call, const MedicalDeviceItem& item, const std::optional<MedicalDeviceItem>& read);
/// `read` is the record as the station read it, which alone the delete takes.
void delete_medical_device(Call& call, std::int64_t id, const std::optional<MedicalDeviceItem>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& device_compared_fields();

}  // namespace talvoran::catalogues
