#pragma once

#include <string>
#include <string_view>

namespace talvoran::platform {

/// An open file, closed at the end of its scope.
class Descriptor {
public:
    /// Takes the result of the call that opened it, and fails when that call did.
    explicit Descriptor(int result);
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return descriptor_; }
    void write_all(std::string_view bytes) const;
    std::string read_all() const;
    void rewind() const;

private:
    int descriptor_;
};

}  // namespace talvoran::platform
