/*
 * Turns the `<veta>` entries of a register file into rows of optional strings by plain text
 * search, without building an XML tree. A static format says which names can supply a column, in
 * order of preference, and how long each value may be. Tags are found in a lower-cased copy and
 * values are cut from the original at the same offsets, so both must keep the same length. The
 * head is read first for version and validity, then the entries are scanned front to back;
 * sorting, where the format asks for it, comes last.
 */
#include "features/codebooks/register_xml.h"

#include <algorithm>

#include "core/text.h"
#include "core/xml_text.h"

namespace talvoran::codebooks {
namespace {

constexpr std::size_t npos = std::string_view::npos;
// Version and validity attributes are looked for only in this many bytes at the start, so one
// further in goes unseen.
constexpr std::size_t head_bytes = 2000;

// Callers have lower-cased their name already, and compare the lower-cased document.
bool ends_name(std::string_view text, std::size_t at) {
    // A name cut off by the end of the text counts as complete; this test also keeps the index
    // below in range.
    if (at >= text.size()) return true;
    if (text[at] == '/' || text[at] == '>') return true;
    std::string_view rest = text.substr(at);
    return is_white_space(take_char(rest));
}

/// `<name>` in `body`, where the name must end there: `kraj` is not `kraj1960`.
std::optional<std::string> element_text(std::string_view body, std::string_view lower_body, std::string_view name) {
    // A hit on a longer name is stepped over: in `<kraj1960>1</kraj1960><kraj>5</kraj>` the search
    // for `kraj` rejects offset 0, where `1` follows the name, and settles on the second element,
    // giving `5`.
    const std::string opening = "<" + std::string(name);
    std::size_t at = 0;
    while ((at = lower_body.find(opening, at)) != npos && !ends_name(lower_body, at + opening.size())) ++at;
    if (at == npos) return std::nullopt;
    const auto tag_end = lower_body.find('>', at);
    if (tag_end == npos) return std::nullopt;
    // The closing tag must match exactly, with no space before `>`; without one the element counts
    // as absent.
    const auto closing = lower_body.find("</" + std::string(name) + ">", tag_end);
    if (closing == npos) return std::nullopt;
    // Both views share offsets, so the text is cut from `body` with its letter case intact.
    return trim_non_empty(xml_unescape(body.substr(tag_end + 1, closing - tag_end - 1)));
}

std::string_view head_of(std::string_view document) {
    if (document.size() <= head_bytes) return document;
    // Steps back while the first byte left out is a UTF-8 continuation byte, so no character is
    // split. With a two-byte character at 1999 and 2000, `end` drops to 1999 and the whole
    // character stays out.
    std::size_t end = head_bytes;
    while (end > 0 && (static_cast<unsigned char>(document[end]) & 0xC0) == 0x80) --end;
    return document.substr(0, end);
}

std::optional<std::string> first_attribute(std::string_view text, const std::vector<std::string_view>& names,
                                           std::size_t limit) {
    // The order of `names` is the order of preference, wherever the attributes stand in the text.
    for (const auto name : names)
        if (auto value = xml_attribute_value(text, name)) return truncate_chars(trim_view(*value), limit);
    return std::nullopt;
}

std::optional<std::int32_t> read_int32(std::string_view text) {
    text = trim_view(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (!is_all_digits(text)) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
        // The bound is one above INT32_MAX so that -2147483648 can pass, and the early exit keeps
        // a long run of digits from overflowing the 64-bit value. A positive 2147483648 gets
        // through here and is turned down by the range check after the sign is applied.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The validity start and end of a record, by column.
std::size_t index_of(const RegisterFormat& format, std::string_view column) {
    for (std::size_t i = 0; i < format.fields.size(); ++i)
        if (format.fields[i].column == column) return i;
    return npos;
}

}  // namespace

const RegisterFormat& marital_status_register() {
    // The two leading fields have fixed roles in parse_register_xml: an entry without the first is
    // dropped, and a missing second is filled from it. `dat_vb` stands in both name lists, so a
    // file that carries just that date reports it as version and as validity start.
    static const RegisterFormat format{"cis_uzis_stav",
                                       {"verze_cis", "verze", "dat_vb", "id_cis"},
                                       {"dat_od", "platnost_od", "plati_od", "dat_vb"},
                                       {{"kod", {"kod", "klic", "code"}, 10},
                                        {"popis", {"popis", "nazev", "text", "hodnota"}, 150},
                                        {"zkraceny", {"zkraceny", "zkratka", "zkr", "konstanta"}, 60},
                                        {"platnost_od", {"plati_od", "platnost_od", "platnostod", "dat_od"}, 30},
                                        {"platnost_do", {"plati_do", "platnost_do", "platnostdo", "dat_do"}, 30}},
                                       false,
                                       true};
    return format;
}

const RegisterFormat& region_register() {
    // Sorting looks up `plati_od` and `plati_do` by column name and uses the indexes unchecked, so
    // both must stay among the fields while the sort flag is set.
    static const RegisterFormat format{"cis_kraj_okres",
                                       {"uzis_verze", "verze_cis", "verze", "ver_nclp", "dat_gen"},
                                       {"u_plati_od", "dat_od", "platnost_od", "plati_od", "dat_gen"},
                                       {{"kod", {"kod"}, 15},
                                        {"nazev", {"nazev", "popis"}, 150},
                                        {"nazev_zkraceny", {"nazev_zkraceny", "zkraceny", "zkratka"}, 20},
                                        {"oblast", {"oblast"}, 10},
                                        {"kraj_v_oblasti", {"kraj_v_oblasti"}, 10},
                                        {"okres_v_kraji", {"okres_v_kraji"}, 10},
                                        {"kraj", {"kraj"}, 10},
                                        {"kraj1960", {"kraj1960"}, 10},
                                        {"okres", {"okres"}, 10},
                                        {"okres1960", {"okres1960"}, 10},
                                        {"plati_od", {"plati_od", "platnost_od"}, 30},
                                        {"plati_do", {"plati_do", "platnost_do"}, 30}},
                                       true,
                                       false};
    return format;
}

const RegisterFormat& municipality_register() {
    // `zujedn` takes the `cobuz` value when its own name yields nothing, while `cobuz` is still
    // stored as a column of its own.
    static const RegisterFormat format{"cis_obce",
                                       {"uzis_verze", "verze_cis", "verze", "ver_nclp", "dat_gen"},
                                       {"u_plati_od", "dat_od", "platnost_od", "plati_od", "dat_gen"},
                                       {{"zujedn", {"zujedn", "cobuz"}, 15},
                                        {"nazev_obce", {"nazob", "nazev"}, 150},
                                        {"psc", {"psc"}, 10},
                                        {"orp", {"orp"}, 10},
                                        {"pou", {"pou"}, 10},
                                        {"cobuz", {"cobuz"}, 15},
                                        {"krajn", {"krajn"}, 10},
                                        {"kraj", {"kraj"}, 10},
                                        {"okresn", {"okresn"}, 10},
                                        {"okres", {"okres"}, 10},
                                        {"kodpr", {"kodpr"}, 10},
                                        {"kampr", {"kampr"}, 15},
                                        {"kamzuj", {"kamzuj"}, 15},
                                        {"kdypr", {"kdypr"}, 30},
                                        {"tuz", {"tuz"}, 10},
                                        {"skupla1", {"skupla1"}, 5},
                                        {"skupla2", {"skupla2"}, 5},
                                        {"plati_od", {"plati_od", "platnost_od"}, 30},
                                        {"plati_do", {"plati_do", "platnost_do"}, 30}},
                                       true,
                                       false};
    return format;
}

// Codes match exactly, case included. The pointer refers to a function-local static, so it stays
// valid while the program runs and must not be deleted; an unknown code gives null.
const RegisterFormat* register_format(std::string_view code) {
    if (code == "stav") return &marital_status_register();
    if (code == "krajokres") return &region_register();
    if (code == "obec" || code == "obce") return &municipality_register();
    return nullptr;
}

UzisParseResult parse_register_head(std::string_view document, const RegisterFormat& format) {
    const std::string_view head = head_of(document);
    return {first_attribute(head, format.version_names, 40), first_attribute(head, format.validity_names, 30), {}};
}

UzisParseResult parse_register_xml(std::string_view document, const RegisterFormat& format, std::size_t most) {
    UzisParseResult result = parse_register_head(document, format);
    // One lower-cased copy; ASCII folding keeps every position.
    const std::string lower = ascii_lower(document);
    const std::string_view scan = lower;
    bool closing_seen = true;

    // There is no step in the loop header: each path must move `at` past the current entry or
    // break, or the same entry would be found again. Only kept records count towards `most`, and
    // with 0 just the head is read.
    for (std::size_t at = 0; result.records.size() < most;) {
        at = scan.find("<veta", at);
        if (at == npos) break;
        // A longer tag name that merely begins with `veta` is passed over by the five characters
        // of `<veta`.
        if (!ends_name(scan, at + 5)) {
            at += 5;
            continue;
        }
        const auto tag_end = scan.find('>', at);
        if (tag_end == npos) break;
        // The slice stops short of `>`, so a self-closing entry ends in a slash here; it has no
        // body and can supply values through attributes only.
        const std::string_view tag = document.substr(at, tag_end - at);
        std::string_view body;
        std::string_view lower_body;
        if (trim_end(tag).ends_with('/')) {
            at = tag_end + 1;
        } else {
            // Once no closing tag follows, none follows any later entry either.
            const auto closing = closing_seen ? scan.find("</veta>", tag_end) : npos;
            // An entry without a closing tag still gives its attributes, and scanning resumes
            // right after its opening tag.
            if (closing == npos) {
                closing_seen = false;
                at = tag_end + 1;
            } else {
                body = document.substr(tag_end + 1, closing - tag_end - 1);
                lower_body = scan.substr(tag_end + 1, closing - tag_end - 1);
                at = closing + 7;
            }
        }

        const auto lookup = [&](const std::vector<std::string_view>& names,
                                std::size_t limit) -> std::optional<std::string> {
            // Each name is tried as an attribute, then as a child element, before the next name
            // gets a turn. A blank value does not end the search: `kod="" klic="5"` yields `5` as
            // the key in the marital status list.
            for (const auto name : names) {
                auto value = xml_attribute_value(tag, name);
                if (!value && !body.empty()) value = element_text(body, lower_body, name);
                if (value) {
                    if (auto trimmed = trim_non_empty(*value)) return truncate_chars(*trimmed, limit);
                }
            }
            return std::nullopt;
        };

        RegisterRecord record;
        record.reserve(format.fields.size() + 1);
        for (const RegisterField& field : format.fields) record.push_back(lookup(field.names, field.limit));
        if (!record[0]) continue;
        if (!record[1]) record[1] = record[0];
        if (format.with_order) {
            auto order = lookup({"poradi", "por"}, 1000);
            // An order that is missing or not a 32-bit number falls back on the key, then on the
            // number of records kept so far: a third record with key `A` and no order gets 2.
            std::optional<std::int32_t> number = order ? read_int32(*order) : std::nullopt;
            if (!number) number = read_int32(*record[0]);
            record.push_back(std::to_string(number.value_or(static_cast<std::int32_t>(result.records.size()))));
        }
        result.records.push_back(std::move(record));
    }

    if (format.sorted_by_validity) {
        const std::size_t from = index_of(format, "plati_od");
        const std::size_t to = index_of(format, "plati_do");
        // Start dates are compared as text, which follows the calendar only for dates written year
        // first at a fixed width. A missing start sorts as empty text, ahead of the others in its
        // group, and equal starts keep their file order.
        std::stable_sort(result.records.begin(), result.records.end(), [&](const auto& a, const auto& b) {
            const bool a_ended = a[to].has_value();
            const bool b_ended = b[to].has_value();
            if (a_ended != b_ended) return a_ended;
            return a[from].value_or("") < b[from].value_or("");
        });
    }
    return result;
}

}  // namespace talvoran::codebooks
