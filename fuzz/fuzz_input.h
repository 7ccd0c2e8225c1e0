#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "platform/folders.h"

namespace talvoran::fuzz {

/// The input's bytes; the first few may choose among a reader's variants, so that one corpus covers them all.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    /// A number below `count` taken from the next byte, 0 when none is left.
    std::size_t choose(std::size_t count) {
        if (rest_.empty()) return 0;
        const auto byte = static_cast<unsigned char>(rest_.front());
        rest_.remove_prefix(1);
        return byte % count;
    }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

/// A reader may refuse its input with our failure; anything else that it throws escapes and is reported.
template <class Step>
void refusal_allowed(Step&& step) {
    try {
        step();
    } catch (const Failure&) {
    }
}

/// A folder of this run for readers that take a file, removed at the end.
inline const fs::path& scratch_folder() {
    // Never destroyed, so that it is still there when the run ends.
    static const fs::path* folder = [] {
        std::string name = (fs::temp_directory_path() / "talvoran-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratch_folder(), ignored);
        });
        return new fs::path(name);
    }();
    return *folder;
}

}  // namespace talvoran::fuzz
