#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
/// `read` fails with fails the archive, unchanged.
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

    /// Full names in the archive's own order, folders included.
    std::vector<std::string> names() const;
    /// Copies the entry to `target`, checking its CRC, and shows each piece to `seen` as it goes; `seen` answering
    /// false ends the copy there. An entry of more than `limit` bytes fails, however small its archive.
    void extract(const std::string& name, const fs::path& target, std::uint64_t limit,
                 const std::function<bool(std::string_view)>& seen = {}) const;
    /// At most `limit` bytes; a longer entry is nothing.
    std::optional<std::string> read_small(const std::string& name, std::size_t limit) const;

private:
    ::zip* archive_ = nullptr;
};

}  // namespace talvoran::backup
