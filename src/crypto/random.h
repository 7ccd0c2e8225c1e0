#pragma once

#include <cstddef>
#include <string>

namespace talvoran {

std::string random_bytes(std::size_t count);
/// A version 4 UUID in lower case.
std::string random_uuid();

}  // namespace talvoran
