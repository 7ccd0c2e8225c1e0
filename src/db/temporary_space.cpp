#include "db/temporary_space.h"

#include <mysqld_error.h>

#include "core/failure.h"
#include "core/text.h"

namespace talvoran {
namespace {

// The server's words for a file it could not write for want of room.
bool says_no_room(std::string_view said) {
    return contains(said, "Errcode: 28") || contains(said, "No space left on device") || contains(said, "error 28 ") ||
           contains(said, "Disk full");
}

// A table's file with no room left in it, as the engine and the server say it.
bool says_table_full(std::string_view said) {
    return contains(said, "errno: 135") || contains(said, "error 135") ||
           contains(said, "No more room in record file") ||
           (contains(said, "The table '") && contains(said, "' is full"));
}

}  // namespace

std::vector<std::string> temporary_folders(const Db& db) {
    std::vector<std::string> folders;
    failure_of([&] {
        const auto [general, engine] = db.one<std::tuple<std::string, std::optional<std::string>>>(
            "SELECT @@GLOBAL.tmpdir, @@GLOBAL.innodb_tmpdir");
        // The server takes several folders parted by colons, in turn.
        for (const std::string_view folder : split(general, ':'))
            if (!is_blank(folder)) folders.emplace_back(trim_view(folder));
        if (engine && !is_blank(*engine)) folders.push_back(trim(*engine));
    });
    return folders;
}

bool ran_out_of_temporary_space(unsigned code, std::string_view said, const std::vector<std::string>& folders) {
    if (code == ER_TEMP_FILE_WRITE_FAILURE) return true;
    // InnoDB's sort of a rebuilt table's rows, told in the engine's own words.
    if (contains(said, "Temp file write failure")) return true;
    if (!says_no_room(said)) return false;
    // A file that the server opened without a name lies in its temporary folder.
    if (contains(said, "#sql/fd=")) return true;
    for (const std::string& folder : folders) {
        if (contains(said, "'" + folder)) return true;
    }
    return false;
}

bool ran_out_of_disk_space(unsigned code, std::string_view said) {
    if (code == ER_DISK_FULL || code == ER_RECORD_FILE_FULL || code == ER_ERROR_ON_WRITE) return true;
    return says_no_room(said) || says_table_full(said) || contains(said, "Error writing file");
}

}  // namespace talvoran
