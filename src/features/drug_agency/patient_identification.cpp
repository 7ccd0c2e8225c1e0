/*
 * Turns stored patient texts into a birth date and a street with its house number. A birth date
 * comes from the first text that parses, and the birth number is decoded when neither does. Input
 * that cannot be read gives empty strings and no failure, so callers must check for them.
 */
#include "features/drug_agency/patient_identification.h"

#include <fmt/format.h>

#include <vector>

#include "core/dates.h"
#include "core/text.h"

namespace talvoran::drug_agency {

namespace {

// The parts are views into the text and live no longer than it does. There is at least one part,
// and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::string padded(std::string_view part) {
    std::string text(part);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

std::optional<BirthDateTexts> from_date_text(std::string_view raw) {
    const std::string_view text = trim_view(raw);
    if (text.empty()) return std::nullopt;
    if (const auto parts = split(text, '-'); parts.size() == 3 && parts[0].size() == 4) {
        const std::string month = padded(parts[1]);
        // Two characters are enough for the day, so a time after it is dropped: "2024-3-05 10:00"
        // gives 2024-03-05.
        const std::string day = padded(parts[2].substr(0, 2));
        return BirthDateTexts{fmt::format("{}-{}-{}", parts[0], month, day),
                              fmt::format("{}.{}.{}", day, month, parts[0])};
    }
    if (const auto parts = split(text, '.'); parts.size() == 3 && parts[2].size() == 4) {
        const std::string day = padded(parts[0]);
        const std::string month = padded(parts[1]);
        return BirthDateTexts{fmt::format("{}-{}-{}", parts[2], month, day),
                              fmt::format("{}.{}.{}", day, month, parts[2])};
    }
    return std::nullopt;
}

std::string house_number_of(std::string_view text) {
    // A text without a slash is taken whole, because substr accepts npos as a length. "125/7"
    // gives 125, "12a" gives 12, and a text without digits is kept as it is.
    const std::string_view number = trim_view(text.substr(0, text.find('/')));
    const std::string digits = keep_ascii_digits(number);
    return digits.empty() ? std::string(number) : digits;
}

bool has_digit(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace

BirthDateTexts birth_date_from_birth_number(std::string_view first, std::string_view second,
                                            std::string_view birth_number) {
    for (const auto text : {first, second}) {
        if (auto date = from_date_text(text)) return std::move(*date);
    }
    const std::string digits = keep_ascii_digits(birth_number);
    if (digits.size() < 6) return {};
    const auto number = [&](std::size_t at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
    const int yy = number(0);
    int month = number(2);
    int day = number(4);
    // The month carries the sex and an overflow series: women have 50 added, the series 20, and
    // both together 70. So 53, 23 and 73 all mean March. The larger offsets are tested first,
    // since 73 would also pass the later tests. Values such as 40 end outside 1 to 12 and are
    // refused below.
    if (month > 70) {
        month -= 70;
    } else if (month > 50) {
        month -= 50;
    } else if (month >= 21) {
        month -= 20;
    }
    if (day >= 51 && day <= 81) day -= 50;
    // Nine digits mean the 1900s. With ten, a two-digit year above the current one belongs to the
    // last century: in 2026, 27 gives 1927 and 26 gives 2026.
    const int year = digits.size() == 9 || yy > local_today().year % 100 ? 1900 + yy : 2000 + yy;
    if (month < 1 || month > 12 || day < 1 || day > 31) return {};
    return {fmt::format("{:04}-{:02}-{:02}", year, month, day), fmt::format("{:02}.{:02}.{:04}", day, month, year)};
}

AddressParts split_address_line(std::string_view line) {
    const std::string_view text = trim_view(line);
    if (text.empty()) return {};
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos) {
        if (has_digit(text)) return {"", house_number_of(text)};
        return {std::string(text), ""};
    }
    const std::string_view tail = trim_view(text.substr(blank + 1));
    // The last word counts as a house number when it has a digit, so a street name of several
    // words without a number stays whole.
    if (!has_digit(tail)) return {std::string(text), ""};
    return {trim(text.substr(0, blank)), house_number_of(tail)};
}

}  // namespace talvoran::drug_agency
