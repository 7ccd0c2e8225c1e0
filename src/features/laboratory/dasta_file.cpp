/*
 * Reads DASTA laboratory files with libxml2 and turns them into patients, their results and the
 * single items. A file is parsed and its root checked, then the walk goes from sender to patient
 * to test, with separate paths for the DS3 and DS4 layouts. Tests with the same date and time are
 * gathered into one result, and numeric values are judged against their limits on the way. Node
 * pointers are borrowed from the parsed document, so it must outlive the walk; what is returned
 * holds its own strings.
 */
#include "features/laboratory/dasta_file.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"

namespace talvoran::laboratory {

void DastaResultItem::describe(Fields& f) {
    f.record("DastaResultItem");
    f.field("code", code);
    f.field("name", name);
    f.field("value", value);
    f.field("unit", unit);
    f.field("scaleBar", scale_bar);
    f.field("refMin", ref_min);
    f.field("refMax", ref_max);
    f.field("flag", flag);
    f.field("note", note);
}

namespace {

// Frees the whole tree at once, so no node pointer may be used after its Document is gone. A null
// document never reaches this call, as unique_ptr skips the deleter for it.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

Document parse(std::string_view bytes) {
    // No DTD load, no entity substitution, no network: the file is data, never a reference to more of it.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    // Malformed XML gives null, because the recover option is not set. The result is then an empty
    // Document, which root_of and read_dasta_file both test for.
    return Document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
}

// In libxml2 the name excludes a declared namespace prefix, so elements match with or without one.
// The view points into the tree and is not a copy.
std::string_view local_name(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
    std::vector<const xmlNode*> found;
    // A null node gives an empty list, so callers can walk down through an optional element
    // without testing each step.
    if (node == nullptr) return found;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && local_name(child) == name) found.push_back(child);
    }
    return found;
}

const xmlNode* child(const xmlNode* node, std::string_view name) {
    if (node == nullptr) return nullptr;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && local_name(c) == name) return c;
    }
    return nullptr;
}

std::string content_of(const xmlNode* node) {
    // libxml2 allocates this text and leaves it to the caller, so it is copied into value before
    // it is freed. It joins the text of all nested elements, not only the node's own.
    xmlChar* text = xmlNodeGetContent(node);
    std::string value = text == nullptr ? "" : reinterpret_cast<const char*>(text);
    xmlFree(text);
    return value;
}

/// The child element of that name, else the attribute; trimmed, and empty when missing.
std::string field(const xmlNode* node, std::string_view name) {
    // This lets calls nest, as in field(child(block, "skala"), "s4"): a missing parent simply
    // reads as empty.
    if (node == nullptr) return {};
    // An element that is present but empty still wins, and the attribute of the same name is not
    // consulted.
    if (const xmlNode* element = child(node, name)) return trim(content_of(element));
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
        if (std::string_view(reinterpret_cast<const char*>(attribute->name)) == name) {
            // The cast works because libxml2 gives attributes and nodes the same leading members,
            // and xmlNodeGetContent looks at the type stored there.
            return trim(content_of(reinterpret_cast<const xmlNode*>(attribute)));
        }
    }
    return {};
}

std::string first_non_empty(std::string a, std::string b) {
    return a.empty() ? std::move(b) : std::move(a);
}

const xmlNode* root_of(const Document& document) {
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    return root != nullptr && local_name(root) == "dasta" ? root : nullptr;
}

std::string version_of(const xmlNode* root) {
    // Only a version that begins with "04" selects the DS4 layout; a missing or unfamiliar one is
    // read as DS3.
    return field(root, "verze_ds").starts_with("04") ? "DS4" : "DS3";
}

std::string qualifier_of(std::string_view mark) {
    if (mark == "M") return "<";
    if (mark == "V") return ">";
    return "";
}

/// Date and time of "2024-03-01T08:15:00+01:00"; the zone is dropped.
struct Moment {
    std::string date;
    std::optional<std::string> time;
};

std::optional<Moment> read_moment(std::string_view text) {
    const auto t = text.find('T');
    // Without a "T" the position is npos and the whole text is taken as the date.
    const auto date = Date::parse_iso(text.substr(0, t));
    if (!date) return std::nullopt;
    Moment moment{date->iso(), std::nullopt};
    if (t != std::string_view::npos) {
        std::string_view time = text.substr(t + 1);
        // The zone is sought only after the "T", so the dashes of the date can't be mistaken for
        // it: "08:15:00+01:00" becomes "08:15:00". A time that can't be parsed is left out, and
        // the date is kept.
        time = time.substr(0, time.find_first_of("+-Z"));
        if (const auto parsed = parse_time_hms(time)) moment.time = parsed->full;
    }
    return moment;
}

std::string value_of_structure(const xmlNode* block) {
    std::vector<std::string> rows;
    for (const xmlNode* row : children(block, "vrs_h")) {
        std::vector<std::string> parts;
        // Empty parts are skipped so that no double spaces appear. A row with the text "A", the
        // mark "V" and the number "5" reads "A >5", and rows are separated by semicolons.
        for (std::string part :
             {field(row, "hodnota1_text"), qualifier_of(field(row, "priznak2_kvant")) + field(row, "hodnota2_cislo"),
              field(row, "hodnota2_text")}) {
            if (!part.empty()) parts.push_back(std::move(part));
        }
        if (!parts.empty()) rows.push_back(join(parts, " "));
    }
    return join(rows, "; ");
}

DastaResultItem read_item(const xmlNode* test) {
    DastaResultItem item;
    item.code = field(test, "klic_nclp");
    item.name = first_non_empty(field(test, "nazev_lclp"), item.code);
    const xmlNode* block = nullptr;
    // Takes the first child element whose name begins with "vr"; its full name then decides how
    // the value is read. If there is none, block stays null, the reads below give empty text and
    // the item ends with the placeholder.
    for (const xmlNode* c = test->children; c != nullptr && block == nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && local_name(c).starts_with("vr")) block = c;
    }
    const std::string_view kind = block == nullptr ? "" : local_name(block);
    if (kind == "vrn") {
        const std::string qualifier = qualifier_of(field(block, "priznak_kvant"));
        const std::string number = field(block, "hodnota");
        item.value = qualifier + number;
        // The unit is looked for in the value block, then in the block's names, then in the names
        // of the test itself.
        item.unit = first_non_empty(field(block, "jednotka"), first_non_empty(field(child(block, "nazvy"), "jednotka"),
                                                                              field(child(test, "nazvy"), "jednotka")));
        const xmlNode* scale = child(block, "skala");
        item.ref_min = field(scale, "s4");
        item.ref_max = field(scale, "s5");
        // judge_item reads ref_min and ref_max from the item, so both must be set before this
        // call.
        judge_item(item, qualifier, number, field(scale, "s3"), field(scale, "s6"));
    } else if (kind == "vrx") {
        item.value = field(block, "hodnota_nt");
    } else if (kind == "vrf") {
        item.value = first_non_empty(field(block, "hodnota_text"), field(block, "hodnota_kod"));
    } else if (kind == "vrs") {
        item.value = value_of_structure(block);
    } else {
        item.value = first_non_empty(field(block, "text"), field(block, "ptext"));
        if (item.value.empty()) item.value = "(nelze zobrazit, viz soubor)";
    }
    item.note = field(block, "pozn");
    return item;
}

std::string report_text(const xmlNode* node) {
    return first_non_empty(field(node, "text"), field(node, "ptext"));
}

DastaPatient read_patient(const xmlNode* ip, const std::string& sender, bool ds4, const std::string& file_day) {
    DastaPatient patient;
    patient.sender = sender;
    // The patient's identifier stands in when no birth number is given.
    patient.birth_number = first_non_empty(field(ip, "rodcis"), field(ip, "id_pac"));
    patient.name = trim(field(ip, "prijmeni") + " " + field(ip, "jmeno"));

    std::vector<const xmlNode*> tests;
    std::vector<std::string> texts;
    const auto add_text = [&](const xmlNode* node) {
        if (auto text = report_text(node); !text.empty()) texts.push_back(std::move(text));
    };
    // The layouts differ in where they nest tests and reports: DS4 keeps both under ku and ku_z,
    // while DS3 keeps tests under v and reports under v or directly under the patient.
    if (ds4) {
        for (const xmlNode* ku : children(ip, "ku")) {
            for (const xmlNode* group : children(ku, "ku_z")) {
                add_text(group);
                for (const xmlNode* test : children(group, "ku_z_lab")) tests.push_back(test);
            }
        }
    } else {
        for (const xmlNode* v : children(ip, "v")) {
            for (const xmlNode* test : children(v, "vr")) tests.push_back(test);
            for (const xmlNode* z : children(v, "z")) add_text(z);
        }
        for (const xmlNode* z : children(ip, "z")) add_text(z);
    }

    // The day of the file stands in for tests whose own date can't be read. If it is unreadable
    // too, the date is empty and there is no time.
    const Moment fallback = read_moment(file_day).value_or(Moment{});
    for (const xmlNode* test : tests) {
        const Moment moment = read_moment(field(test, "dat_du")).value_or(fallback);
        // Results stay in the order in which their moments first appear. Tests at 08:15, 09:00 and
        // 08:15 give two results, the first with two items. Two missing times count as equal.
        auto same = std::find_if(patient.results.begin(), patient.results.end(),
                                 [&](const DastaResult& r) { return r.date == moment.date && r.time == moment.time; });
        if (same == patient.results.end()) {
            patient.results.push_back(DastaResult{moment.date, moment.time, {}, {}});
            // push_back may move the vector's elements, so the iterator is taken anew.
            same = patient.results.end() - 1;
        }
        same->items.push_back(read_item(test));
    }
    if (!texts.empty()) {
        // Reports carry no moment of their own here, so they go to the first result. A patient
        // with reports but no tests gets a result without items to hold them.
        if (patient.results.empty()) patient.results.push_back(DastaResult{fallback.date, fallback.time, {}, {}});
        patient.results.front().texts = std::move(texts);
    }
    return patient;
}

}  // namespace

std::optional<std::string> dasta_version_of(std::string_view bytes) {
    const Document document = parse(bytes);
    const xmlNode* root = root_of(document);
    // Broken XML and a foreign root give the same empty answer, so a caller can probe a file
    // without handling an exception; read_dasta_file fails with a separate message for each.
    if (root == nullptr) return std::nullopt;
    return version_of(root);
}

DastaFile read_dasta_file(std::string_view bytes) {
    const Document document = parse(bytes);
    if (!document) fail("soubor není platné XML");
    const xmlNode* root = root_of(document);
    if (root == nullptr) fail("soubor není ve formátu DASTA");
    DastaFile file;
    file.version = version_of(root);
    const std::string file_day = field(root, "dat_vb");
    for (const xmlNode* sender : children(root, "is")) {
        const std::string sender_name = field(child(sender, "a"), "jmeno");
        for (const xmlNode* ip : children(sender, "ip")) {
            // Each ip element becomes its own entry, and a patient who appears twice in the file
            // is not merged.
            file.patients.push_back(read_patient(ip, sender_name, file.version == "DS4", file_day));
        }
    }
    return file;
}

std::optional<double> parse_lab_number(std::string_view text) {
    // A copy is needed because the decimal comma is replaced in place below. The whole text has to
    // be one number: "5,2" gives 5.2, while "<5" and "1 200" give nothing.
    std::string normal(trim_view(text));
    if (normal.empty()) return std::nullopt;
    std::size_t at = 0;
    if (normal[at] == '+' || normal[at] == '-') ++at;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < normal.size() && is_ascii_digit(static_cast<unsigned char>(normal[at]))) ++at;
        return at - start;
    };
    std::size_t count = digits();
    if (at < normal.size() && (normal[at] == ',' || normal[at] == '.')) {
        normal[at++] = '.';
        count += digits();
    }
    // Digits on either side of the decimal mark are enough, so ",5" passes, but a lone sign or
    // mark does not.
    if (count == 0) return std::nullopt;
    if (at < normal.size() && (normal[at] == 'e' || normal[at] == 'E')) {
        ++at;
        if (at < normal.size() && (normal[at] == '+' || normal[at] == '-')) ++at;
        if (digits() == 0) return std::nullopt;
    }
    if (at != normal.size()) return std::nullopt;
    double value = 0;
    // std::from_chars doesn't accept a leading plus, so it is stepped over. The checks above
    // already turn away words such as "inf", which it would accept, and a number too large for a
    // double is refused through error.
    const char* begin = normal.data() + (normal[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, normal.data() + normal.size(), value);
    if (error != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
    return value;
}

void judge_item(DastaResultItem& item, std::string_view qualifier, std::string_view number, std::string_view s3,
                std::string_view s6) {
    // Earlier marks are cleared first, so an item can be judged again after a change and keeps no
    // stale flag when its value or limits can't be used.
    item.flag = 0;
    item.scale_bar.clear();
    const auto value = parse_lab_number(number);
    const auto low = parse_lab_number(item.ref_min);
    const auto high = parse_lab_number(item.ref_max);
    // Both limits must be numbers and in rising order; with one missing, nothing is flagged.
    if (!value || !low || !high || !(*low < *high)) return;
    const auto far_low = parse_lab_number(s3);
    const auto far_high = parse_lab_number(s6);
    // "<5" lies below a limit of 5 or more; ">5" above one of 5 or less. Otherwise they say too little.
    const auto below = [&](double limit) { return qualifier == "<" ? *value <= limit : *value < limit; };
    const auto above = [&](double limit) { return qualifier == ">" ? *value >= limit : *value > limit; };
    if (qualifier != ">" && below(*low)) {
        // The far limit counts only if it lies further out than the near one. With s3 at 2.5 and
        // ref_min at 3.5, a value of 3 gives -1 and a value of 2 gives -2. The upper side mirrors
        // this.
        item.flag = far_low && *far_low < *low && below(*far_low) ? -2 : -1;
        item.scale_bar = "*[---]";
    } else if (qualifier != "<" && above(*high)) {
        item.flag = far_high && *far_high > *high && above(*far_high) ? 2 : 1;
        // With limits 3.5 and 5.1, a value of 5.4 lands here, while exactly 5.1 is still within
        // them.
        item.scale_bar = "[---]*";
    } else if (qualifier.empty()) {
        // Only an exact value can be placed inside the range. With limits 3 and 8, "<5" might be
        // inside or below, so it gets neither bar nor flag.
        item.scale_bar = "[-*-]";
    }
}

std::string result_text(const DastaResult& result) {
    std::vector<std::string> lines;
    for (const auto& item : result.items) {
        std::string line = item.name + ":";
        const auto add = [&](const std::string& part) {
            // Empty parts add no space. A full line reads like "Na: 140 mmol/l (136 – 145) [-*-]".
            if (!part.empty()) line += " " + part;
        };
        add(item.value);
        add(item.unit);
        // One limit is enough to show the brackets, and the absent side stays blank, as in "( –
        // 5.6)".
        if (!item.ref_min.empty() || !item.ref_max.empty()) add("(" + item.ref_min + " – " + item.ref_max + ")");
        add(item.scale_bar);
        add(item.note);
        lines.push_back(std::move(line));
    }
    // The reports follow the items, each starting on a new line; the numeric flag itself is not
    // printed.
    lines.insert(lines.end(), result.texts.begin(), result.texts.end());
    return join(lines, "\n");
}

}  // namespace talvoran::laboratory
