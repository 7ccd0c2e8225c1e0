/*
 * Builds the fixed-width text of an FDAVKA file: an F line for the issuer, a V line for the
 * invoice and a D line for each batch. Each line is a table of columns; line_of asks every column
 * for its value from Sources, and written fits that value to the width. The order of a table is
 * therefore the layout of its line. The helpers between them choose among invoice, batches and
 * settings, and put in defaults where data is missing. Widths count characters, not bytes, so
 * accented letters do not shift the columns.
 */
#include "features/invoices/invoice_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/decimal.h"
#include "core/text.h"
#include "features/billing/billing_values.h"

namespace talvoran::invoices {
namespace {

using billing::BillingBatch;
using billing::BillingInvoice;

/// How a field turns its value into exactly its width.
enum class Writer {
    text,    // blank-padded on the right, cut to the width
    number,  // right-aligned, blank-padded; 0 is blanks; too long keeps its last digits
    digits,  // the first digits of the value, zero-padded on the left
    amount,  // right-aligned in at least the width, never cut
    fixed,   // the value as it stands, already of the width
};

/// What the fields of one line are made from.
struct Sources {
    // References, not copies: the invoice, batches and settings have to outlive the Sources made
    // from them.
    const BillingInvoice& invoice;
    const std::vector<BillingBatch>& batches;
    const InvoiceIssuerSettings& settings;
    // Null while the header and invoice lines are built, and for the single D line of an invoice
    // without batches.
    const BillingBatch* batch = nullptr;  // the batch of a batch line
};

struct Column {
    std::size_t width;
    Writer writer;
    std::function<std::string(const Sources&)> value;
};

// Pads but does not cut: "7" at width 3 with '0' gives "007", while a text already at or over the
// width comes back whole. Callers that need an exact width shorten the text first.
std::string padded_left(std::string_view text, std::size_t width, char pad) {
    const std::size_t length = char_count(text);
    return length >= width ? std::string(text) : std::string(width - length, pad) + std::string(text);
}

std::string written(const Column& column, const std::string& value) {
    switch (column.writer) {
        case Writer::text: {
            // Cutting comes first, since the padding below is an unsigned subtraction that must
            // not go under zero.
            std::string cut = truncate_chars(value, column.width);
            return cut + std::string(column.width - char_count(cut), ' ');
        }
        case Writer::number: {
            // A zero is left blank, so "0" at width 6 gives six blanks. "1234567" at width 6 keeps
            // its last six digits, "234567".
            if (value.empty() || value == "0") return std::string(column.width, ' ');
            const std::string_view tail = value.size() > column.width
                                              ? std::string_view(value).substr(value.size() - column.width)
                                              : std::string_view(value);
            return padded_left(tail, column.width, ' ');
        }
        case Writer::digits:
            // "12a3" at width 6 gives "000123"; a value without digits gives all zeros.
            return padded_left(keep_ascii_digits_max(value, column.width), column.width, '0');
        case Writer::amount:
            // "1234.50" at width 18 gets eleven blanks before it. A longer amount makes the line
            // longer rather than losing digits.
            return padded_left(value, column.width, ' ');
        case Writer::fixed:
            // Nothing is checked here: a value of another length would move every later column of
            // the line, so the functions behind fixed columns have to return the full width.
            return value;
    }
    return value;
}

std::string line_of(std::span<const Column> columns, const Sources& sources) {
    std::string line;
    for (const Column& column : columns) line += written(column, column.value(sources));
    // Every line, the last included, ends with CR and LF.
    return line + "\r\n";
}

std::string literal(std::string_view text) {
    return std::string(text);
}

std::string amount_text(Decimal amount) {
    // Rounds first and then writes two decimals even for whole amounts: 1234.5 gives "1234.50".
    return amount.rounded(2).to_string(2);
}

Decimal amount_of(std::string_view text) {
    return billing::parse_decimal_amount(text);
}

/// DDMMYYYY, or blanks when the text is no date.
std::string date_field(std::string_view text) {
    // Cuts the parts out of YYYY-MM-DD by position: "2025-03-07" gives "07032025". Blanks keep the
    // width of eight, and callers test for them to try another date.
    const auto iso = billing::parse_date_text(text);
    if (!iso || iso->size() < 10) return std::string(8, ' ');
    return iso->substr(8, 2) + iso->substr(5, 2) + iso->substr(0, 4);
}

// The pair holds the month first and the year second, as billing_month does. A month outside 1 to
// 12 or a year before 1990 counts as no date, so the caller tries the next one.
std::optional<std::pair<int, int>> date_year_month(std::string_view text) {
    const auto iso = billing::parse_date_text(text);
    if (!iso) return std::nullopt;
    const auto parts = split(*iso, '-');
    if (parts.size() != 3) return std::nullopt;
    int year = 0;
    int month = 0;
    if (std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), year).ec != std::errc()) {
        return std::nullopt;
    }
    if (std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), month).ec != std::errc()) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || year < 1990) return std::nullopt;
    return std::pair{month, year};
}

int file_year(std::int64_t year) {
    // Years outside the range move to its nearer end, so 0 becomes 1993 and the field stays at
    // four digits.
    return static_cast<int>(std::clamp<std::int64_t>(year, 1993, 9999));
}

int file_month(std::int64_t month) {
    return static_cast<int>(std::clamp<std::int64_t>(month, 1, 12));
}

/// Month and year of the invoice line: of the first batch, else of the invoice's period or issue.
std::pair<int, int> billing_month(const Sources& s) {
    // The first batch decides even if later ones are of other months. Without batches the end of
    // the period is tried first, then its start, then the issue date: a period ending 2025-03-31
    // gives {3, 2025}.
    if (!s.batches.empty()) return {file_month(s.batches.front().month), file_year(s.batches.front().year)};
    for (const std::string* date : {&s.invoice.period_to, &s.invoice.period_from, &s.invoice.issue_date}) {
        if (const auto found = date_year_month(*date)) return {file_month(found->first), file_year(found->second)};
    }
    return {1, 2026};
}

bool is_placeholder_icz(std::string_view icz) {
    return icz.empty() || equals_ignore_case(icz, "icp") || icz == "00000000";
}

// The invoice's own value goes first, then that of the first batch, then the settings; values that
// merely stand in for a missing number are passed over in the first two.
std::string chosen_icz(const Sources& s) {
    const std::string own = trim(s.invoice.icz);
    if (!is_placeholder_icz(own) && own != "?") return own;
    if (!s.batches.empty()) {
        const std::string of_batch = trim(s.batches.front().icz);
        if (!is_placeholder_icz(of_batch)) return of_batch;
    }
    return trim_or(s.settings.icz, "76000000");
}

std::string chosen_ico(const Sources& s) {
    std::string ico = trim(s.invoice.ico);
    if (ico.empty() || ico == "?") ico = trim(s.settings.ico);
    // Has to give exactly eight characters, because its column is fixed: "1234567" becomes
    // "01234567", and a value without digits becomes eight zeros.
    const std::string digits = keep_ascii_digits_max(ico, 8);
    return digits.empty() ? "00000000" : padded_left(digits, 8, '0');
}

/// The insurer's code and branch; a four-character code ending "00" is a branch of the general insurer.
std::pair<std::string, std::string> insurer_and_branch(const Sources& s) {
    const std::string code = trim(s.invoice.insurance_code);
    // "7600" gives {"111", "7600"}. A code such as "205" goes on below, where the first two digits
    // of the ICZ make the branch: "76000000" gives {"205", "7600"}.
    if (char_count(code) == 4 && code.ends_with("00")) return {"111", code};
    // Fits the ICZ as its header column does, so that the branch comes from what the line shows.
    // The column needs no value function, since written does not call it.
    const std::string icz = trim(written({8, Writer::text, {}}, chosen_icz(s)));
    const bool numbered = icz.size() >= 2 && is_ascii_digit(icz[0]) && is_ascii_digit(icz[1]);
    return {code.empty() ? "111" : code, numbered ? icz.substr(0, 2) + "00" : "7600"};
}

// "42" at width 4 gives "0042". The fallback is returned as it stands, so it has to be of the full
// width already.
std::string digits_or(std::string_view text, std::size_t width, std::string_view fallback) {
    const std::string digits = keep_ascii_digits_max(text, width);
    return digits.empty() ? std::string(fallback) : padded_left(digits, width, '0');
}

// Falls from the issue date to the end of the period and then to a set date, so the result is
// eight characters, which the fixed columns rely on.
std::string issue_date_field(const Sources& s) {
    std::string field = date_field(s.invoice.issue_date);
    if (is_blank(field)) field = date_field(s.invoice.period_to);
    return is_blank(field) ? "01012026" : field;
}

Decimal batches_amount(const Sources& s) {
    // Without batches the total stored with the invoice stands in for the sum; with batches that
    // stored total is not read.
    if (s.batches.empty()) return amount_of(s.invoice.batches_total_kc);
    Decimal sum;
    for (const BillingBatch& batch : s.batches) sum += amount_of(batch.total_amount_kc);
    return sum;
}

std::string one_of_four(std::string_view text) {
    const std::string trimmed = trim(text);
    return trimmed.size() == 1 && trimmed[0] >= '1' && trimmed[0] <= '4' ? trimmed : "1";
}

// The invoice goes before the settings. "5" becomes "05", two characters stay as they are, and an
// empty value or one of three or more characters becomes "01".
std::string care_type(const Sources& s) {
    std::string care = trim(s.invoice.care_type);
    if (care.empty()) care = trim(s.settings.care_type);
    if (care.empty()) return "01";
    if (care.size() == 1 && is_ascii_digit(care[0])) return "0" + care;
    if (char_count(care) >= 3) return "01";
    return care;
}

// A line break in the note would split the V line in two. Each such character becomes one blank,
// so the length stays the same.
std::string one_line(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return line;
}

// Also used for the number of batches: an invoice without batches says 1, which agrees with the
// one D line that it still gets.
std::string at_least_one(std::int64_t number) {
    return std::to_string(std::max<std::int64_t>(number, 1));
}

// The widths add up to 69 characters before the line end.
const Column header_line[] = {
    {1, Writer::fixed, [](const Sources&) { return literal("F"); }},
    {4, Writer::fixed, [](const Sources&) { return literal("2.00"); }},
    {8, Writer::text, chosen_icz},
    {8, Writer::fixed, chosen_ico},
    {2, Writer::fixed, [](const Sources&) { return literal("  "); }},
    {3, Writer::text, [](const Sources& s) { return insurer_and_branch(s).first; }},
    {4, Writer::text, [](const Sources& s) { return insurer_and_branch(s).second; }},
    {2, Writer::fixed, [](const Sources&) { return literal(" 1"); }},
    {2, Writer::fixed, [](const Sources&) { return literal(" 0"); }},
    {4, Writer::fixed, [](const Sources& s) { return digits_or(s.settings.bank_code, 4, "0100"); }},
    {10, Writer::fixed,
     [](const Sources& s) { return digits_or(s.settings.specific_symbol, 10, std::string(10, ' ')); }},
    {6, Writer::digits, [](const Sources& s) { return s.settings.account_prefix; }},
    {10, Writer::fixed, [](const Sources& s) { return digits_or(s.settings.account_base_number, 10, "0000000001"); }},
    {1, Writer::fixed, [](const Sources&) { return literal(" "); }},
    {4, Writer::fixed, [](const Sources&) { return literal("    "); }},
};

// The widths add up to 168 characters, or more when an amount outgrows its 18.
const Column invoice_line[] = {
    {1, Writer::fixed, [](const Sources&) { return literal("V"); }},
    {10, Writer::number, [](const Sources& s) { return at_least_one(s.invoice.invoice_number); }},
    {8, Writer::fixed, issue_date_field},
    {8, Writer::fixed,
     [](const Sources& s) {
         const std::string due = date_field(s.invoice.due_date);
         return is_blank(due) ? issue_date_field(s) : due;
     }},
    {2, Writer::digits, [](const Sources& s) { return std::to_string(billing_month(s).first); }},
    {4, Writer::digits, [](const Sources& s) { return std::to_string(billing_month(s).second); }},
    {18, Writer::amount, [](const Sources& s) { return amount_text(amount_of(s.invoice.total_amount_kc)); }},
    {16, Writer::number,
     [](const Sources& s) {
         std::int64_t points = 0;
         // A negative batch counts as 0 and does not lower the others: 120 and -20 give 120. A sum
         // of 0 shows as blanks, because the column is a number.
         for (const BillingBatch& batch : s.batches) points += std::max<std::int64_t>(batch.total_points, 0);
         return std::to_string(points);
     }},
    {18, Writer::amount, [](const Sources& s) { return amount_text(batches_amount(s)); }},
    {6, Writer::number, [](const Sources& s) { return at_least_one(static_cast<std::int64_t>(s.batches.size())); }},
    {2, Writer::text,
     [](const Sources& s) { return s.batches.empty() ? literal("1") : one_of_four(s.batches.front().insurance_kind); }},
    {2, Writer::text, care_type},
    {73, Writer::text, [](const Sources& s) { return one_line(s.invoice.insurer_note); }},
};

// The widths add up to 48 characters. Without a batch, the month and amount come from the invoice,
// the number is 1, and the points are 0 and so blank. The payment type comes from the invoice in
// both cases.
const Column batch_line[] = {
    {1, Writer::fixed, [](const Sources&) { return literal("D"); }},
    {6, Writer::number, [](const Sources& s) { return at_least_one(s.batch ? s.batch->batch_number : 1); }},
    {2, Writer::digits,
     [](const Sources& s) { return std::to_string(s.batch ? file_month(s.batch->month) : billing_month(s).first); }},
    {4, Writer::digits,
     [](const Sources& s) { return std::to_string(s.batch ? file_year(s.batch->year) : billing_month(s).second); }},
    {1, Writer::fixed, [](const Sources& s) { return one_of_four(s.invoice.payment_type); }},
    {16, Writer::number,
     [](const Sources& s) { return std::to_string(s.batch ? std::max<std::int64_t>(s.batch->total_points, 0) : 0); }},
    {18, Writer::amount,
     [](const Sources& s) { return amount_text(s.batch ? amount_of(s.batch->total_amount_kc) : batches_amount(s)); }},
};

}  // namespace

std::string build_fdavka_text(const BillingInvoice& invoice, const std::vector<BillingBatch>& batches,
                              const InvoiceIssuerSettings& settings) {
    Sources sources{invoice, batches, settings};
    std::string text = line_of(header_line, sources) + line_of(invoice_line, sources);
    // An invoice without batches still gets one D line, filled from the invoice itself.
    if (batches.empty()) return text + line_of(batch_line, sources);
    for (const BillingBatch& batch : batches) {
        // Set before each line, since the columns read the current batch from here; the pointer
        // refers into the caller's vector.
        sources.batch = &batch;
        text += line_of(batch_line, sources);
    }
    return text;
}

}  // namespace talvoran::invoices
