#include "formats/insurer_checker.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace talvoran::formats {
namespace {

std::vector<fs::path> sorted_subfolders(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (platform::is_folder(it->path())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

std::uint64_t files_in(const fs::path& folder) {
    std::uint64_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (platform::is_file(it->path())) ++count;
    return count;
}

/// A name from the archive, as a path below the staging folder, or nothing when it would leave it.
std::optional<fs::path> inside(std::string_view name) {
    if (name.empty() || name.front() == '/' || contains(name, "\\") || contains(name, ":")) return std::nullopt;
    fs::path relative;
    for (const auto part : split(name, '/')) {
        if (part == "..") return std::nullopt;
        if (part.empty() || part == ".") continue;
        relative /= std::string(part);
    }
    return relative;
}

void extract(const fs::path& archive, const fs::path& stage) {
    int code = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code),
                                                             &zip_discard);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail("{}", text);
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    // All names are checked before anything is written.
    std::vector<std::pair<zip_int64_t, fs::path>> targets;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        const auto relative = name ? inside(name) : std::nullopt;
        if (!relative) fail("položka '{}' by se rozbalila mimo cílovou složku", name ? name : "");
        targets.emplace_back(i, stage / *relative);
    }
    for (const auto& [index, target] : targets) {
        const std::string name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(index), 0);
        if (name.ends_with('/')) {
            platform::create_folders(target);
            continue;
        }
        platform::create_folders(target.parent_path());
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0), &zip_fclose);
        if (!file) fail("{}", zip_strerror(zip.get()));
        std::string content;
        char buffer[1 << 16];
        for (zip_int64_t read; (read = zip_fread(file.get(), buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<std::size_t>(read));
        platform::write_file(target, content);
    }
}

fs::file_time_type newest_file_time(const fs::path& folder) {
    fs::file_time_type newest{};
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored)) newest = std::max(newest, it->last_write_time(ignored));
    }
    return newest;
}

void pack(const fs::path& folder, const fs::path& archive) {
    platform::PendingFile pending(archive);
    int code = 0;
    zip_t* zip = zip_open(pending.path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) fail("nelze vytvořit archiv {}", archive.string());
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
        const std::string name = fs::relative(it->path(), folder).generic_string();
        zip_source_t* source = zip_source_file(zip, it->path().c_str(), 0, -1);
        if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(zip);
            fail("nelze přidat {} do archivu", name);
        }
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        fail("nelze zapsat archiv {}", archive.string());
    }
    pending.commit();
}

}  // namespace

std::optional<std::string> modular_checker_main_class(const fs::path& folder) {
    for (const char* library : {"Lib", "lib"}) {
        const fs::path jar = folder / library / "sgkontrol.jar";
        if (!platform::is_file(jar)) continue;
        int code = 0;
        const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(jar.c_str(), ZIP_RDONLY, &code),
                                                                 &zip_discard);
        if (!zip) return std::nullopt;
        constexpr std::string_view entry_class = "/sgkontrol/Program.class";
        const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
            if (!name || !std::string_view(name).ends_with(entry_class)) continue;
            std::string dotted(std::string_view(name).substr(0, std::string_view(name).size() - 6));
            std::replace(dotted.begin(), dotted.end(), '/', '.');
            return dotted;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CheckerVersion> vzpkontrol_version_and_zip(const fs::path& folder, const std::optional<fs::path>& archive,
                                                         std::string_view previous_version, bool force) {
    if (!holds_checker(folder)) return std::nullopt;
    CheckerVersion version{local_today().iso(), std::nullopt};
    if (!archive) return version;
    std::error_code error;
    const bool stale = !platform::is_file(*archive) || fs::file_size(*archive, error) < 100000 || error ||
                       fs::last_write_time(*archive, error) < newest_file_time(folder);
    if (stale || force || (!previous_version.empty() && previous_version != version.full))
        failure_of([&] { pack(folder, *archive); });
    return version;
}

bool holds_checker(const fs::path& folder) {
    return platform::is_file(folder / checker_jar);
}

std::optional<fs::path> find_vzp_checker_folder(const fs::path& folder) {
    for (const fs::path& child : sorted_subfolders(folder)) {
        if (holds_checker(child)) return child;
        for (const fs::path& grandchild : sorted_subfolders(child))
            if (holds_checker(grandchild)) return grandchild;
    }
    return std::nullopt;
}

std::uint64_t count_vzp_checker_files(const fs::path& folder) {
    if (!holds_checker(folder)) return 0;
    std::uint64_t count = files_in(folder);
    for (const fs::path& child : sorted_subfolders(folder)) count += files_in(child);
    return count;
}

fs::path shared_checker_folder() {
    return platform::program_data_dir() / "vzpkontrol";
}

std::optional<fs::path> vzpkontrol_dir() {
    const fs::path own = platform::user_config_dir() / "vzpkontrol";
    if (own.lexically_normal() == shared_checker_folder().lexically_normal()) return std::nullopt;
    return own;
}

bool vzpkontrol_paths(const fs::path& target) {
    if (holds_checker(target)) return true;
    const auto own = vzpkontrol_dir();
    if (!own || !holds_checker(*own)) return false;
    if (failure_of([&] { platform::copy_folder_recursive(*own, target); })) return false;
    if (!holds_checker(target)) return false;
    platform::grant_users_modify_on_folder(target.has_parent_path() ? target.parent_path() : target);
    return true;
}

std::uint64_t unpack_vzpkontrol_zip(const fs::path& archive) {
    if (!platform::is_file(archive)) fail("Archiv VZPKontrol neexistuje: {}", archive.string());
    const fs::path destination = shared_checker_folder();
    const fs::path stage = destination.parent_path() / "vzpkontrol_stage_tmp";
    on_failure("Rozbalení vzpkontrol.zip selhalo: ", [&] {
        platform::create_folders(destination.parent_path());
        platform::remove_quietly(stage);
        platform::create_folders(stage);
        extract(archive, stage);
        fs::path source = stage;
        if (!holds_checker(stage)) source = find_vzp_checker_folder(stage).value_or(stage);
        platform::create_folders(destination);
        platform::copy_folder_recursive(source, destination);
    });
    platform::remove_quietly(stage);
    const std::uint64_t count = count_vzp_checker_files(destination);
    if (count == 0) fail("Po rozbalení vzpkontrol.zip nebyl nalezen soubor sgkontrol-gui.jar.");
    platform::grant_users_modify_on_folder(platform::program_data_dir());
    return count;
}

}  // namespace talvoran::formats
