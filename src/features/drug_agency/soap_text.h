#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing the agency's documents as text: the answers are read without a parser, as the services'
// prefixes are fixed.
namespace talvoran::drug_agency {

/// The trimmed raw content of the first element of that local name, under the agency's usual prefixes. Entities are
/// not decoded. A self-closing element gives an empty text.
std::optional<std::string> find_soap_element_text(std::string_view document, std::string_view name);

/// Every whole element of that local name, under the first of the prefixes "ns:", "er:", "erp2:" and none that has
/// one. Empty elements are passed over.
std::vector<std::string_view> collect_soap_elements(std::string_view document, std::string_view name);

/// True for an HTTP 2xx answer that carries no fault.
bool soap_answer_accepted(std::string_view status, std::string_view response_xml);

}  // namespace talvoran::drug_agency
