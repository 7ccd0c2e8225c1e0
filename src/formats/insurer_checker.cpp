/*
 * Finds, versions, packs and installs a Java checker that lives in a folder and is recognised by
 * one jar directly inside it. Its version is read by searching for text inside its other jars, and
 * it also decides whether an archive of the folder has to be packed anew. Installing goes the
 * other way: the archive is unpacked into a staging folder beside the shared one, the folder
 * holding the jar is located there, and its content is copied over. Archive names and sizes are
 * treated as mere claims, so names are checked before the first write and bytes are counted as
 * they arrive. No state is kept between calls; everything is read from disk again.
 */
#include "formats/insurer_checker.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "formats/zip_refusal.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace talvoran::formats {
namespace {

// Directory iteration has no defined order, so the sort is what makes "the first subfolder" the
// same one on each run. A folder that is missing or cannot be listed gives an empty list instead
// of an exception.
std::vector<fs::path> sorted_subfolders(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (platform::is_folder(it->path())) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// Counts only the files directly in the folder. Errors are not thrown: a folder that cannot be
// opened counts as 0.
std::uint64_t files_in(const fs::path& folder) {
    std::uint64_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (platform::is_file(it->path())) ++count;
    return count;
}

/// A name from the archive, as a path below the staging folder, or nothing when it would leave it.
std::optional<fs::path> inside(std::string_view name) {
    // A leading slash would make the path absolute, and `stage / relative` would then drop the
    // stage altogether. Backslashes and colons are refused anywhere in the name, since some
    // systems read them as separators or drive letters.
    if (name.empty() || name.front() == '/' || contains(name, "\\") || contains(name, ":")) return std::nullopt;
    fs::path relative;
    for (const auto part : split(name, '/')) {
        // Refused rather than resolved: even "a/../b", which would stay inside, fails the archive.
        if (part == "..") return std::nullopt;
        // Empty and "." parts add nothing, so "a//./b" becomes "a/b" and the folder entry "a/"
        // becomes "a".
        if (part.empty() || part == ".") continue;
        relative /= std::string(part);
    }
    return relative;
}

/// What the checker's archive may unpack to: many times the checker itself, and half of the disk's free space at
/// most, whatever its entries claim.
std::uint64_t unpack_limit(const fs::path& folder) {
    // 2 GiB. With 3 GiB free the limit is 1.5 GiB, with 10 GiB free it stays at 2 GiB. When the
    // free space cannot be asked for, this ceiling holds alone, so `folder` should exist by the
    // time of the call.
    constexpr std::uint64_t most = std::uint64_t{2} << 30;
    std::error_code error;
    const auto space = fs::space(folder, error);
    return error ? most : std::min(most, space.available / 2);
}

// Works in two passes: first every entry gets its checked target path, then the entries are
// written one by one. A failure in the second pass leaves the files written so far in `stage`;
// removing them is the caller's task.
void extract(const fs::path& archive, const fs::path& stage) {
    int code = 0;
    // The archive is only read, so `zip_discard` is the fitting way to let go of it: it closes
    // without trying to write anything back.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code),
                                                             &zip_discard);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Copied into a string because the text belongs to `error` and is gone after
        // `zip_error_fini`.
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // The library's words, told by their kind.
        throw Failure(text,
                      zip_refusal(code, errno, code == ZIP_ER_OPEN || code == ZIP_ER_READ ? ZIP_ET_SYS : ZIP_ET_NONE));
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    // All names are checked before anything is written.
    std::vector<std::pair<zip_int64_t, fs::path>> targets;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        // An entry whose name libzip cannot give is treated like one that leads outside: it fails
        // the whole archive.
        const auto relative = name ? inside(name) : std::nullopt;
        if (!relative) fail("položka '{}' by se rozbalila mimo cílovou složku", name ? name : "");
        targets.emplace_back(i, stage / *relative);
    }
    const std::uint64_t limit = unpack_limit(stage);
    const auto too_large = [&] { fail("archiv je po rozbalení větší než {} MB", limit >> 20); };
    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    for (const auto& [index, target] : targets) {
        // The name is fetched again because the target path no longer tells a folder from a file:
        // `inside` has dropped the trailing slash that marks folders.
        const std::string name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(index), 0);
        if (name.ends_with('/')) {
            platform::create_folders(target);
            continue;
        }
        zip_stat_t stat;
        // The declared size allows refusing before the file is even created, but it may be absent
        // or untrue, so the loop below counts the real bytes as well. `written` never exceeds
        // `limit` here, so the subtraction cannot wrap, whereas `written + stat.size` could
        // overflow with a huge claim. With a limit of 100 and 70 written, an entry of 40 is
        // refused because 40 > 30.
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_SIZE) && stat.size > limit - written)
            too_large();
        // An archive need not list its folders as entries of their own, so the parents are created
        // for each file.
        platform::create_folders(target.parent_path());
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0), &zip_fclose);
        if (!file) throw Failure(zip_strerror(zip.get()), zip_refusal(zip_get_error(zip.get())));
        // Written as it comes: an entry is never held whole.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) fail("nelze zapsat {}", target.string());
        zip_int64_t read = 0;
        while ((read = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
            written += static_cast<std::uint64_t>(read);
            // Tested before the write, so no more than `limit` bytes of content are handed to the
            // disk.
            if (written > limit) too_large();
            out.write(buffer.data(), read);
        }
        // The loop ends at 0 for the end of the entry and below 0 for an error; without this test
        // a damaged entry would pass as a shorter file.
        if (read < 0) throw Failure(zip_file_strerror(file.get()), zip_refusal(zip_file_get_error(file.get())));
        // Closing flushes the last buffered bytes, so a full disk may show up only here. The
        // stream is therefore tested after the close, not before it.
        out.close();
        if (!out) fail("nelze zapsat {}", target.string());
    }
}

fs::file_time_type newest_file_time(const fs::path& folder) {
    // The file clock counts from 2174: every real file time lies below its zero.
    fs::file_time_type newest = fs::file_time_type::min();
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // A time that cannot be read comes back as the clock's minimum, so `max` passes over it. A
        // folder without files yields that minimum too, and no archive is older than that.
        if (it->is_regular_file(ignored)) newest = std::max(newest, it->last_write_time(ignored));
    }
    return newest;
}

// Entry names are relative to `folder`, so its own name does not appear in the archive and the
// checker's jar lies at the top, where `unpack_vzpkontrol_zip` looks first. The archive is built
// under the pending path and committed only after `zip_close` has succeeded.
void pack(const fs::path& folder, const fs::path& archive) {
    platform::PendingFile pending(archive);
    int code = 0;
    // Held as a raw pointer because ownership depends on the outcome: a successful `zip_close`
    // frees it, while after a failed one it still has to be discarded.
    zip_t* zip = zip_open(pending.path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) fail("nelze vytvořit archiv {}", archive.string());
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        // `is_regular_file` follows links, so a link to a file would count as one; links are
        // therefore ruled out separately.
        if (it->is_symlink(ignored) || !it->is_regular_file(ignored)) continue;
        // Zip names use forward slashes on every platform, which `generic_string` provides.
        const std::string name = fs::relative(it->path(), folder).generic_string();
        // Start 0 and length -1 stand for the whole file. libzip reads it only during `zip_close`,
        // so the files have to stay in place until then, and a file that cannot be read may fail
        // there instead of here.
        zip_source_t* source = zip_source_file(zip, it->path().c_str(), 0, -1);
        if (!source || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // `zip_file_add` takes over the source only when it succeeds; after a failure it still
            // belongs to this function.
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

/// The checker's jar of that name, looked for in `Lib` and then in `lib`.
std::optional<fs::path> library_jar(const fs::path& folder, std::string_view name) {
    // The order matters only where the file system tells letter cases apart and both folders hold
    // the jar: `Lib` then wins.
    for (const char* library : {"Lib", "lib"})
        if (const fs::path jar = folder / library / std::string(name); platform::is_file(jar)) return jar;
    return std::nullopt;
}

/// The first entry of the jar whose name ends with `suffix`, nothing when it has none. A jar that cannot be read fails,
/// and so does an entry larger than a checker's version files ever are.
std::optional<std::string> jar_entry(const fs::path& jar, std::string_view suffix) {
    constexpr std::size_t limit = 16 << 20;
    int code = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(jar.c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!zip) fail("nelze otevřít {}", jar.string());
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        // The suffixes passed in begin with a slash, so they match at a folder boundary whatever
        // package prefix comes before, but not an entry that has no folder in front.
        if (!name || !std::string_view(name).ends_with(suffix)) continue;
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!file) fail("nelze číst {} v {}", name, jar.string());
        std::string content;
        char buffer[1 << 16];
        zip_int64_t read = 0;
        while ((read = zip_fread(file.get(), buffer, sizeof buffer)) > 0) {
            content.append(buffer, static_cast<std::size_t>(read));
            // Tested after appending, so the content can pass the 16 MiB by at most one buffer of
            // 64 KiB before the entry is refused.
            if (content.size() > limit) fail("nelze číst {} v {}: je větší než {} MB", name, jar.string(), limit >> 20);
        }
        if (read < 0) fail("nelze číst {} v {}", name, jar.string());
        return content;
    }
    return std::nullopt;
}

bool is_blank_char(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The length of the run of digits at `at`, 0 when there is none or `at` is at the end. The callers
// take 0 as "no match".
std::size_t digits_from(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_ascii_digit(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
}

/// What follows the first `label` (in any letter case) that blanks and then `shape` follow: `shape` gives the length
/// of its match at a place, 0 for none.
template <class Shape>
std::string after_label(std::string_view text, std::string_view label, Shape shape) {
    // Places found in the lowered copy are used on `text` itself, so lowering must keep every byte
    // at its position.
    const std::string lowered = ascii_lower(text);
    const std::string wanted = ascii_lower(label);
    // A label without a matching value does not end the search: in "$Revision: $ $Revision: 4711
    // $" the first one is followed by "$", so the second gives "4711".
    for (std::size_t at = lowered.find(wanted); at != std::string::npos; at = lowered.find(wanted, at + 1)) {
        std::size_t start = at + wanted.size();
        while (start < text.size() && is_blank_char(text[start])) ++start;
        if (const std::size_t length = shape(text, start); length > 0) return std::string(text.substr(start, length));
    }
    return {};
}

// "6.48" gives 1 + 1 + 2 = 4, while "6" and "6." give 0. Of "6.2.48" only "6.2" is matched, length
// 3.
std::size_t digits_dot_digits(std::string_view text, std::size_t at) {
    const std::size_t whole = digits_from(text, at);
    if (whole == 0 || at + whole >= text.size() || text[at + whole] != '.') return 0;
    const std::size_t fraction = digits_from(text, at + whole + 1);
    return fraction == 0 ? 0 : whole + 1 + fraction;
}

// Expects digits only. The value is capped after each digit, so the next step reaches at most ten
// times the ceiling plus 9 and still fits 64 bits, however long the run is.
std::uint64_t number_of(std::string_view digits) {
    constexpr std::uint64_t ceiling = 1'000'000'000'000;  // far above any version, far below overflow
    std::uint64_t value = 0;
    for (const char c : digits) value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), ceiling);
    return value;
}

/// The greatest of the three numbers joined by dots that the text holds, compared as numbers ("06.02.48" is 6.2.48).
std::optional<std::array<std::uint64_t, 3>> greatest_triple(std::string_view text) {
    std::optional<std::array<std::uint64_t, 3>> greatest;
    std::size_t at = 0;
    while (at < text.size()) {
        if (!is_ascii_digit(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::array<std::uint64_t, 3> numbers{};
        std::size_t next = at;
        std::size_t taken = 0;
        for (; taken < 3; ++taken) {
            if (taken > 0) {
                if (next >= text.size() || text[next] != '.') break;
                ++next;
            }
            const std::size_t length = digits_from(text, next);
            if (length == 0) break;
            numbers[taken] = number_of(text.substr(next, length));
            next += length;
        }
        if (taken == 3) {
            // Arrays compare element by element, so 6.10.1 beats 6.2.48 although it sorts lower as
            // text.
            if (!greatest || numbers > *greatest) greatest = numbers;
            at = next;
        } else {
            // Skips the first number of the failed attempt. It has at least one digit, so the loop
            // always moves on.
            at += digits_from(text, at);
        }
    }
    return greatest;
}

// The two parts are read from different jars and independently of each other, so `data_interface`
// may be set while `full` is empty.
struct ReadVersion {
    /// Empty when neither the main version nor the revision could be read.
    std::string full;
    std::optional<std::string> data_interface;
};

/// The version that the checker's own jars state: the main version and the revision in the version class, the
/// newest data-interface version in the list of definitions. A jar that is there but cannot be read fails.
ReadVersion read_checker_version(const fs::path& folder) {
    std::string main;
    std::string revision;
    if (const auto jar = library_jar(folder, "sgkontrol-moduly-verze.jar")) {
        // A class file stores its string constants as plain bytes, so the labels can be searched
        // for without interpreting the class format.
        if (const auto text = jar_entry(*jar, "/sgkontrol/modulyverze/ModulyVerze.class")) {
            main = after_label(*text, "sgkontrol-moduly-verze:", digits_dot_digits);
            revision = after_label(*text, "$Revision:", digits_from);
        }
    }
    ReadVersion version;
    if (const auto jar = library_jar(folder, "sgkontrol-definice.jar")) {
        if (const auto text = jar_entry(*jar, "/sgkontrol/definice/definice-verzi-ascii-dr.dat")) {
            // The major number is tested on the greatest triple, so this refuses a list in which
            // each triple begins with 0, and `data_interface` stays unset.
            if (const auto triple = greatest_triple(*text); triple && (*triple)[0] > 0)
                version.data_interface = fmt::format("{}.{}.{}", (*triple)[0], (*triple)[1], (*triple)[2]);
        }
    }
    // Main "3.12" and revision "4711" give "3.12.4711"; the revision alone gives "r4711". With the
    // triple 6.2.48 the first becomes "3.12.4711 (DR 6.2.48)".
    if (!main.empty() && !revision.empty())
        version.full = main + "." + revision;
    else if (!main.empty())
        version.full = main;
    else if (!revision.empty())
        version.full = "r" + revision;
    // The suffix is never added to an empty version: the caller tests `full` for emptiness to
    // decide whether the day has to stand in for it.
    if (!version.full.empty() && version.data_interface) version.full += " (DR " + *version.data_interface + ")";
    return version;
}

}  // namespace

std::optional<std::string> modular_checker_main_class(const fs::path& folder) {
    for (const char* library : {"Lib", "lib"}) {
        const fs::path jar = folder / library / "sgkontrol.jar";
        if (!platform::is_file(jar)) continue;
        int code = 0;
        const std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(jar.c_str(), ZIP_RDONLY, &code),
                                                                 &zip_discard);
        // The first folder that has the jar decides. If that jar cannot be opened, or lacks the
        // class, the other spelling of the folder is not tried.
        if (!zip) return std::nullopt;
        constexpr std::string_view entry_class = "/sgkontrol/Program.class";
        const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
            if (!name || !std::string_view(name).ends_with(entry_class)) continue;
            // Cuts the 6 characters of ".class", so "x/sgkontrol/Program.class" ends up as
            // "x.sgkontrol.Program", the form in which Java takes a class name.
            std::string dotted(std::string_view(name).substr(0, std::string_view(name).size() - 6));
            std::replace(dotted.begin(), dotted.end(), '/', '.');
            return dotted;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The version is settled before the archive is looked at, so an unreadable jar ends the call early
// and not even `force` packs then. Without an archive path only the version is determined.
std::optional<CheckerVersion> vzpkontrol_version_and_zip(const fs::path& folder, const std::optional<fs::path>& archive,
                                                         std::string_view previous_version, bool force) {
    if (!holds_checker(folder)) return std::nullopt;
    ReadVersion read;
    // A jar that cannot be read leaves the version unknown, and the archive as it is.
    if (failure_of([&] { read = read_checker_version(folder); })) return CheckerVersion{local_today().iso(), {}};
    CheckerVersion version{read.full.empty() ? local_today().iso() : read.full, read.data_interface};
    if (!archive) return version;
    std::error_code error;
    // The order counts: `error` is tested right after `file_size` and before `last_write_time`
    // uses it again. If the archive's time cannot be read, it comes back as the clock's minimum,
    // which is older than any real file and so makes the archive stale.
    const bool stale = !platform::is_file(*archive) || fs::file_size(*archive, error) < 100000 || error ||
                       fs::last_write_time(*archive, error) < newest_file_time(folder);
    // Compares what the jars state, not `version.full`: that may hold today's date, which would
    // differ from `previous_version` on the next day and cause packing without any change.
    if (stale || force || (!read.full.empty() && read.full != previous_version))
        failure_of([&] { pack(folder, *archive); });
    return version;
}

bool holds_checker(const fs::path& folder) {
    return platform::is_file(folder / checker_jar);
}

// Each subfolder is searched together with its own subfolders before the next one, so "a/x" is
// found before "b" even though "b" lies higher.
std::optional<fs::path> find_vzp_checker_folder(const fs::path& folder) {
    for (const fs::path& child : sorted_subfolders(folder)) {
        if (holds_checker(child)) return child;
        for (const fs::path& grandchild : sorted_subfolders(child))
            if (holds_checker(grandchild)) return grandchild;
    }
    return std::nullopt;
}

// The jar itself is among the counted files, so 0 tells a caller that the checker is missing.
// Files deeper than one subfolder are not counted.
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
    // Compares the paths as text, so "a/./b" equals "a/b" and neither folder has to exist; links
    // are not followed. Without this test the shared folder could be taken for the user's copy and
    // copied onto itself.
    if (own.lexically_normal() == shared_checker_folder().lexically_normal()) return std::nullopt;
    return own;
}

bool vzpkontrol_paths(const fs::path& target) {
    // A checker already in `target` wins, whatever its version; the user's copy is not consulted.
    if (holds_checker(target)) return true;
    const auto own = vzpkontrol_dir();
    if (!own || !holds_checker(*own)) return false;
    if (failure_of([&] { platform::copy_folder_recursive(*own, target); })) return false;
    // Looks again instead of relying on the copy having run without a failure, because the result
    // promises that the jar is there.
    if (!holds_checker(target)) return false;
    platform::grant_users_modify_on_folder(target.has_parent_path() ? target.parent_path() : target);
    return true;
}

std::uint64_t unpack_vzpkontrol_zip(const fs::path& archive) {
    if (!platform::is_file(archive)) fail("Archiv VZPKontrol neexistuje: {}", archive.string());
    const fs::path destination = shared_checker_folder();
    // A sibling of the destination, so the unpacked content does not touch the installation until
    // the whole archive has been extracted.
    const fs::path stage = destination.parent_path() / "vzpkontrol_stage_tmp";
    on_failure("Rozbalení vzpkontrol.zip selhalo: ", [&] {
        platform::create_folders(destination.parent_path());
        // Clears what an interrupted run may have left, so old files cannot mix with the new ones.
        // The folder must exist again before `extract`, which asks for the free space there.
        platform::remove_quietly(stage);
        platform::create_folders(stage);
        // What a refused archive unpacked goes with it.
        if (const auto failed = failure_of([&] { extract(archive, stage); })) {
            platform::remove_quietly(stage);
            fail("{}", *failed);
        }
        fs::path source = stage;
        // The archive may wrap the checker in one or two folders. Copying from the folder that
        // holds the jar puts it directly into the destination, where `holds_checker` expects it.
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
