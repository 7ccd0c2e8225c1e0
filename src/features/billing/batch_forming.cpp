/*
 * Turns a list of due care into billing documents and then cuts the documents into batches, all in
 * memory. form_documents picks one sentence type for the whole call, groups procedures and items
 * under the same kind of key, and fills one document per group through document_for, add_procedure
 * and add_item. Items whose key matches a procedure group become a Z document directly behind that
 * group's document and point at it by index; other items stand alone. split_into_batches relies on
 * this adjacency and rewrites the indexes for each batch, so it needs the list in the order
 * form_documents returned it.
 */
#include "features/billing/batch_forming.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_values.h"

namespace talvoran::billing {
namespace {

// Compared exactly with workplace_type, both to choose the batch in care_row_of and to switch
// pricing in add_procedure, so the two must keep using the same text.
constexpr std::string_view day_care_workplace = "Jednodenní péče";

bool is_dental_specialty(std::string_view specialty) {
    return specialty == "014" || specialty == "015" || specialty == "016" || specialty == "019";
}

// Blank text gives an empty string, and whatever follows the first character is dropped: " 12"
// gives "1".
std::string first_char(std::string_view text) {
    std::string_view rest = trim_view(text);
    if (rest.empty()) return {};
    std::string first;
    append_char(first, take_char(rest));
    return first;
}

// "123456/7890" becomes "1234567890". form_documents sorts by this form, so every document must
// get it from here.
std::string insured_number_of(const DueCare& care) {
    return replace_all(remove_whitespace(care.birth_number), "/", "");
}

// Tries the care's own diagnosis, then the visit's, then the patient's main one. A text that
// normalizes to nothing counts as missing, so it doesn't block the next source.
std::string diagnosis_of(const DueCare& care) {
    for (const std::string* text : {&care.diagnosis, &care.visit_diagnosis, &care.patient_main_diagnosis}) {
        if (std::string code = normalize_batch_diagnosis_code(*text); !code.empty()) return code;
    }
    return {};
}

/// One line carries at most this many procedures.
std::int32_t line_limit(std::string_view sentence_type) {
    return sentence_type == "P" ? 1 : 9;
}

using GroupKey = std::tuple<std::int64_t, std::int64_t, std::string, std::string>;

// Care with equal keys shares one document. P joins all patients of a workplace, hence the
// constant 0; E also separates by requester and request date. A missing workplace counts as 1, the
// same default as in document_for and care_row_of, so key and document agree.
GroupKey group_of(const DueCare& care, std::string_view sentence_type) {
    const std::int64_t workplace = care.workplace_id.value_or(1);
    if (sentence_type == "P") return {workplace, 0, {}, {}};
    if (sentence_type == "E") return {workplace, care.patient_id, care.requester_icz, care.request_date};
    return {workplace, care.patient_id, {}, {}};
}

// Fills the header from one care, the first of its group, so a field outside the group key, such
// as first_date, reflects that care alone. The icp, specialty and variable symbol come together
// from the care's workplace or from the fallback; a found workplace with a blank field keeps it
// blank.
FormedDocument document_for(const DueCare& care, std::string_view sentence_type, const BatchWorkplace& fallback) {
    FormedDocument document;
    document.sentence_type = sentence_type;
    document.workplace = care.workplace_id.value_or(1);
    if (sentence_type != "P") document.insured_number = insured_number_of(care);
    document.icp = care.workplace_found ? care.workplace_icp : fallback.icp;
    document.specialty = care.workplace_found ? care.workplace_specialty : fallback.specialty;
    document.variable_symbol = truncate_chars(care.workplace_found ? care.workplace_vs : fallback.variable_symbol, 6);
    // A Z document is formed with "Z" even when its items were grouped for E, so it carries no
    // requester.
    if (sentence_type == "E") {
        document.requester_icp = care.requester_icz;
        document.requester_specialty = care.requester_specialty;
        document.request_date = care.request_date;
    }
    document.first_date = care.date;
    return document;
}

// Cuts the count into lines and adds each line to the document's totals. A count of 20 gives lines
// of 9, 9 and 2 on an A or E document and twenty lines of 1 on a P document, all with the same
// care_id.
void add_procedure(FormedDocument& document, const DueCare& care) {
    // Day care is priced per procedure, not by points.
    const bool day_care = care.workplace_type == day_care_workplace;
    const std::int64_t unit_points = day_care ? 0 : care.unit_points;
    const Decimal unit_price = day_care ? parse_decimal_amount(care.day_care_price) : Decimal{};
    const std::int32_t limit = line_limit(document.sentence_type);
    // A zero or negative count is billed as one.
    std::int32_t left = std::max(care.count, 1);
    // The fallback reads the document's specialty, so document_for must have filled it already.
    const std::string specialty = is_blank(care.specialty) ? document.specialty : trim(care.specialty);
    while (left > 0) {
        const std::int32_t count = std::min(left, limit);
        left -= count;
        document.procedures.push_back({.care_id = care.id,
                                       .date = care.date,
                                       .code = care.code,
                                       .count = count,
                                       .specialty = specialty,
                                       .points = unit_points * count,
                                       .diagnosis = diagnosis_of(care),
                                       .insured_number = insured_number_of(care),
                                       .quadrant = first_char(care.quadrant),
                                       .tooth = first_char(care.tooth)});
        document.points += unit_points * count;
        // A procedure line has no price field, so a day-care amount shows only in this total. For
        // other care unit_price is zero and the loop changes nothing.
        for (std::int32_t i = 0; i < count; ++i) document.price += unit_price;
    }
}

// An item stays one line whatever its quantity, and its price is added once without multiplying.
// Its diagnosis is the item's own, with none of the fallbacks of diagnosis_of.
void add_item(FormedDocument& document, const DueCare& care) {
    const std::string group = first_char(care.group);
    const std::string increased = to_upper(trim(care.increased_reimbursement));
    FormedItem item{.care_id = care.id,
                    .date = care.date,
                    .group = group.empty() ? "1" : group,
                    .code = truncate_chars(trim(care.code), 10),
                    .quantity = care.quantity,
                    .price = parse_decimal_amount(care.price_kc).rounded(2),
                    .increased_reimbursement = increased == "D" || increased == "Z" ? increased : "",
                    .diagnosis = normalize_batch_diagnosis_code(care.diagnosis),
                    .quadrant = first_char(care.quadrant),
                    .tooth = first_char(care.tooth)};
    // The price is already rounded, so the total equals the sum of the lines: twice 10.004 adds up
    // to 20.00, not 20.01. It must be read before the item is moved below.
    document.price += item.price;
    document.items.push_back(std::move(item));
}

/// The main and secondary diagnoses of the document's visits in date order, without repeats or the primary one.
void add_secondary_diagnoses(FormedDocument& document, const std::vector<const DueCare*>& care) {
    std::set<std::int64_t> visits;
    for (const DueCare* one : care) {
        // Procedures of one visit repeat the same visit texts, so only the first is read; visit id
        // 0 is skipped.
        if (one->visit_id == 0 || !visits.insert(one->visit_id).second) continue;
        const std::string secondary = replace_all(replace_all(one->visit_secondary_diagnoses, ";", ","), "\n", ",");
        // These views point into `secondary` and the care, so both must outlive the loop below.
        std::vector<std::string_view> texts{one->visit_diagnosis};
        for (const std::string_view part : split(secondary, ',')) texts.push_back(part);
        for (const std::string_view text : texts) {
            const std::string code = normalize_batch_diagnosis_code(text);
            // Comparing with the primary diagnosis works only because form_documents sets it
            // before calling this.
            if (code.empty() || code == document.primary_diagnosis) continue;
            if (std::ranges::find(document.secondary_diagnoses, code) != document.secondary_diagnoses.end()) continue;
            // The first four codes are kept and later ones are dropped.
            if (document.secondary_diagnoses.size() < 4) document.secondary_diagnoses.push_back(code);
        }
    }
}

}  // namespace

// The order of the tests is the rule: day care wins over dental, and both win over the irregular
// flag. Care without a workplace counts as workplace 1, so it is dental when dental_workplace_id
// is 1.
CareRow care_row_of(const DueCare& care, std::optional<std::int64_t> dental_workplace_id) {
    if (care.workplace_type == day_care_workplace) return CareRow::day_care;
    if (care.workplace_type == "Stomatologie" || is_dental_specialty(trim(care.workplace_specialty)) ||
        (dental_workplace_id && care.workplace_id.value_or(1) == *dental_workplace_id)) {
        return CareRow::dental;
    }
    if (care.irregular_care) return CareRow::irregular;
    return CareRow::ordinary;
}

std::vector<FormedDocument> form_documents(const std::vector<DueCare>& care, std::string_view batch_type,
                                           const BatchWorkplace& batch_workplace) {
    // One sentence type holds for the whole call: "05" gives P, "90" and "02" give E, and any
    // other code gives A.
    const std::string sentence_type = batch_type == "05" ? "P" : (batch_type == "90" || batch_type == "02") ? "E" : "A";
    // Care comes in date, then id order, which the lines keep.
    std::map<GroupKey, std::vector<const DueCare*>> procedures;
    std::map<GroupKey, std::vector<const DueCare*>> items;
    for (const DueCare& one : care) {
        if (!one.is_item) {
            procedures[group_of(one, sentence_type)].push_back(&one);
        } else if (sentence_type != "P") {
            // In a P batch items are left out altogether.
            items[group_of(one, sentence_type)].push_back(&one);
        }
    }

    // Keeps a document and its Z together through the sort. The parent index can be set only
    // afterwards, when final positions are known.
    struct Parent {
        FormedDocument document;
        std::optional<FormedDocument> items;
    };
    std::vector<Parent> parents;
    for (const auto& [key, group] : procedures) {
        Parent parent{document_for(*group.front(), sentence_type, batch_workplace), std::nullopt};
        FormedDocument& document = parent.document;
        const DueCare& first = *group.front();
        document.primary_diagnosis = normalize_batch_diagnosis_code(first.visit_diagnosis);
        // The visit's diagnosis leads here, while diagnosis_of puts the procedure's own first.
        if (document.primary_diagnosis.empty()) document.primary_diagnosis = diagnosis_of(first);
        // A P document spans patients, so diagnoses stay on its lines.
        if (sentence_type == "P") document.primary_diagnosis.clear();
        for (const DueCare* one : group) add_procedure(document, *one);
        if (sentence_type != "P") add_secondary_diagnoses(document, group);
        if (const auto found = items.find(key); found != items.end()) {
            parent.items = document_for(*found->second.front(), "Z", batch_workplace);
            for (const DueCare* one : found->second) add_item(*parent.items, *one);
            parent.items->primary_diagnosis = document.primary_diagnosis;
            // Erasing the matched group leaves in `items` only those without procedures, which the
            // next loop turns into standalone Z documents.
            items.erase(found);
        }
        parents.push_back(std::move(parent));
    }
    for (const auto& [key, group] : items) {
        Parent alone{document_for(*group.front(), "Z", batch_workplace), std::nullopt};
        for (const DueCare* one : group) add_item(alone.document, *one);
        alone.document.primary_diagnosis = normalize_batch_diagnosis_code(group.front()->diagnosis);
        parents.push_back(std::move(alone));
    }

    // Being stable, the sort keeps ties in the order they were added, so a standalone Z follows a
    // procedure document with the same workplace, insured number and date.
    std::ranges::stable_sort(parents, [](const Parent& a, const Parent& b) {
        return std::tie(a.document.workplace, a.document.insured_number, a.document.first_date) <
               std::tie(b.document.workplace, b.document.insured_number, b.document.first_date);
    });
    std::vector<FormedDocument> documents;
    for (Parent& parent : parents) {
        documents.push_back(std::move(parent.document));
        if (parent.items) {
            // The parent was pushed just before, so it is the last element now; this must be read
            // before the Z is pushed.
            parent.items->parent = documents.size() - 1;
            documents.push_back(std::move(*parent.items));
        }
    }
    return documents;
}

// Fills batches greedily in list order. With limit 999 and 998 documents already in, a following
// pair closes the batch at 998 and opens the next one.
std::vector<std::vector<FormedDocument>> split_into_batches(std::vector<FormedDocument> documents, std::size_t limit) {
    std::vector<std::vector<FormedDocument>> batches;
    std::size_t at = 0;
    while (at < documents.size()) {
        std::vector<FormedDocument> batch;
        while (at < documents.size()) {
            // At this point `parent` still indexes the whole list, so it is compared with `at`,
            // and before the documents are moved out.
            const bool has_child = at + 1 < documents.size() && documents[at + 1].parent == at;
            const std::size_t take = has_child ? 2 : 1;
            // An empty batch takes whatever comes next, so each round of the outer loop moves
            // forward.
            if (!batch.empty() && batch.size() + take > limit) break;
            const std::size_t offset = batch.size();
            for (std::size_t i = 0; i < take; ++i) {
                FormedDocument document = std::move(documents[at + i]);
                // The parent is the first of the pair and lands at `offset`, so the index becomes
                // relative to its batch: 999 in the whole list becomes 0 at the start of the
                // second batch. A standalone Z has no index to change.
                if (document.parent) document.parent = offset;
                batch.push_back(std::move(document));
            }
            at += take;
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

}  // namespace talvoran::billing
