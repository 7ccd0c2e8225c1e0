/*
 * Saves an edit of one billing document so that stations working on it at once do not silently
 * overwrite each other. Under the billing lock and the document's row lock, merged_lines joins the
 * lines sent, read and stored, settle brings the result to its stored form, and compare_stored
 * checks the header and secondary diagnoses. Then rewrite writes the rows and prices the document
 * from what the tables hold. The order counts: the merge gives settle its lines, and prices are
 * summed after the lines are written. A refusal along the way comes before the commit.
 */
#include "features/billing/document_update.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "core/failure.h"
#include "core/text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "db/refused_value.h"
#include "db/transaction.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_lock.h"
#include "features/billing/billing_values.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view unreadable_line_date = "2026-01-01";

// `kind` is the document's typ_vety, with "A" where it is null. In rewrite it decides which
// pricing rule applies and whether the stored points are kept.
struct DocumentContext {
    std::int64_t batch_id = 0;
    std::string kind;

    void describe(Fields& f) {
        f.field("batchId", batch_id);
        f.field("kind", kind);
    }
};

// The defaults here are used by rewrite when the batch row is missing: type 98, point value 1.02,
// no notes and no day care.
struct BatchContext {
    std::string batch_type = "98";
    std::string point_value = "1.02";
    std::string notes;
    bool day_care_workplace = false;

    void describe(Fields& f) {
        f.field("batchType", batch_type);
        f.field("pointValue", point_value);
        f.field("notes", notes);
        f.field("dayCareWorkplace", day_care_workplace);
    }
};

// "123456/7890" becomes "1234567890". Spaces and slashes go before the cut to 20 characters, so
// they do not use up the width.
std::string insured_number_of(std::string_view text) {
    return truncate_chars(trim(replace_all(replace_all(text, " ", ""), "/", "")), 20);
}

// Trims first, so " 12" gives "1"; a blank text gives nothing. Used for fields that hold a single
// character, such as the quadrant and the tooth.
std::optional<std::string> first_char_or_null(std::string_view text) {
    std::string_view rest = trim_view(text);
    if (rest.empty()) return std::nullopt;
    std::string first;
    append_char(first, take_char(rest));
    return first;
}

// The test for empty comes after trimming and cutting, so a text of spaces counts as not filled
// in.
std::optional<std::string> cut_or_null(std::string_view text, std::size_t width) {
    const std::string cut = truncate_chars(trim(text), width);
    return cut.empty() ? std::nullopt : std::optional(cut);
}

/// A V line as the document stores it.
struct ProcedureLine {
    // The row id decides in write_lines between writing over an existing row and adding a new one.
    std::optional<std::int64_t> id;
    std::string date;
    std::string code;
    std::int32_t count = 1;
    std::string specialty;
    std::int64_t points = 0;
    std::string diagnosis;
    std::string insured_number;
    std::optional<std::string> quadrant;
    std::optional<std::string> tooth;
};

/// An L line as the document stores it.
struct ItemLine {
    std::optional<std::int64_t> id;
    std::string date;
    std::string group_code;
    std::string code;
    Decimal quantity;
    Decimal amount;
    std::optional<std::string> increased;
    std::optional<std::string> diagnosis;
    std::optional<std::string> quadrant;
    std::optional<std::string> tooth;
};

/// What an edit of a document stores: its header and its G, V and L lines, settled from the input.
struct SettledDocument {
    UpdateBillingDocumentInput header;
    std::vector<std::string> secondary;
    std::vector<ProcedureLine> procedures;
    std::vector<ItemLine> items;
    // Any L line sent, even one without a code, prices the document from its items.
    bool prices_from_items = false;
    /// The secondary diagnoses stay as stored.
    bool keeps_secondary = false;
};

// Both the edit and the version that the station read go through here, so compare_stored sees two
// headers in the same form: "5.3.2024" and "2024-03-05" do not count as a change. The result's
// lines are in `procedures` and `items`; the line lists inside `header` stay empty.
SettledDocument settle(const UpdateBillingDocumentInput& input) {
    SettledDocument settled;
    UpdateBillingDocumentInput& header = settled.header;
    header.document_id = input.document_id;
    header.insured_number = insured_number_of(input.insured_number);
    // Has to be settled before the secondary diagnoses, which leave out any code equal to this
    // one, and are compared in the normalized form.
    header.primary_diagnosis = normalize_batch_diagnosis_code(input.primary_diagnosis);
    header.icp = truncate_chars(trim(input.icp), 12);
    header.specialty_code = truncate_chars(trim(input.specialty_code), 6);
    header.variable_symbol = truncate_chars(trim(input.variable_symbol), 15);
    header.requester_icp = cut_or_null(input.requester_icp, 12).value_or("");
    header.requester_specialty = cut_or_null(input.requester_specialty, 6).value_or("");
    header.request_date = parse_date_text(input.request_date).value_or("");
    settled.prices_from_items = !input.zulp_items.empty();
    settled.secondary = secondary_diagnosis_codes(input.secondary_diagnoses, header.primary_diagnosis);
    // A line without a code is skipped. A blank specialty or insured number falls back to the
    // header's, which is why the header is settled first. The count is held between 1 and 9, so 0
    // becomes 1 and 12 becomes 9, and negative points become 0.
    for (const auto& line : input.procedures) {
        std::string code = truncate_chars(trim(line.code), 10);
        if (code.empty()) continue;
        std::string specialty = truncate_chars(trim(line.specialty), 6);
        std::string insured_number = is_blank(line.insured_number) ? "" : insured_number_of(line.insured_number);
        settled.procedures.push_back({.id = line.id,
                                      .date = parse_date_text(line.date).value_or(std::string(unreadable_line_date)),
                                      .code = std::move(code),
                                      .count = std::clamp(line.count, 1, 9),
                                      .specialty = trim_or(specialty, header.specialty_code),
                                      .points = std::max<std::int64_t>(line.points, 0),
                                      .diagnosis = normalize_batch_diagnosis_code(line.diagnosis),
                                      .insured_number = insured_number.empty() ? header.insured_number : insured_number,
                                      .quadrant = first_char_or_null(line.quadrant),
                                      .tooth = first_char_or_null(line.tooth)});
    }
    // The smallest quantity that three decimals can hold. A blank, unreadable, zero or negative
    // quantity parses to at most 0 and is raised to this, while "2,5" stays 2.5. Amounts have 0 as
    // their floor instead.
    const Decimal least_quantity = *Decimal::parse("0.001");
    for (const auto& line : input.zulp_items) {
        std::string code = truncate_chars(trim(line.item_code), 10);
        if (code.empty()) continue;
        // Only "D" and "Z" are stored, in either case as typed; any other text leaves the column
        // empty instead of failing the save.
        const std::string increased = to_upper(trim(line.increased_reimbursement));
        const std::string diagnosis = normalize_batch_diagnosis_code(line.diagnosis);
        settled.items.push_back(
            {.id = line.id,
             .date = parse_date_text(line.date).value_or(std::string(unreadable_line_date)),
             .group_code = first_char_or_null(line.group_code).value_or("1"),
             .code = std::move(code),
             .quantity = std::max(parse_decimal_amount(line.quantity), least_quantity).rounded(3),
             .amount = std::max(parse_decimal_amount(line.reimbursement_kc), Decimal()).rounded(2),
             .increased = increased == "D" || increased == "Z" ? std::optional(increased) : std::nullopt,
             .diagnosis = diagnosis.empty() ? std::nullopt : std::optional(diagnosis),
             .quadrant = first_char_or_null(line.quadrant),
             .tooth = first_char_or_null(line.tooth)});
    }
    return settled;
}

/// The document's header as the detail reads it, over the columns of the document's row.
constexpr std::string_view compared_header_select =
    "SELECT COALESCE(cislo_pojistence, '') AS insured_number, COALESCE(zakladni_diagnoza, '') AS primary_diagnosis, "
    "COALESCE(icp, '') AS icp, COALESCE(odbornost_kod, '') AS specialty_code, COALESCE(variabilni_symbol, '') AS "
    "variable_symbol, COALESCE(icp_zadatele, '') AS requester_icp, COALESCE(odbornost_zadatele, '') AS "
    "requester_specialty, COALESCE(DATE_FORMAT(datum_pozadavku, '%Y-%m-%d'), '') AS request_date FROM davka_doklady";

// Built on the first call and kept for the run, so the reference stays valid for the command table
// and the comparison. The labels are what a person reads when a field is refused, while the keys
// have to match the names in UpdateBillingDocumentInput.
const std::vector<ComparedField>& compared_header_fields() {
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_header_select, Fields::of<UpdateBillingDocumentInput>(),
                           {{"insuredNumber", "Číslo pojištěnce"},
                            {"primaryDiagnosis", "Hlavní diagnóza"},
                            {"icp", "IČP"},
                            {"specialtyCode", "Odbornost"},
                            {"variableSymbol", "Variabilní symbol"},
                            {"requesterIcp", "IČP žadatele"},
                            {"requesterSpecialty", "Odbornost žadatele"},
                            {"requestDate", "Datum požadavku"}});
    return fields;
}

/// A V line's fields as the detail shows them, over its row; a date and a decimal in the form that `in_compared_form`
/// gives a line, whichever way the screen wrote them.
constexpr std::string_view compared_procedure_select =
    "SELECT COALESCE(DATE_FORMAT(datum_vykonu, '%Y-%m-%d'), '') AS date, kod_vykonu AS code, pocet AS count, "
    "COALESCE(odbornost, '') AS specialty, CAST(COALESCE(body, 0) AS SIGNED) AS points, COALESCE(diagnoza, '') AS "
    "diagnosis, COALESCE(cislo_pojistence, '') AS insured_number, COALESCE(kvadrant, '') AS quadrant, "
    "COALESCE(zub, '') AS tooth FROM davka_vykony";

// Nulls read as blank texts, so an empty field on the form is not seen as a change. The group
// falls back to '1', the same value that settle stores for a blank group. The two decimals come as
// texts in the column's own form, which stored_decimal imitates for the lines sent.
constexpr std::string_view compared_item_select =
    "SELECT COALESCE(DATE_FORMAT(datum_podani, '%Y-%m-%d'), '') AS date, COALESCE(skupina_ltpr, '1') AS group_code, "
    "kod_polozky AS item_code, CAST(mnozstvi AS CHAR) AS quantity, CAST(uhrada_kc AS CHAR) AS reimbursement_kc, "
    "COALESCE(zvysena_uhrada, '') AS increased_reimbursement, COALESCE(diagnoza, '') AS diagnosis, "
    "COALESCE(kvadrant, '') AS quadrant, COALESCE(zub, '') AS tooth FROM davka_polozky_l";

// Marks the quantity and the reimbursement as decimals and clears the mark on the other fields.
// The keys are the camel-case names of the input, not the column aliases of the query.
std::vector<ComparedField> with_decimals(std::vector<ComparedField> fields) {
    for (auto& field : fields) field.decimal = field.key == "quantity" || field.key == "reimbursementKc";
    return fields;
}

/// One kind of the document's lines: its table, its list's key, and how the form names a line of it.
struct LineKind {
    // The table is where merged_lines deletes and write_lines writes. The list is the input's key
    // for these lines, used to say where a refused value stands.
    std::string_view table;
    std::string_view list;
    /// "Počet výkonu 09543", "Počet odebraného výkonu 09543".
    std::string_view of_line;
    std::string_view of_removed;
};

const LineKind& procedure_kind() {
    static const LineKind kind{"davka_vykony", "procedures", "výkonu", "odebraného výkonu"};
    return kind;
}

const LineKind& item_kind() {
    static const LineKind kind{"davka_polozky_l", "zulpItems", "položky", "odebrané položky"};
    return kind;
}

// Overloaded for both line types, so that merged_lines can be one template. An empty result means
// the same as in settle: the line is not stored.
std::string code_of(const UpdateBillingDocumentProcedureInput& line) {
    return trim(line.code);
}
std::string code_of(const UpdateBillingDocumentZulpInput& line) {
    return trim(line.item_code);
}

std::string iso_or_as_typed(const std::string& date) {
    return parse_date_text(date).value_or(date);
}

/// A decimal as its column stores it, "2,5" as "2.500"; a text that is no number stays as typed.
std::string stored_decimal(const std::string& text, int decimals) {
    // "1 250,5" with two decimals becomes "1250.50": the space goes, the comma turns into a point
    // and the missing decimal is filled in. Without this, the same amount written two ways would
    // look like a change.
    const std::string plain = replace_all(replace_all(trim(text), " ", ""), ",", ".");
    const auto number = Decimal::parse(plain);
    return number ? number->rounded(decimals).to_string(decimals) : text;
}

UpdateBillingDocumentProcedureInput in_compared_form(UpdateBillingDocumentProcedureInput line) {
    line.date = iso_or_as_typed(line.date);
    return line;
}

// The three and two decimals are those to which settle rounds a quantity and an amount; the two
// places have to agree, or a line that nobody changed could differ from its stored row.
UpdateBillingDocumentZulpInput in_compared_form(UpdateBillingDocumentZulpInput line) {
    line.date = iso_or_as_typed(line.date);
    line.quantity = stored_decimal(line.quantity, 3);
    line.reimbursement_kc = stored_decimal(line.reimbursement_kc, 2);
    return line;
}

/// The lines of a kind to write, merged from what the station sent, what it read and what is stored now, the stored
/// ones read once and locked; the rows of lines that it took off are deleted. A line that this station left as read
/// takes what another station stored meanwhile, one that another station added stays, and one changed here and there,
/// or removed at one and changed at the other, refuses the save naming it. A line without a code is not stored: one
/// that was read is taken off. Without what the station read, the lines sent are the whole list. A line with an id
/// is written over its row; one without is added.
template <class Line>
std::vector<Line> merged_lines(const Db& db, const LineKind& kind, const ComparedLines& declared, std::int64_t document,
                               const std::vector<Line>& listed, const std::optional<std::vector<Line>>& read) {
    // The words and naming functions keep `kind` by reference, so it has to outlive the list. The
    // callers pass the static objects of procedure_kind and item_kind, which do.
    const ComparedList<Line> list = ComparedList<Line>{
        .key = [](const Line& line) { return line.id; },
        .name = [](const Line& line) { return code_of(line); },
        .words = {.member = "Řádek",
                  .at_member = "U řádku",
                  .from = "z dokladu",
                  .list = kind.list,
                  .field_label =
                      [&kind](std::string_view label, const std::string& code, bool removed) {
                          return fmt::format("{} {} {}", label, removed ? kind.of_removed : kind.of_line, code);
                      },
                  .member_label =
                      [&kind](const std::string& code) { return fmt::format("Řádek {} {}", kind.of_line, code); },
                  .removed_elsewhere =
                      [&kind](const std::string& code) {
                          return fmt::format(
                              "Řádek {} {} {}: smazala jej. Nic nebylo uloženo a co jste zapsali, zůstalo ve "
                              "formuláři; uložením znovu jej přidáte jako nový, nebo jej odeberte.",
                              kind.of_line, code, changed_elsewhere);
                      }}}.as_declared(declared);
    const auto stored = read_declared(db, declared, {document}, list);
    std::vector<Line> sent, as_read;
    for (const Line& line : listed)
        if (!code_of(line).empty()) sent.push_back(in_compared_form(line));
    // Holds pointers into `sent`, which therefore must not grow or move from here on. If an id was
    // sent twice, the first line keeps it.
    std::map<std::int64_t, const Line*> by_key;
    for (const Line& line : sent)
        if (line.id) by_key.emplace(*line.id, &line);
    // Without a read version the stored rows take its place. Nothing then counts as changed
    // elsewhere, and a stored line that was not sent counts as taken off by this station.
    if (read) {
        for (const Line& line : *read) as_read.push_back(in_compared_form(line));
    } else {
        for (const ListMember& member : stored) as_read.push_back(from_json<Line>(member.values));
    }
    std::vector<Line> lines;
    std::set<std::int64_t> kept;
    for (auto& merged : merge_compared(sent, as_read, stored, list)) {
        // Noted before the branch that skips lines added elsewhere. Otherwise their rows would be
        // missing from `kept` and the loop at the end would delete them.
        if (merged.key) kept.insert(*merged.key);
        // A line to be added must carry no id, or write_lines would try to write over a row
        // instead of inserting one.
        if (merged.origin == MergedMember::Origin::added) {
            merged.member.id.reset();
        } else if (const auto found = by_key.find(*merged.key); found == by_key.end()) {
            // Added elsewhere: it stays as stored.
            continue;
        } else if (merged.origin == MergedMember::Origin::stored) {
            merged.member = as_merged(*found->second, merged.member, *declared.fields);
        }
        lines.push_back(std::move(merged.member));
    }
    // This is the one place where removed lines leave the table, since write_lines only updates
    // and inserts. It runs in the save's transaction, ahead of the header's check, so a later
    // refusal has to prevent the commit.
    for (const ListMember& member : stored)
        if (!kept.contains(*member.key))
            db.execute(fmt::format("DELETE FROM {} WHERE id = ?", kind.table), *member.key);
    return lines;
}

/// The input with its lines as `merged_lines` gives them.
UpdateBillingDocumentInput with_merged_lines(const Db& db, const Call& call, UpdateBillingDocumentInput input,
                                             const std::optional<UpdateBillingDocumentInput>& read) {
    // The keys "procedures" and "zulpItems" have to match those in the command table. Without a
    // read version, nothing is passed on and the lines sent are taken as the whole list.
    input.procedures = merged_lines(db, procedure_kind(), call.declared("procedures"), input.document_id,
                                    input.procedures, read ? std::optional(read->procedures) : std::nullopt);
    input.zulp_items = merged_lines(db, item_kind(), call.declared("zulpItems"), input.document_id, input.zulp_items,
                                    read ? std::optional(read->zulp_items) : std::nullopt);
    return input;
}

/// Refuses, under the document's lock, a change of what another station changed since this one read the document.
/// Secondary diagnoses that this station left as read stay as stored.
void compare_stored(const Db& db, SettledDocument& saved, const UpdateBillingDocumentInput& read_input) {
    // The read version is settled like the edit, so differences of spelling, spaces or date form
    // do not count as edits.
    const SettledDocument read = settle(read_input);
    const auto id = saved.header.document_id;
    StoredComparison(saved.header, std::optional(read.header), compared_header_fields())
        .check_locked(db, "FROM davka_doklady WHERE id = ?", {id});
    const auto stored =
        db.all<std::string>("SELECT kod_diagnozy FROM davka_diagnozy WHERE doklad_id = ? ORDER BY id FOR UPDATE", id);
    // Say the station read A. If it sends A, whatever is stored now stays. If it sends A and B
    // while A is stored, its list is written. If C is stored by then, the save is refused, as both
    // sides changed the list; it passes only if the other station stored exactly what is being
    // sent. Order counts as a difference too.
    if (saved.secondary == read.secondary) {
        saved.secondary = stored;
        saved.keeps_secondary = true;
    } else if (stored != read.secondary && stored != saved.secondary) {
        refuse_changed_elsewhere("Vedlejší diagnózy", join(stored, "; "));
    }
}

/// Writes each line over its row by its id, or as a new row where it has none; a value refused is named at its line.
template <class Line>
void write_lines(const Db& db, const LineKind& kind, std::int64_t document, const std::vector<Line>& lines,
                 const std::function<Assignments(const Line&)>& values) {
    // Existing rows are updated in place, not deleted and inserted again, so they keep the ids by
    // which merged_lines matches lines between stations.
    std::size_t added = 0;
    for (const Line& line : lines) {
        const Db at = db.naming_line(kind.list, line_of(line.id, added));
        if (line.id) {
            // The document id in the condition keeps an id that belongs to another document's line
            // from changing that line.
            at.update(kind.table, values(line), "id = ? AND doklad_id = ?", *line.id, document);
        } else {
            at.insert(kind.table, values(line));
        }
    }
}

// Writes the settled document and prices it. The deletion of removed lines has already been done
// by merged_lines, so what the tables hold after the two write_lines calls is the document's full
// content. Needs the document's row locked by the caller.
void rewrite(const Db& db, const SettledDocument& settled, const DocumentContext& document) {
    // Here the batch's own point value wins and the insurer's is the second choice, the reverse of
    // what a corrective batch takes when it is made. A zero counts as not set, so 0 on the batch
    // and 1.05 at the insurer gives 1.05, and two zeros give 1.02.
    const BatchContext batch = db.first<BatchContext>(
                                     R"(SELECT COALESCE(d.typ_davky, '98') AS batch_type,
            CAST(COALESCE(NULLIF(d.hodnota_bodu, 0), NULLIF(p.hodnota_bodu, 0), 1.02) AS CHAR) AS point_value,
            COALESCE(d.poznamky, '') AS notes, COALESCE(w.typ_pracoviste = 'Jednodenní péče', 0) AS day_care_workplace
        FROM davky d LEFT JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod)
        LEFT JOIN pracoviste w ON CAST(w.id AS CHAR) = TRIM(d.pracoviste_kod)
        WHERE d.id = ? LIMIT 1)",
                                     document.batch_id)
                                   .value_or(BatchContext{});
    const Decimal point_value = parse_decimal_amount(batch.point_value);
    // Either sign is enough: the workplace's type, or notes that contain "jednodenn" in any case,
    // which covers the word's different endings.
    const bool day_care = contains(to_lower(batch.notes), "jednodenn") || batch.day_care_workplace;
    const bool dental = trim(batch.batch_type) == "81";
    const UpdateBillingDocumentInput& header = settled.header;
    const auto id = header.document_id;

    // The secondary diagnoses have no ids to match by, so the list is replaced as a whole. They
    // are inserted in list order because compare_stored reads them back ordered by id.
    if (!settled.keeps_secondary) {
        db.execute("DELETE FROM davka_diagnozy WHERE doklad_id = ?", id);
        for (const std::string& code : settled.secondary) {
            db.execute("INSERT INTO davka_diagnozy (doklad_id, davka_id, typ_vety, kod_diagnozy) VALUES (?, ?, 'G', ?)",
                       id, document.batch_id, code);
        }
    }

    // Values are bound by column name, so their order here is free. The batch and document ids are
    // written on updates as well as inserts.
    write_lines<ProcedureLine>(db, procedure_kind(), id, settled.procedures, [&](const ProcedureLine& line) {
        return Assignments{{"doklad_id", id},
                           {"davka_id", document.batch_id},
                           {"typ_vety", "V"},
                           {"datum_vykonu", line.date},
                           {"kod_vykonu", line.code},
                           {"pocet", line.count},
                           {"odbornost", line.specialty},
                           {"body", line.points},
                           {"diagnoza", line.diagnosis},
                           {"cislo_pojistence", line.insured_number},
                           {"kvadrant", line.quadrant},
                           {"zub", line.tooth}};
    });
    write_lines<ItemLine>(db, item_kind(), id, settled.items, [&](const ItemLine& line) {
        return Assignments{{"doklad_id", id},
                           {"davka_id", document.batch_id},
                           {"typ_vety", "L"},
                           {"datum_podani", line.date},
                           {"skupina_ltpr", line.group_code},
                           {"kod_polozky", line.code},
                           {"mnozstvi", line.quantity},
                           {"uhrada_kc", line.amount},
                           {"zvysena_uhrada", line.increased},
                           {"diagnoza", line.diagnosis},
                           {"kvadrant", line.quadrant},
                           {"zub", line.tooth}};
    });
    // The document is priced from every line that it holds now, one that another station added among them.
    const std::int64_t points =
        db.one<std::int64_t>("SELECT CAST(COALESCE(SUM(body), 0) AS SIGNED) FROM davka_vykony WHERE doklad_id = ?", id);
    // Summed from the table instead of the settled list, because a line that another station added
    // is stored but not in that list. The same count makes such a line switch the pricing to
    // items.
    const auto [item_count, items_sum] = db.one<std::tuple<std::int64_t, Decimal>>(
        "SELECT COUNT(*), COALESCE(SUM(uhrada_kc), 0) FROM davka_polozky_l WHERE doklad_id = ?", id);
    const bool prices_from_items = settled.prices_from_items || item_count > 0;

    // Transport and capitation documents are priced by their own rules, not from points.
    const bool keeps_own_price = document.kind == "J" || document.kind == "H";
    // Read before the final update, for the documents whose price stays as it is.
    const Decimal stored_price =
        db.one<Decimal>("SELECT COALESCE(celkem_cena_kc, 0) FROM davka_doklady WHERE id = ? LIMIT 1", id);
    // The first rule that fits sets the price, so the order of the branches is the priority. Each
    // branch fills it, which is why it can be dereferenced in the update below.
    std::optional<Decimal> price;
    // Items come first: a document with any L line costs the sum of its items, even one of kind J
    // or H or of day care. A Z document follows the same rule and costs 0 when it has no items.
    if (document.kind == "Z" || prices_from_items) {
        price = items_sum.rounded(2);
    } else if (keeps_own_price || day_care) {
        price = stored_price;
    } else if (dental) {
        // Material is the procedure's price from the code list times its count, where a missing or
        // zero count means 1. With 250 points at 1.02 and material of 40 used twice, the price is
        // 255 + 80 = 335.00. A code that is not in the list adds nothing.
        const Decimal material = db.one<Decimal>(R"(SELECT COALESCE(SUM(COALESCE(cv.pma_kc, 0)
                * COALESCE(NULLIF(dv.pocet, 0), 1)), 0) FROM davka_vykony dv
            LEFT JOIN cis_vykony cv ON cv.kod = dv.kod_vykonu WHERE dv.doklad_id = ?)",
                                                 id);
        price = (Decimal(points) * point_value + material).rounded(2);
    } else {
        // 300 points at 1.02 give 306.00. Points and value are multiplied as exact decimals and
        // rounded once, at the end.
        price = (Decimal(points) * point_value).rounded(2);
    }
    // Kinds J and H keep their stored points through the IF, whereas a day care document keeps its
    // price but gets the new points. The values are bound by position, with the flag just before
    // the points.
    db.execute(R"(UPDATE davka_doklady SET cislo_pojistence = ?, zakladni_diagnoza = ?, icp = ?, odbornost_kod = ?,
            variabilni_symbol = ?, icp_zadatele = ?, odbornost_zadatele = ?, datum_pozadavku = ?,
            celkem_body = IF(?, celkem_body, ?), celkem_cena_kc = ? WHERE id = ?)",
               header.insured_number, header.primary_diagnosis, header.icp, header.specialty_code,
               header.variable_symbol, trim_non_empty(header.requester_icp), trim_non_empty(header.requester_specialty),
               trim_non_empty(header.request_date), keeps_own_price ? 1 : 0, points, *price, id);
}

}  // namespace

// Takes codes separated by commas, semicolons or spaces, in one text or several. With I10 as the
// primary, "E11, I10; E11 J45" gives E11 and J45, if normalizing leaves them as they are. The
// primary has to be normalized already, since it is compared as given.
std::vector<std::string> secondary_diagnosis_codes(const std::vector<std::string>& texts, std::string_view primary) {
    std::vector<std::string> codes;
    for (const std::string& text : texts) {
        const std::string separated = replace_all(replace_all(text, ",", " "), ";", " ");
        for (const std::string_view piece : split_whitespace(separated)) {
            std::string code = normalize_batch_diagnosis_code(piece);
            if (code.empty() || code == primary || std::ranges::find(codes, code) != codes.end()) continue;
            codes.push_back(std::move(code));
        }
    }
    // Cut after blanks, repeats and the primary have been left out, so these do not take one of
    // the four places. Further codes are dropped without an error.
    if (codes.size() > 4) codes.resize(4);
    return codes;
}

// Without `read` there is nothing to compare with: the lines sent replace the stored list and the
// header is written over whatever is there. The answer is loaded after the lock is released, so it
// may already include a later change by another station.
BillingBatchDetail update_billing_document(Call& call, const UpdateBillingDocumentInput& input,
                                           const std::optional<UpdateBillingDocumentInput>& read) {
    const Db db = call.db("MariaDB není připojena.");
    std::int64_t batch_id = 0;
    {
        // Taken before the transaction and so released after it, which keeps another billing
        // change under this lock from starting on unfinished rows.
        const BillingLock lock(db.on_failure("Chyba načtení dokladu: "));
        Transaction transaction(db);
        const auto document = db.on_failure("Chyba načtení dokladu: ")
                                  .first<DocumentContext>(
                                      "SELECT CAST(davka_id AS SIGNED) AS batch_id, COALESCE(typ_vety, 'A') AS kind "
                                      "FROM davka_doklady WHERE id = ? LIMIT 1 FOR UPDATE",
                                      input.document_id);
        if (!document) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
        batch_id = document->batch_id;
        const Db reads = db.on_failure("Chyba načtení dokladu: ");
        // The merge has to see the lines as sent and read, ids included, and settle then caps and
        // cuts the merged result. Settling first would compare altered values and could drop the
        // lines' typed texts from a refusal.
        SettledDocument settled = settle(with_merged_lines(reads, call, input, read));
        if (read) compare_stored(reads, settled, *read);
        // The renumbering follows the rewrite inside the same transaction, so the document and its
        // batch's numbering are committed together or not at all.
        on_failure("Chyba uložení hlavičky dokladu: ", [&] {
            rewrite(db, settled, *document);
            renumber_batch_documents(db, batch_id);
        });
        transaction.commit();
    }
    return load_batch_detail(db, batch_id);
}

// Gives the command table the very list that compare_stored uses, so what is declared for a save
// and what is checked cannot drift apart.
const std::vector<ComparedField>& batch_document_compared_fields() {
    return compared_header_fields();
}

// The keys have to match both the aliases of the query and the names in the line's input. The
// labels are put before the line's name in a refusal, as in "Počet výkonu 09543".
const std::vector<ComparedField>& batch_document_procedure_fields() {
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_procedure_select, Fields::of<UpdateBillingDocumentProcedureInput>(),
                           {{"date", "Datum"},
                            {"code", "Kód"},
                            {"count", "Počet"},
                            {"specialty", "Odbornost"},
                            {"points", "Body"},
                            {"diagnosis", "Diagnóza"},
                            {"insuredNumber", "Číslo pojištěnce"},
                            {"quadrant", "Kvadrant"},
                            {"tooth", "Zub"}});
    return fields;
}

// Wrapped in with_decimals, so that quantity and reimbursement are marked as decimals before the
// list is first used.
const std::vector<ComparedField>& batch_document_item_fields() {
    static const std::vector<ComparedField> fields =
        with_decimals(compared_fields_of(compared_item_select, Fields::of<UpdateBillingDocumentZulpInput>(),
                                         {{"date", "Datum"},
                                          {"groupCode", "Skupina"},
                                          {"itemCode", "Kód"},
                                          {"quantity", "Množství"},
                                          {"reimbursementKc", "Úhrada"},
                                          {"increasedReimbursement", "Zvýšená úhrada"},
                                          {"diagnosis", "Diagnóza"},
                                          {"quadrant", "Kvadrant"},
                                          {"tooth", "Zub"}}));
    return fields;
}

}  // namespace talvoran::billing
