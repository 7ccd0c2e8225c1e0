#include "features/backup/zip_archive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <list>
#include <memory>

#include "core/failure.h"

namespace talvoran::backup {
namespace {

std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Entry open_entry(zip_t* archive, const std::string& name) {
    const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) fail("{}", zip_strerror(archive));
    Entry entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry) fail("{}", zip_strerror(archive));
    return entry;
}

/// What libzip needs to read a `ZipEntryStream`; the failure of its `read` waits here for `write_zip` to throw it.
struct StreamSource {
    explicit StreamSource(const ZipEntryStream& source) : stream(source) {}
    ~StreamSource() { zip_error_fini(&error); }

    const ZipEntryStream& stream;
    std::exception_ptr failure;
    zip_error_t error{};

    static zip_int64_t call(void* context, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<StreamSource*>(context);
        switch (command) {
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_READ:
                try {
                    return static_cast<zip_int64_t>(self.stream.read(static_cast<char*>(data), length));
                } catch (...) {
                    self.failure = std::current_exception();
                    zip_error_set(&self.error, ZIP_ER_READ, 0);
                    return -1;
                }
            case ZIP_SOURCE_STAT: {
                // No size: libzip then writes the entry with ZIP64 sizes, whatever length it reaches.
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->mtime = std::time(nullptr);
                stat->valid |= ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self.error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

}  // namespace

void write_zip(const fs::path& target, const std::vector<ZipEntryFile>& files, const std::vector<ZipEntryText>& texts,
               const std::vector<ZipEntryStream>& streams) {
    int code = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) fail("{}", error_text(code));
    const auto added = [&](zip_source_t* source, const std::string& name) {
        if (!source) return;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    };
    for (const auto& file : files) added(zip_source_file(archive, file.source.c_str(), 0, -1), file.name);
    // libzip calls these until `zip_close` or `zip_discard`.
    std::list<StreamSource> sources;
    for (const auto& stream : streams) {
        auto& source = sources.emplace_back(stream);
        added(zip_source_function(archive, &StreamSource::call, &source), stream.name);
    }
    for (const auto& text : texts)
        added(zip_source_buffer(archive, text.content.data(), text.content.size(), 0), text.name);
    const auto discarded = [&] {
        const std::string cause = zip_strerror(archive);
        zip_discard(archive);
        for (const auto& source : sources) {
            if (source.failure) std::rethrow_exception(source.failure);
        }
        fail("{}", cause);
    };
    // The entries are read only now, while the archive is written.
    const auto entries = files.size() + texts.size() + streams.size();
    if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(entries)) discarded();
    if (zip_close(archive) != 0) discarded();
}

ZipReader::ZipReader(const fs::path& archive) {
    int code = 0;
    archive_ = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) fail("{}", error_text(code));
}

ZipReader::~ZipReader() {
    zip_discard(archive_);
}

std::vector<std::string> ZipReader::names() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS)) {
            names.emplace_back(name);
        }
    }
    return names;
}

void ZipReader::extract(const std::string& name, const fs::path& target,
                        const std::function<void(std::string_view)>& seen) const {
    const Entry entry = open_entry(archive_, name);
    const std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(target.c_str(), "wbx"), std::fclose);
    if (!out) fail("{}", std::strerror(errno));
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (read < 0) fail("{}", zip_file_strerror(entry.get()));
        if (read == 0) break;
        if (seen) seen(std::string_view(buffer.data(), static_cast<std::size_t>(read)));
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out.get()) !=
            static_cast<std::size_t>(read)) {
            fail("{}", std::strerror(errno));
        }
    }
    if (std::fflush(out.get()) != 0) fail("{}", std::strerror(errno));
}

std::optional<std::string> ZipReader::read_small(const std::string& name, std::size_t limit) const {
    const Entry entry = open_entry(archive_, name);
    std::string content(limit + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(entry.get(), content.data() + filled, content.size() - filled);
        if (read < 0) fail("{}", zip_file_strerror(entry.get()));
        if (read == 0) break;
        filled += static_cast<std::size_t>(read);
        if (filled > limit) return std::nullopt;
    }
    content.resize(filled);
    return content;
}

}  // namespace talvoran::backup
