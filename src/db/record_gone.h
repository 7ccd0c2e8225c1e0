#pragma once

#include <string>
#include <string_view>

#include "db/error.h"

namespace talvoran {

/// One of the sentences of a record that another workstation deleted, with the record named in place of „Záznam“:
/// „Recept mezitím smazala jiná stanice; nic se neodeslalo.“
inline std::string naming_record(std::string_view subject, std::string_view sentence) {
    return std::string(subject).append(sentence.substr(sentence.find(' ')));
}

}  // namespace talvoran
