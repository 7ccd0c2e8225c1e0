/*
 * Finds elements in an XML answer by plain string search, without parsing it. Names are tried
 * under a list of prefixes in order, and the first prefix that gives a result ends the search. The
 * fault test builds on the single-element search. The functions share no state, and a missing
 * element is an ordinary result, not an error.
 */
#include "features/drug_agency/soap_text.h"

#include <array>

#include "core/text.h"

namespace talvoran::drug_agency {

namespace {

// The character after the name must end it, so a search for Stav passes over StavPoukazu. An
// opening tag without a closing one is skipped and the search goes on behind it.
std::optional<std::string> find_with_prefix(std::string_view document, std::string_view prefix, std::string_view name) {
    const std::string start = "<" + std::string(prefix) + std::string(name);
    const std::string end = "</" + std::string(prefix) + std::string(name) + ">";
    for (std::size_t at = document.find(start); at != std::string_view::npos;
         at = document.find(start, at + start.size())) {
        const std::size_t after = at + start.size();
        // front() below needs at least one character.
        if (after >= document.size()) continue;
        const std::string_view rest = document.substr(after);
        if (rest.starts_with("/>")) return std::string();
        const char next = rest.front();
        if (next != '\t' && next != '\n' && next != '\r' && next != ' ' && next != '>' && next != '/') continue;
        const std::size_t tag_end = document.find('>', after);
        if (tag_end == std::string_view::npos) continue;
        const std::size_t content = tag_end + 1;
        const std::size_t closing = document.find(end, content);
        if (closing == std::string_view::npos) continue;
        return trim(document.substr(content, closing - content));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_soap_element_text(std::string_view document, std::string_view name) {
    static constexpr std::array<std::string_view, 9> prefixes = {
        "ns:", "er:", "cuep:", "erp2:", "ns2:", "ns3:", "soap:", "soapenv:", ""};
    // Prefix order outranks position: an ns: element late in the document wins over an er: one
    // before it.
    for (const auto prefix : prefixes) {
        if (auto found = find_with_prefix(document, prefix, name)) return found;
    }
    return std::nullopt;
}

std::vector<std::string_view> collect_soap_elements(std::string_view document, std::string_view name) {
    for (const std::string_view prefix : {"ns:", "er:", "erp2:", ""}) {
        const std::string start = "<" + std::string(prefix) + std::string(name);
        const std::string end = "</" + std::string(prefix) + std::string(name) + ">";
        std::vector<std::string_view> found;
        for (std::size_t at = document.find(start); at != std::string_view::npos;) {
            const std::size_t after = at + start.size();
            const char next = after < document.size() ? document[after] : '\0';
            if (next == '\t' || next == '\n' || next == '\r' || next == ' ' || next == '>') {
                const std::size_t closing = document.find(end, at);
                if (closing != std::string_view::npos) {
                    found.push_back(document.substr(at, closing + end.size() - at));
                    // The search resumes behind the closing tag, so the results do not overlap.
                    // They are views into the document, which must outlive them.
                    at = document.find(start, closing + end.size());
                    continue;
                }
            }
            at = document.find(start, after);
        }
        if (!found.empty()) return found;
    }
    return {};
}

bool soap_answer_accepted(std::string_view status, std::string_view response_xml) {
    // HTTP_2 and two more characters make eight, as in HTTP_200.
    if (status.size() != 8 || !status.starts_with("HTTP_2")) return false;
    for (const std::string_view fault : {"faultstring", "ChybaText"}) {
        const auto text = find_soap_element_text(response_xml, fault);
        // An empty fault element does not count as a fault.
        if (text && !text->empty()) return false;
    }
    return true;
}

}  // namespace talvoran::drug_agency
