#pragma once

#include <string>
#include <vector>

namespace talvoran::test {

/// An export file of the older program with these fields and rows of values; "a|b" is a repeating field.
inline std::string export_xml(const std::vector<std::string>& fields,
                              const std::vector<std::vector<std::string>>& rows) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><FMPXMLRESULT><METADATA>)";
    for (const auto& field : fields) xml += "<FIELD NAME=\"" + field + "\" TYPE=\"TEXT\"/>";
    xml += "</METADATA><RESULTSET>";
    for (const auto& row : rows) {
        xml += "<ROW>";
        for (const auto& value : row) {
            xml += "<COL>";
            std::size_t at = 0;
            for (std::size_t bar = value.find('|');; bar = value.find('|', at)) {
                xml += "<DATA>" + value.substr(at, bar - at) + "</DATA>";
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            xml += "</COL>";
        }
        xml += "</ROW>";
    }
    return xml + "</RESULTSET></FMPXMLRESULT>";
}

}  // namespace talvoran::test
