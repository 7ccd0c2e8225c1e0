#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/code_pages.h"
#include "platform/files.h"

namespace talvoran::test {

/// The text in a code page, as the insurers' files are written.
std::string in_code_page(std::string_view text, CodePage page);

/// A zip archive of the given entries, made by a program that shares no code with ours.
void write_zip(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace talvoran::test
