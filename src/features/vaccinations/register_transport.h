#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/http.h"
#include "records/json.h"

namespace talvoran::vaccinations {

/// One request to the vaccination register with the doctor's certificate. Any answer, whatever its status, is a
/// response; no answer is a `Failure` with the text that the caller hands on.
HttpResponse run_isin_request(const std::string& method, const std::string& address,
                              const std::optional<std::string>& body, std::string_view certificate,
                              const std::string& password);

/// The Czech description of a register answer.
std::string isin_error_message(long status, std::string_view body);

/// A trimmed, non-empty text member of an answer; nothing when the value is no object.
std::optional<std::string> text_member(const Json& value, std::string_view key);

/// Accepted means 2xx and no error listed in the body.
bool isin_accepted(const HttpResponse& response);

}  // namespace talvoran::vaccinations
