/*
 * Writes zip archives and reads them back through libzip, turning its error codes into Czech
 * failures that also carry a refusal kind. Writing first registers files, streams and texts as
 * sources; their content is pulled only when the archive is closed, so everything they point to
 * must live until then. Streams come already deflated through a callback, which keeps an exception
 * for the writer to rethrow. A reader lists the entries once on opening and afterwards works by
 * their index. Its reads are bounded by the bytes that really come out, not just by the size the
 * archive states.
 */
#include "features/backup/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <list>
#include <memory>
#include <optional>
#include <set>

#include "core/code_pages.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/backup/parallel_deflate.h"
#include "formats/zip_refusal.h"

namespace talvoran::backup {
namespace {

/// The system's cause in Czech: the practice reads no English.
std::string system_cause(int number) {
    // A used-up quota (EDQUOT) is told as a full disk, since the remedy is alike. An unknown
    // number is kept in the text, so that it can still be looked up.
    switch (number) {
        case 0:
            return "";
        case ENOENT:
            return "soubor nebo složka neexistuje";
        case EACCES:
        case EPERM:
            return "přístup odepřen";
        case EISDIR:
            return "jde o složku, ne o soubor";
        case ENOSPC:
        case EDQUOT:
            return "na disku není dost místa";
        case EROFS:
            return "disk je jen pro čtení";
        case EIO:
            return "chyba čtení nebo zápisu na disku";
        case ENOMEM:
            return "nedostatek paměti";
        default:
            return fmt::format("chyba systému č. {}", number);
    }
}

/// What went wrong with an archive, in Czech, told by libzip's code and the system's or zlib's beside it.
std::string czech_cause(int code, int system_code = 0, int system_type = ZIP_ET_NONE) {
    std::string cause;
    switch (code) {
        case ZIP_ER_NOZIP:
            cause = "soubor není archiv ZIP";
            break;
        case ZIP_ER_EOF:
            cause = "archiv ZIP je neúplný, soubor končí předčasně";
            break;
        case ZIP_ER_INCONS:
        case ZIP_ER_SEEK:
            cause = "archiv ZIP je poškozený (jeho obsah nesouhlasí se seznamem souborů)";
            break;
        case ZIP_ER_CRC:
            cause = "soubor v archivu je poškozený (nesouhlasí kontrolní součet)";
            break;
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            cause = "soubor v archivu je poškozený, nelze jej rozbalit";
            break;
        case ZIP_ER_COMPNOTSUPP:
            cause = "soubor v archivu je zabalen nepodporovanou metodou";
            break;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            cause = "soubor v archivu je zašifrovaný";
            break;
        case ZIP_ER_MULTIDISK:
            cause = "archiv ZIP rozdělený do více dílů nelze přečíst";
            break;
        case ZIP_ER_NOENT:
            cause = "soubor v archivu chybí";
            break;
        case ZIP_ER_OPEN:
            cause = "soubor nelze otevřít";
            break;
        case ZIP_ER_READ:
            cause = "soubor nelze přečíst";
            break;
        case ZIP_ER_WRITE:
        case ZIP_ER_CLOSE:
            cause = "archiv nelze zapsat";
            break;
        case ZIP_ER_TMPOPEN:
            cause = "nelze vytvořit dočasný soubor archivu";
            break;
        case ZIP_ER_RENAME:
        case ZIP_ER_REMOVE:
            cause = "archiv nelze uložit pod jeho jménem";
            break;
        case ZIP_ER_MEMORY:
            cause = "nedostatek paměti";
            break;
        default:
            cause = fmt::format("archiv ZIP nelze zpracovat (chyba č. {})", code);
    }
    // Only a system error carries an errno; a zlib code would be misread as one, so it adds
    // nothing. ZIP_ER_OPEN with ENOENT gives "soubor nelze otevřít: soubor nebo složka
    // neexistuje".
    if (system_type == ZIP_ET_SYS && system_code != 0) cause += ": " + system_cause(system_code);
    return cause;
}

std::string czech_cause(zip_error_t* error) {
    return czech_cause(zip_error_code_zip(error), zip_error_code_system(error), zip_error_system_type(error));
}

/// Fails with the archive's cause in Czech, told by its kind too.
[[noreturn]] void fail_archive(int code, int system_code = 0, int system_type = ZIP_ET_NONE) {
    throw Failure(czech_cause(code, system_code, system_type), zip_refusal(code, system_code, system_type));
}
[[noreturn]] void fail_archive(zip_error_t* error) {
    // The codes are copied out of `error` before the throw, so the exception does not depend on an
    // archive that is closed while the stack unwinds.
    fail_archive(zip_error_code_zip(error), zip_error_code_system(error), zip_error_system_type(error));
}

/// Fails with `text`, of an archive that is damaged.
[[noreturn]] void fail_damaged(std::string text) {
    throw Failure(std::move(text), Refusal{.kind = RefusalKind::damaged_archive});
}

/// A file that starts as a zip but whose end is missing was cut short, on copying or since.
bool starts_as_zip(const fs::path& file) {
    const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
    char head[4] = {};
    // These four bytes open a zip's first local file header. A file that cannot be opened, or is
    // shorter than four bytes, counts as no zip.
    return in && std::fread(head, 1, sizeof head, in.get()) == sizeof head && std::memcmp(head, "PK\x03\x04", 4) == 0;
}

// Closes an opened entry on every way out of the reading loops, their throws included.
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Entry open_entry(zip_t* archive, zip_uint64_t index) {
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry) fail_archive(zip_get_error(archive));
    return entry;
}

/// The name as its bytes stand: UTF-8 where they are (flagged so, or plain ASCII, or from a tool that sets no flag),
/// else in the code page of a Czech computer, whose own zip tools write it without the flag.
std::string readable_name(std::string_view bytes) {
    // Valid UTF-8 wins even without the flag. A Czech "ř" is the single byte 0xFD in CP852, which
    // UTF-8 never contains, so such a name goes to the code page.
    return is_valid_utf8(bytes) ? std::string(bytes) : decode_code_page(bytes, CodePage::cp852);
}

/// Two entries of one name, which a careful opening refuses by a number alone: names the entry, since which of the two
/// is meant cannot be known.
[[noreturn]] void fail_on_a_name_held_twice(const fs::path& file) {
    int code = 0;
    // Opened without ZIP_CHECKCONS, since the strict opening is what refused the archive and would
    // give no handle to list its names.
    const std::unique_ptr<zip_t, void (*)(zip_t*)> archive(zip_open(file.c_str(), ZIP_RDONLY, &code), zip_discard);
    std::optional<std::string> twice;
    if (archive) {
        std::set<std::string> seen;
        const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
        for (zip_int64_t i = 0; i < count && !twice; ++i) {
            const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            // Raw bytes are compared, and `insert` reports false for a name already seen, which
            // also ends the loop. The name is decoded only for the message.
            if (name && !seen.insert(name).second) twice = readable_name(name);
        }
    }
    // Reached with no name when the archive would not open even leniently or no raw name repeats;
    // only the general message is left then.
    if (!twice) fail_damaged("archiv ZIP je poškozený: obsahuje dva soubory stejného jména");
    if (to_lower(*twice).ends_with(".sql"))
        fail("archiv obsahuje databázový soubor „{}“ dvakrát a nelze určit, který z nich je záloha", *twice);
    fail("archiv obsahuje soubor „{}“ dvakrát a nelze určit, který z nich platí", *twice);
}

/// What libzip needs to read a `ZipEntryStream`, deflated already; the failure of its `read` waits here for
/// `write_zip` to throw it.
struct StreamSource {
    explicit StreamSource(const ZipEntryStream& source) : stream(source) {}
    ~StreamSource() { zip_error_fini(&error); }

    // A reference, not a copy: the caller's stream must outlive the closing of the archive.
    const ZipEntryStream& stream;
    // Empty until libzip first opens the source, so no content is read for an archive that fails
    // before that.
    std::optional<ParallelDeflate> deflated;
    bool ended = false;
    std::exception_ptr failure;
    zip_error_t error{};

    // libzip's single entry point into the source: `context` is the `StreamSource` given at
    // registration, and the meaning of `data` and the result depends on the command. A failure is
    // stored in `error` and answered with -1, after which libzip asks for it by ZIP_SOURCE_ERROR.
    static zip_int64_t call(void* context, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<StreamSource*>(context);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                // Created once: a repeated open must not start over, because the stream can be
                // read only from front to back.
                if (!self.deflated) self.deflated.emplace(self.stream.read, level);
                return 0;
            // Nothing to release here: the list in `write_zip` owns this object, and its error and
            // deflater go with it.
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_READ:
                try {
                    const std::size_t count = self.deflated->compressed(static_cast<char*>(data), length);
                    // Zero marks the end of the compressed data, and only from here on does
                    // ZIP_SOURCE_STAT report a size and checksum.
                    if (count == 0) self.ended = true;
                    return static_cast<zip_int64_t>(count);
                } catch (...) {
                    // An exception must not unwind through libzip's C code. It is kept here, and
                    // libzip sees a plain read error in its place.
                    self.failure = std::current_exception();
                    zip_error_set(&self.error, ZIP_ER_READ, 0);
                    return -1;
                }
            case ZIP_SOURCE_STAT: {
                // Deflated here, so libzip copies it as it is. No size until the end: libzip then writes the entry
                // with ZIP64 sizes, whatever length it reaches, and asks again for the size and checksum after.
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->mtime = std::time(nullptr);
                stat->comp_method = ZIP_CM_DEFLATE;
                stat->valid |= ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
                if (self.ended) {
                    // In libzip's terms `size` is the unpacked length and `crc` covers the
                    // unpacked data, although the bytes handed over are compressed.
                    stat->size = self.deflated->size();
                    stat->crc = self.deflated->crc();
                    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_CRC;
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self.error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                // The list ends with -1. Seeking is not offered, so libzip has to take the data in
                // one forward pass.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    // Matches the level that `write_zip` sets for files and texts.
    static constexpr int level = 6;
};

}  // namespace

void write_zip(const fs::path& target, const std::vector<ZipEntryFile>& files, const std::vector<ZipEntryText>& texts,
               const std::vector<ZipEntryStream>& streams) {
    int code = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) fail_archive(code, errno, ZIP_ET_SYS);
    // Failures are not thrown here: a source that could not be made or added leaves the archive
    // one entry short, which the count before closing catches. ZIP_FL_OVERWRITE makes a repeated
    // name replace the earlier entry, so that also shows as a short count.
    const auto added = [&](zip_source_t* source, const std::string& name) {
        if (!source) return;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // libzip takes over a source only when adding it succeeds; after a failure it still
            // belongs to the caller.
            zip_source_free(source);
            return;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    };
    for (const auto& file : files) added(zip_source_file(archive, file.source.c_str(), 0, -1), file.name);
    // libzip calls these until `zip_close` or `zip_discard`.
    std::list<StreamSource> sources;
    for (const auto& stream : streams) {
        // libzip keeps this address, so the container must not move its elements as it grows: a
        // list does not, a vector would.
        auto& source = sources.emplace_back(stream);
        added(zip_source_function(archive, &StreamSource::call, &source), stream.name);
    }
    for (const auto& text : texts)
        added(zip_source_buffer(archive, text.content.data(), text.content.size(), 0), text.name);
    const auto discarded = [&] {
        // The error belongs to the archive, so its text and kind are taken before `zip_discard`
        // frees it.
        zip_error_t* error = zip_get_error(archive);
        const std::string cause = czech_cause(error);
        const Refusal refusal =
            zip_refusal(zip_error_code_zip(error), zip_error_code_system(error), zip_error_system_type(error));
        zip_discard(archive);
        // The stream's own exception goes first, because libzip knows of it only as a failed read.
        // The archive is already discarded by then, so nothing leaks when this throws.
        for (const auto& source : sources) {
            if (source.failure) std::rethrow_exception(source.failure);
        }
        throw Failure(cause, refusal);
    };
    // The entries are read only now, while the archive is written.
    const auto entries = files.size() + texts.size() + streams.size();
    if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(entries)) discarded();
    // A failed close leaves the archive open, so it must still be discarded.
    if (zip_close(archive) != 0) discarded();
}

ZipReader::ZipReader(const fs::path& archive) {
    int code = 0;
    // Cleared so that a value left by an earlier call is not reported as the cause of this
    // opening.
    errno = 0;
    archive_ = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive_) {
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            // The archive's own index is stored beside the name, so an entry without a readable
            // name can be skipped without shifting the others.
            if (const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_RAW))
                entries_.emplace_back(readable_name(name), index);
        }
        return;
    }
    // Saved at once: the checks below open the file again and may change `errno`.
    const int system = errno;
    if (code == ZIP_ER_EXISTS) fail_on_a_name_held_twice(archive);
    if (code == ZIP_ER_NOZIP && starts_as_zip(archive))
        fail_damaged("archiv ZIP je neúplný, chybí jeho konec (soubor byl zřejmě uložen nebo zkopírován jen zčásti)");
    // `errno` is passed on as a cause only for a failed open or read; for other codes it need not
    // have anything to do with the failure.
    fail_archive(code, system, code == ZIP_ER_OPEN || code == ZIP_ER_READ ? ZIP_ET_SYS : ZIP_ET_NONE);
}

ZipReader::~ZipReader() {
    // Discard, not close: the archive was opened for reading, and there is nothing to write back.
    zip_discard(archive_);
}

std::vector<std::string> ZipReader::names() const {
    std::vector<std::string> names;
    for (const auto& [name, index] : entries_) names.push_back(name);
    return names;
}

std::uint64_t ZipReader::index_of(const std::string& name) const {
    // The first match wins where two raw names decode to the same text.
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == name; });
    if (found == entries_.end()) fail("{}", czech_cause(ZIP_ER_NOENT));
    return found->second;
}

void ZipReader::read(const std::string& name, std::uint64_t limit,
                     const std::function<bool(std::string_view)>& seen) const {
    read_at(index_of(name), limit, seen);
}

void ZipReader::read_at(std::uint64_t index, std::uint64_t limit,
                        const std::function<bool(std::string_view)>& seen) const {
    const auto too_large = [&] {
        fail_damaged(
            fmt::format("soubor v archivu se rozbaluje do velikosti, jakou žádná záloha nemá (více než {} MB); archiv "
                        "je poškozený nebo podvržený",
                        limit >> 20));
    };
    zip_stat_t stat;
    // A stated size over the limit fails before anything is unpacked. A missing or smaller one
    // proves nothing, so the loop below counts for itself.
    if (zip_stat_index(archive_, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > limit)
        too_large();
    const Entry entry = open_entry(archive_, index);
    std::vector<char> buffer(1 << 20);
    std::uint64_t unpacked = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0) fail_archive(zip_file_get_error(entry.get()));
        if (read == 0) break;
        unpacked += static_cast<std::uint64_t>(read);
        // The size that the archive states is the archive's word only.
        if (unpacked > limit) too_large();
        // Called after the limit check, so `seen` never gets a piece that crosses it. The view
        // points into the reused buffer and holds only during the call. Stopping here skips the
        // checksum, which libzip compares at the entry's end.
        if (seen && !seen(std::string_view(buffer.data(), static_cast<std::size_t>(read)))) break;
    }
}

std::uint64_t ZipReader::unpacking_bound(const std::string& name) const {
    return bound_at(index_of(name));
}

std::uint64_t ZipReader::bound_at(std::uint64_t index) const {
    // A little above the roughly 1032 to 1 that deflate can reach, so a sound entry is not
    // refused.
    constexpr std::uint64_t deflate_ratio = 1100;
    constexpr std::uint64_t least = std::uint64_t{64} << 20;
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE)) return least;
    // An entry of 1,000,000 packed bytes may unpack to 1,100,000,000. One of 10,000 would get
    // 11,000,000, so the floor of 67,108,864 bytes (64 MiB) applies instead.
    return std::max(least, stat.comp_size * deflate_ratio);
}

void ZipReader::check_all() const {
    // By index: a name that two entries share would hide the second.
    for (const auto& entry : entries_) read_at(entry.second, bound_at(entry.second));
}

std::optional<std::string> ZipReader::read_small(const std::string& name, std::size_t limit) const {
    const Entry entry = open_entry(archive_, index_of(name));
    // One byte more than allowed tells a full entry from one too long. With a limit of 10, ten
    // bytes leave room for the read that returns 0, while an eleventh makes `filled` exceed the
    // limit.
    std::string content(limit + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), content.data() + filled, content.size() - filled);
        if (read < 0) fail_archive(zip_file_get_error(entry.get()));
        if (read == 0) break;
        filled += static_cast<std::size_t>(read);
        if (filled > limit) return std::nullopt;
    }
    content.resize(filled);
    return content;
}

}  // namespace talvoran::backup
