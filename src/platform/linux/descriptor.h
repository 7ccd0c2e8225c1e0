#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace talvoran::platform {

/// An open file, closed at the end of its scope.
class Descriptor {
public:
    /// Takes the result of the call that opened it, and fails when that call did.
    explicit Descriptor(int result);
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return descriptor_; }
    void write_all(std::string_view bytes) const;
    std::string read_all() const;
    /// Nothing when more than `limit` bytes are there; no more than that is ever read.
    std::optional<std::string> read_at_most(std::size_t limit) const;
    void rewind() const;

private:
    int descriptor_;
};

struct Pipe {
    Descriptor reading;
    Descriptor writing;
};

/// Both ends are closed in started programs unless handed to them as one of their streams.
Pipe open_pipe();

}  // namespace talvoran::platform
