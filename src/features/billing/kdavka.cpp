/*
 * Builds the text of an insurer's batch file from a batch and its documents. Each kind of line is
 * a table of fields, and each field is a function that reads a Source and returns text of a fixed
 * width, so a line is its fields joined without separators. build_kdavka_text moves one Source
 * through the documents and their lines, setting the pointers and shared values that the next
 * table reads before it writes. The sentence type of a document and the type of the batch select
 * the tables. A field's place in its table is therefore its column in the file, and a changed
 * width shifts everything after it.
 */
#include "features/billing/kdavka.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/text.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_values.h"
#include "features/billing/fixed_width_fields.h"

namespace talvoran::billing {
namespace {

/// What one record may draw on: the batch, its document with the values its records share, and one line.
struct Source {
    // Held by reference, so the batch must outlive the Source; the pointers below likewise refer
    // to elements of the caller's documents.
    const BillingBatch& batch;
    // Summed before the first line is written, because the header carries it.
    double batch_total = 0;
    // Null while the header is written, so header fields may use the batch but not doc().
    const BillingBatchDocument* document = nullptr;
    std::string insurer;
    std::string icp;
    std::string birth_number;
    std::string specialty;
    // Trimmed and without points, the form in which procedure diagnoses are compared with it.
    std::string diagnosis;
    // This and the other line pointers are set just before a line of their kind is written. They
    // are not reset, so a table may read only the pointer of its own kind.
    const BillingDocumentProcedure* procedure = nullptr;
    // Empty when it equals the document's specialty, which prints as blanks; procedure_diagnosis
    // follows the same rule.
    std::string procedure_specialty;
    std::string procedure_diagnosis;
    const BillingDocumentZulpItem* item = nullptr;
    const BillingDocumentTransport* transport = nullptr;
    const BillingDocumentRegistration* registration = nullptr;
    std::string secondary_diagnosis;

    const BillingBatchDocument& doc() const { return *document; }
};

using S = const Source&;

// One column of a record. The function has to return the same width for every source, as nothing
// later pads or checks the line.
struct Field {
    std::function<std::string(S)> write;
};
using Layout = std::vector<Field>;

// The helpers capture by copy, since the tables live for the whole run while the parameters end
// with the call.
Field T(std::size_t width, std::function<std::string(S)> value) {
    return {[=](S s) { return text_field(value(s), width); }};
}
Field N(std::size_t width, std::function<std::int64_t(S)> value) {
    return {[=](S s) { return number_field(value(s), width); }};
}
// Amounts close to zero come out as blanks, not as "0.00", so a free document has an empty price
// column.
Field A(std::size_t width, int decimals, std::function<double(S)> value) {
    return {[=](S s) { return amount_field(value(s), width, decimals); }};
}
Field DT(std::function<std::string(S)> value) {
    return {[=](S s) { return date_field(value(s)); }};
}
Field DG(std::function<std::string(S)> value) {
    return {[=](S s) { return diagnosis_field(value(s)); }};
}
// The width is the length of the text itself.
Field fixed(std::string text) {
    return {[=](S) { return text; }};
}
Field blanks(std::size_t width) {
    return fixed(std::string(width, ' '));
}

// Lets an insured number typed with a slash fit its ten characters: "123456/7890" becomes
// "1234567890".
std::string without_spaces_and_slashes(std::string_view text) {
    return replace_all(replace_all(text, " ", ""), "/", "");
}
// Also keeps the field from going blank, which number_field does for 0.
std::int64_t at_least_one(std::int64_t number) {
    return std::max<std::int64_t>(number, 1);
}
// The clamp guarantees four characters: 26 becomes "0026" and -5 becomes "0000".
std::string four_digit_year(std::int64_t year) {
    return fmt::format("{:04}", std::clamp<std::int64_t>(year, 0, 9999));
}
// Out-of-range months move to the nearest valid one: 0 gives "01" and 13 gives "12".
std::string two_digit_month(std::int64_t month) {
    return fmt::format("{:02}", std::clamp<std::int64_t>(month, 1, 12));
}

// The two version columns of the header, each 13 characters. A blank version counts as 6.2.48, so
// type "81" gives "01s:6.2.48" and "03s:6.2.48", and type "36" gives "36:6.2.48" and an all-blank
// second column.
std::pair<std::string, std::string> version_pieces(const BillingBatch& batch) {
    const std::string version = trim_or(batch.vzp_dr_version, "6.2.48");
    const std::string type = trim(batch.batch_type);
    // The width leaves room for the prefix within 13 characters: 9 after a four-character "01s:",
    // 10 after a three-character "01:".
    const auto pieces = [&](std::string_view first, std::string_view second, std::size_t width) {
        return std::pair{text_field(fmt::format("{}{}", first, truncate_chars(version, width)), 13),
                         second.empty() ? std::string(13, ' ')
                                        : text_field(fmt::format("{}{}", second, truncate_chars(version, width)), 13)};
    };
    if (type == "81") return pieces("01s:", "03s:", 9);
    if (type == "90" || type == "02") return pieces("06:", "03:", 10);
    if (type == "99") return pieces("02:", "03:", 10);
    if (type == "36" || type == "80" || type == "05") return pieces(type + ":", "", 10);
    return pieces("01:", "03:", 10);
}

// The shared document values, in the order the records use them.
const Field document_number = N(7, [](S s) { return at_least_one(s.doc().document_number); });
const Field order = N(3, [](S s) { return at_least_one(s.doc().order_in_batch); });
// Reads the value settled per document, with the batch's insurer as fallback; icp8 falls back on
// the batch's icz in the same way.
const Field insurer3 = T(3, [](S s) { return s.insurer; });
const Field icp8 = T(8, [](S s) { return s.icp; });
const Field variable_symbol6 = T(6, [](S s) { return s.doc().variable_symbol; });
const Field specialty3 = T(3, [](S s) { return s.doc().specialty_code; });
const Field birth_number10 = T(10, [](S s) { return s.birth_number; });
const Field primary_diagnosis = DG([](S s) { return s.doc().primary_diagnosis; });
// Uses the decimal rounding that batch_total also applies to each document.
const Field rounded_price10 = A(10, 2, [](S s) { return rounded_amount(s.doc().total_price_kc); });
const Field points7 = N(7, [](S s) { return s.doc().total_points; });
const Field insurance_kind = T(1, [](S s) { return trim_or(s.batch.insurance_kind, "1"); });

// The first line of the file, 88 characters before CR LF. Shared fields such as insurance_kind are
// copied into the tables during static initialisation, which runs from top to bottom within a
// source file, so they must stay defined above the tables that use them.
const Layout header_record = {
    fixed("D"),
    T(1, [](S s) { return trim_or(s.batch.batch_character, "P"); }),
    T(2, [](S s) { return s.batch.batch_type; }),
    T(8, [](S s) { return s.batch.icz; }),
    T(4, [](S s) { return settle_branch_code(s.batch.branch_code, trim(s.batch.icz)); }),
    T(4, [](S s) { return four_digit_year(s.batch.year); }),
    T(2, [](S s) { return two_digit_month(s.batch.month); }),
    N(6, [](S s) { return at_least_one(s.batch.batch_number); }),
    N(3, [](S s) { return at_least_one(s.batch.document_count); }),
    N(11, [](S s) { return s.batch.total_points; }),
    A(18, 2, [](S s) { return s.batch_total; }),
    insurance_kind,
    T(13, [](S s) { return version_pieces(s.batch).first; }),
    T(13, [](S s) { return version_pieces(s.batch).second; }),
    blanks(1),
};

// The table for sentence types without one of their own, which is why its first column prints the
// type instead of a fixed letter.
const Layout general_document = {
    T(1, [](S s) { return s.doc().sentence_type; }),
    document_number,
    blanks(1),
    blanks(1),
    order,
    insurer3,
    insurance_kind,
    icp8,
    variable_symbol6,
    specialty3,
    birth_number10,
    primary_diagnosis,
    blanks(26),
    rounded_price10,
    points7,
    blanks(1),
};

// The first 49 characters, up to the diagnosis, have the same columns as general_document; after
// them come the requester and the date of the request.
const Layout requested_document = {
    fixed("E"),
    document_number,
    blanks(1),
    blanks(1),
    order,
    insurer3,
    insurance_kind,
    icp8,
    variable_symbol6,
    specialty3,
    birth_number10,
    primary_diagnosis,
    blanks(1),
    T(8, [](S s) { return s.doc().requester_icp; }),
    blanks(7),
    DT([](S s) { return s.doc().request_date; }),
    rounded_price10,
    points7,
    T(3, [](S s) { return s.doc().requester_specialty; }),
    T(6, [](S s) { return s.doc().requester_vs; }),
    blanks(1),
};

// The period is the document's own when it has one, otherwise the batch's, for year and month
// independently.
const Layout registration_document = {
    fixed("H"),
    insurer3,
    icp8,
    document_number,
    T(4, [](S s) { return four_digit_year(s.doc().registration_year.value_or(s.batch.year)); }),
    T(2, [](S s) { return two_digit_month(s.doc().registration_month.value_or(s.batch.month)); }),
    specialty3,
    blanks(1),
};

// Carries no insured person: each transport_line names its own.
const Layout transport_document = {
    fixed("J"),
    document_number,
    insurer3,
    icp8,
    variable_symbol6,
    specialty3,
    A(10, 2, [](S s) { return parse_decimal_text(s.doc().total_price_kc); }),
    points7,
    order,
    T(2, [](S s) { return s.doc().transport_code; }),
    blanks(9),
    {[](S s) {
        // Only transport code "08" fills this column. A positive flat amount is used as it is;
        // otherwise the total price stands in, so with no flat amount and a total of 350 the
        // column reads "   350.00".
        if (trim(s.doc().transport_code) != "08") return std::string(9, ' ');
        const double flat = parse_decimal_text(s.doc().transport_flat_kc);
        return amount_field(flat > 0 ? flat : parse_decimal_text(s.doc().total_price_kc), 9, 2);
    }},
};

// Has neither birth number nor diagnosis, because every line of individual_procedure brings both.
const Layout individual_document = {
    fixed("P"), document_number, insurer3, icp8,  variable_symbol6,
    specialty3, rounded_price10, points7,  order, blanks(1),
};

// Has no insurer, diagnosis or points columns, and its price is one character wider than in the
// other documents.
const Layout item_document = {
    fixed("Z"),
    document_number,
    blanks(1),
    blanks(1),
    order,
    icp8,
    variable_symbol6,
    specialty3,
    birth_number10,
    blanks(15),
    A(11, 2, [](S s) { return parse_decimal_text(s.doc().total_price_kc); }),
    blanks(1),
};

const Field procedure_date = DT([](S s) { return s.procedure->date; });
const Field procedure_code = T(5, [](S s) { return s.procedure->code; });
// The column has a single digit. Without the upper limit 12 would be cut to its last digit "2",
// and without the lower one 0 would print as a blank.
const Field procedure_count = N(1, [](S s) { return std::clamp<std::int64_t>(s.procedure->count, 1, 9); });
const Field procedure_specialty = T(3, [](S s) { return s.procedure_specialty; });
const Field procedure_diagnosis = DG([](S s) { return s.procedure_diagnosis; });
const Field procedure_points = N(7, [](S s) { return s.procedure->points; });

const Layout standard_procedure = {fixed("V"),          procedure_date,      procedure_code,   procedure_count,
                                   procedure_specialty, procedure_diagnosis, procedure_points, blanks(1)};
// Ends after the count: these lines carry no specialty, diagnosis or points.
const Layout requested_procedure = {fixed("V"), procedure_date, procedure_code, procedure_count, blanks(1)};
// The standard columns followed by the quadrant and the tooth.
const Layout dental_procedure = {
    fixed("V"),
    procedure_date,
    procedure_code,
    procedure_count,
    procedure_specialty,
    procedure_diagnosis,
    procedure_points,
    T(1, [](S s) { return s.procedure->quadrant; }),
    T(1, [](S s) { return s.procedure->tooth; }),
    blanks(3),
};
// The insured number and the diagnosis stand on the line itself. The diagnosis is read straight
// from the procedure, so it is printed even when it equals the document's.
const Layout individual_procedure = {
    fixed("V"),
    procedure_date,
    T(10, [](S s) { return without_spaces_and_slashes(s.procedure->insured_number); }),
    procedure_code,
    DG([](S s) { return s.procedure->diagnosis; }),
    blanks(1),
};

const Layout secondary_diagnosis = {fixed("G"), DG([](S s) { return s.secondary_diagnosis; }), blanks(1)};

const Field item_date = DT([](S s) { return s.item->date; });
const Field item_group = T(1, [](S s) { return trim_or(s.item->group_code, "1"); });
const Field item_code = T(7, [](S s) { return s.item->item_code; });
// Three decimals, right-aligned: 1.5 becomes "      1.500".
const Field item_quantity = A(11, 3, [](S s) { return parse_decimal_text(s.item->quantity); });
const Field item_price = A(10, 2, [](S s) { return parse_decimal_text(s.item->reimbursement_kc); });

// A line without its own diagnosis repeats the document's, whereas a procedure line leaves a
// diagnosis equal to the document's blank.
const Layout standard_item = {
    fixed("L"),
    item_date,
    item_group,
    T(1,
      [](S s) {
          // Only Z and D, in either case, reach the file; any other mark leaves the column blank.
          const std::string mark = to_upper(trim(s.item->increased_reimbursement));
          return mark == "Z" || mark == "D" ? mark : std::string();
      }),
    item_code,
    item_quantity,
    item_price,
    DG([](S s) { return is_blank(s.item->diagnosis) ? s.diagnosis : s.item->diagnosis; }),
    blanks(1),
};
// Where the standard line has the increased-reimbursement mark this one has a blank, and the
// quadrant and tooth replace the diagnosis.
const Layout dental_item = {
    fixed("L"),
    item_date,
    item_group,
    blanks(1),
    item_code,
    item_quantity,
    item_price,
    T(1, [](S s) { return s.item->quadrant; }),
    T(1, [](S s) { return s.item->tooth; }),
    blanks(3),
};

const Layout transport_line = {
    fixed("V"),
    DT([](S s) { return s.transport->date; }),
    T(10, [](S s) { return without_spaces_and_slashes(s.transport->insured_number); }),
    N(4, [](S s) { return s.transport->km; }),
    T(1, [](S s) { return s.transport->reimbursement_code; }),
    blanks(8),
    fixed("0"),
    T(30, [](S s) { return s.transport->from_city; }),
    T(30, [](S s) { return s.transport->from_street; }),
    T(5, [](S s) { return replace_all(s.transport->from_zip, " ", ""); }),
    blanks(8),
    fixed("0"),
    T(30, [](S s) { return s.transport->to_city; }),
    T(30, [](S s) { return s.transport->to_street; }),
    T(5, [](S s) { return replace_all(s.transport->to_zip, " ", ""); }),
    blanks(1),
    T(3,
      [](S s) {
          // The other insurer's code is printed only for a passenger without an insured number;
          // with a number present the column stays blank.
          const bool other = !is_blank(s.transport->other_insurance_code) && is_blank(s.transport->insured_number);
          return other ? s.transport->other_insurance_code : std::string();
      }),
};

const Layout registration_line = {
    fixed("I"),
    N(4, [](S s) { return at_least_one(s.registration->row_order); }),
    T(30, [](S s) { return s.registration->last_name; }),
    T(24, [](S s) { return s.registration->first_name; }),
    T(10, [](S s) { return without_spaces_and_slashes(s.registration->insured_number); }),
    DT([](S s) { return s.registration->registration_date; }),
    blanks(1),
};

// All fields see the same source, and the line end is added here, so no table contains one.
void write(std::string& text, const Layout& layout, S source) {
    for (const Field& field : layout) text += field.write(source);
    text += "\r\n";
}

// Compared without trimming or case folding; whatever does not match exactly gets the general
// table.
const Layout& document_layout(std::string_view sentence_type) {
    if (sentence_type == "E") return requested_document;
    if (sentence_type == "H") return registration_document;
    if (sentence_type == "J") return transport_document;
    if (sentence_type == "P") return individual_document;
    if (sentence_type == "Z") return item_document;
    return general_document;
}

double batch_total(const BillingBatch& batch, const std::vector<BillingBatchDocument>& documents) {
    // Without documents the total stored with the batch is the only source left.
    if (documents.empty()) return std::round(parse_decimal_text(batch.total_amount_kc) * 100) / 100;
    double total = 0;
    // Registration documents are billed on the invoice, not in the batch total.
    for (const auto& document : documents) {
        // Each document is rounded before adding: two documents of 10.005 count as 10.01 each and
        // give 20.02, while rounding only their sum would give 20.01.
        if (document.sentence_type != "H") total += rounded_amount(document.total_price_kc);
    }
    // Removes the binary residue that adding doubles leaves behind.
    return std::round(total * 100) / 100;
}

}  // namespace

std::string build_kdavka_text(const BillingBatch& batch, const std::vector<BillingBatchDocument>& documents) {
    // One Source serves the whole file. Whatever a table reads must be overwritten for each
    // document or line, or the previous one's value would be printed.
    Source source{.batch = batch, .batch_total = batch_total(batch, documents)};
    std::string text;
    write(text, header_record, source);
    const std::string type = trim(batch.batch_type);
    for (const BillingBatchDocument& document : documents) {
        source.document = &document;
        // Blank document values fall back on the batch here, once, so that every table sees the
        // same insurer and icp.
        source.insurer = trim_or(document.insurance_code, trim(batch.insurance_code));
        source.icp = trim_or(document.icp, trim(batch.icz));
        source.birth_number = without_spaces_and_slashes(document.insured_number);
        source.specialty = trim(document.specialty_code);
        source.diagnosis = replace_all(trim(document.primary_diagnosis), ".", "");
        write(text, document_layout(document.sentence_type), source);

        // The document's sentence type is tested before the batch type, so a "P" document keeps
        // its own procedure lines in a batch of any type.
        const Layout& procedure_layout = document.sentence_type == "P"  ? individual_procedure
                                         : type == "90" || type == "02" ? requested_procedure
                                         : type == "81"                 ? dental_procedure
                                                                        : standard_procedure;
        for (const auto& procedure : document.procedures) {
            source.procedure = &procedure;
            source.procedure_specialty = trim(procedure.specialty);
            // Cleared only after comparing trimmed values: in a document of specialty "001" a
            // procedure of "001" prints blanks and one of "002" prints "002".
            if (source.procedure_specialty == source.specialty) source.procedure_specialty.clear();
            source.procedure_diagnosis = replace_all(trim(procedure.diagnosis), ".", "");
            // Both sides are without points, so "J06.9" and "J069" count as equal.
            if (source.procedure_diagnosis == source.diagnosis) source.procedure_diagnosis.clear();
            write(text, procedure_layout, source);
        }
        // Within a document the order is fixed: procedures, secondary diagnoses, items,
        // transports, registrations. Lines do not name their document, so they must directly
        // follow it.
        for (const std::string& code : document.secondary_diagnoses) {
            source.secondary_diagnosis = code;
            write(text, secondary_diagnosis, source);
        }
        for (const auto& item : document.zulp_items) {
            source.item = &item;
            write(text, type == "81" ? dental_item : standard_item, source);
        }
        for (const auto& transport : document.transport_rows) {
            source.transport = &transport;
            write(text, transport_line, source);
        }
        for (const auto& registration : document.registration_rows) {
            source.registration = &registration;
            write(text, registration_line, source);
        }
    }
    return text;
}

}  // namespace talvoran::billing
