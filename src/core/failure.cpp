/*
 * Finds what refusal an exception carries by trying its types, from the program's own to the
 * library's.
 */
#include "core/failure.h"

#include <filesystem>
#include <system_error>

namespace talvoran {

Refusal refusal_of(const std::exception& cause) {
    if (const auto* failure = dynamic_cast<const Failure*>(&cause)) return failure->refusal();
    const auto* system = dynamic_cast<const std::system_error*>(&cause);
    // Other categories number their errors independently, so `file_refusal` would misread their
    // codes as errno values.
    if (system == nullptr ||
        (system->code().category() != std::generic_category() && system->code().category() != std::system_category()))
        return {};
    const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&cause);
    return file_refusal(system->code().value(), file != nullptr ? file->path1().string() : std::string());
}

}  // namespace talvoran
