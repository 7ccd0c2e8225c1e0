/*
 * Owns a file descriptor and moves whole contents through it. Reads and writes that a signal
 * interrupts are repeated, and both start at the current position, which `rewind` puts back to the
 * beginning.
 */
#include "platform/linux/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "platform/linux/system_error.h"

namespace talvoran::platform {

Descriptor::Descriptor(int result) : descriptor_(checked(result)) {}

Descriptor::~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
}

void Descriptor::write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
        // `write` may take only part of the bytes; the loop goes on with the rest.
        const auto count = checked(TEMP_FAILURE_RETRY(write(descriptor_, bytes.data(), bytes.size())));
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

std::string Descriptor::read_all() const {
    // No size exceeds this limit, so there is always a result to dereference.
    return *read_at_most(std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> Descriptor::read_at_most(std::size_t limit) const {
    struct stat status {};
    checked(fstat(descriptor_, &status));
    // Only a regular file tells its size in advance; for a pipe the loop alone keeps the limit.
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > limit) return std::nullopt;
    std::string bytes;
    if (S_ISREG(status.st_mode)) bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    while (const auto count = checked(TEMP_FAILURE_RETRY(read(descriptor_, buffer, sizeof buffer)))) {
        // It may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(count) > limit) return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

Pipe open_pipe() {
    int ends[2] = {-1, -1};
    // The flag is set as the pipe is made, so a program that another thread starts meanwhile
    // cannot inherit the ends.
    checked(pipe2(ends, O_CLOEXEC));
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

void Descriptor::rewind() const {
    checked(lseek(descriptor_, 0, SEEK_SET));
}

}  // namespace talvoran::platform
