#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/folders.h"

struct zip;

// Zip files through libzip, streamed from and to disk, with ZIP64 where the sizes need it. Failures say in Czech what
// is wrong with the archive; callers put what they were doing before them.
namespace talvoran::backup {

struct ZipEntryFile {
    std::string name;
    fs::path source;
};

struct ZipEntryText {
    std::string name;
    std::string content;
};

/// Content of unknown length, packed as `read` gives it: at most `size` bytes into `buffer`, and 0 at the end. What
/// `read` fails with fails the archive, unchanged. `read` is called on a thread of its own, and the content is
/// compressed on several, so that whoever writes it waits for no compression.
struct ZipEntryStream {
    std::string name;
    std::function<std::size_t(char* buffer, std::size_t size)> read;
};

/// Writes a new archive at `target`, replacing a file there.
void write_zip(const fs::path& target, const std::vector<ZipEntryFile>& files, const std::vector<ZipEntryText>& texts,
               const std::vector<ZipEntryStream>& streams = {});

/// An archive open for reading.
class ZipReader {
public:
    explicit ZipReader(const fs::path& archive);
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    /// Full names in the archive's own order, folders included, in UTF-8. A name without the UTF-8 flag is in the
    /// code page of the computer that packed it: CP852 on a Czech one.
    std::vector<std::string> names() const;
    /// Unpacks the entry piece by piece, each shown to `seen` as it comes, and checks its CRC at the end; `seen`
    /// answering false ends the reading there. An entry that unpacks to more than `limit` bytes fails, however
    /// small its archive.
    void read(const std::string& name, std::uint64_t limit,
              const std::function<bool(std::string_view)>& seen = {}) const;
    /// The most that a sound entry of the archive unpacks to: deflate makes at most about a thousandth of it.
    std::uint64_t unpacking_bound(const std::string& name) const;
    /// Reads every entry through, so that a damaged one fails before anything is read from it.
    void check_all() const;
    /// At most `limit` bytes; a longer entry is nothing.
    std::optional<std::string> read_small(const std::string& name, std::size_t limit) const;

private:
    /// The entry of one of `names()`; none fails as missing.
    std::uint64_t index_of(const std::string& name) const;
    void read_at(std::uint64_t index, std::uint64_t limit,
                 const std::function<bool(std::string_view)>& seen = {}) const;
    std::uint64_t bound_at(std::uint64_t index) const;

    ::zip* archive_ = nullptr;
    /// Each entry's name as `names()` gives it, with its index.
    std::vector<std::pair<std::string, std::uint64_t>> entries_;
};

}  // namespace talvoran::backup
