#pragma once

#include <string>
#include <string_view>

#include "core/xml_text.h"
#include "features/drug_agency/soap_text.h"

namespace talvoran::drug_agency {

/// A request written as the agency's layouts show it: one element a line, two blanks a level.
class XmlLines {
public:
    void line(int level, std::string_view text) {
        if (!text_.empty()) text_ += '\n';
        text_.append(static_cast<std::size_t>(level) * 2, ' ');
        text_ += text;
    }
    void open(int level, std::string_view name) { line(level, "<" + std::string(name) + ">"); }
    void close(int level, std::string_view name) { line(level, "</" + std::string(name) + ">"); }
    /// A value that is already safe: a constant, a number or digits.
    void raw(int level, std::string_view name, std::string_view value) {
        line(level, "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">");
    }
    void text(int level, std::string_view name, std::string_view value) { raw(level, name, xml_escape(value)); }
    /// Left out when empty.
    void optional(int level, std::string_view name, std::string_view value) {
        if (!value.empty()) text(level, name, value);
    }

    const std::string& str() const { return text_; }

private:
    std::string text_;
};

}  // namespace talvoran::drug_agency
