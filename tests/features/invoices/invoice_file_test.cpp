/*
 * Checks, column by column, the fixed-width text that build_fdavka_text makes from an invoice, its
 * batches and the issuer settings. The text is an F line for the issuer, a V line for the invoice,
 * then a D line per batch, or one filler D line when there are none. The tests split it with
 * lines_of and compare whole lines or columns cut out by offset, so a changed width shifts what
 * follows and fails them.
 */
#include <gmock/gmock.h>

#include "features/invoices/invoice_file.h"

namespace talvoran::invoices {
namespace {

using billing::BillingBatch;
using billing::BillingInvoice;

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // After the last CR LF start stands just past it, so a tail without a line end makes it differ
    // from the size. Empty text passes with no lines, hence the size checks and at() in the tests.
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return lines;
}

BillingBatch batch(std::int64_t number, int month, int year, std::int64_t points, std::string amount) {
    BillingBatch batch;
    batch.batch_number = number;
    batch.month = month;
    batch.year = year;
    batch.total_points = points;
    batch.total_amount_kc = std::move(amount);
    // Kind 1 and this ICZ differ from the first test's invoice, whose payment type 2 and own ICZ
    // are what the lines must show.
    batch.insurance_kind = "1";
    batch.icz = "99999999";
    return batch;
}

TEST(InvoiceFile, WritesAnInvoiceWithItsBatches) {
    BillingInvoice invoice;
    invoice.invoice_number = 15;
    invoice.icz = " 12345678 ";
    invoice.ico = "123 45 678";
    invoice.insurance_code = "211";
    invoice.issue_date = "21. 12. 2026";
    invoice.total_amount_kc = "1 234,50";
    invoice.care_type = "1";
    invoice.payment_type = " 2 ";
    // CR, LF and tab each become one space. The text before the x's has 24 characters, so 49 of
    // the 80 x's fit the 73-character field; an accented letter counts as one character.
    invoice.insurer_note = "Za\r\nprosinec\tčeská péče " + std::string(80, 'x');
    InvoiceIssuerSettings settings{.bank_code = "5100", .account_prefix = "19", .account_base_number = "123456"};
    const auto lines = lines_of(
        build_fdavka_text(invoice, {batch(7, 11, 2026, 1500, "1000.50"), batch(8, 10, 1992, -5, "234.00")}, settings));

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "F2.00"
              "12345678"
              "12345678"
              "  "
              "211"
              "1200"
              " 1"
              " 0"
              "5100" +
                  blanks(10) +
                  "000019"
                  "0000123456"
                  " "
                  "    ");
    // The number is right-aligned in 10 columns, the amounts in 18 and the points in 16. The
    // points are 1500, not 1495: the -5 of the second batch is left out.
    EXPECT_EQ(lines[1], "V" + blanks(8) +
                            "15"
                            "21122026"
                            "21122026"
                            "11"
                            "2026" +
                            blanks(11) + "1234.50" + blanks(12) + "1500" + blanks(11) + "1234.50" + blanks(5) +
                            "2"
                            "1 "
                            "01" +
                            ("Za  prosinec česká péče " + std::string(49, 'x')));
    EXPECT_EQ(lines[2], "D" + blanks(5) +
                            "7"
                            "11"
                            "2026"
                            "2" +
                            blanks(12) + "1500" + blanks(11) + "1000.50");
    // Points below zero leave their 16 columns blank, and the year 1992 is raised to 1993.
    EXPECT_EQ(lines[3], "D" + blanks(5) +
                            "8"
                            "10"
                            "1993"
                            "2" +
                            blanks(16) + blanks(12) + "234.00");
    EXPECT_EQ(lines[0].size(), 69u);
    EXPECT_EQ(lines[2].size(), 48u);
}

TEST(InvoiceFile, FillsWhatAnInvoiceWithoutBatchesLacks) {
    BillingInvoice invoice;
    invoice.icz = "icp";
    invoice.ico = "?";
    // A four-digit code lands in the column after the insurer, which itself falls back to 111.
    invoice.insurance_code = "1200";
    invoice.period_from = "5.3.2025";
    invoice.issue_date = "abc";
    const auto lines = lines_of(build_fdavka_text(invoice, {}, {}));

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "F2.00"
              "76000000"
              "00000000"
              "  "
              "111"
              "1200"
              " 1"
              " 0"
              "0100" +
                  blanks(10) +
                  "000000"
                  "0000000001"
                  " "
                  "    ");
    // The number falls back to 1 and the unreadable date to 01012026, while month and year come
    // from period_from. Zero points are left blank, but a zero amount is written as 0.00.
    EXPECT_EQ(lines[1], "V" + blanks(9) +
                            "1"
                            "01012026"
                            "01012026"
                            "03"
                            "2025" +
                            blanks(14) + "0.00" + blanks(16) + blanks(14) + "0.00" + blanks(5) +
                            "1"
                            "1 "
                            "01" +
                            blanks(73));
    EXPECT_EQ(lines[2], "D" + blanks(5) +
                            "1"
                            "03"
                            "2025"
                            "1" +
                            blanks(16) + blanks(14) + "0.00");
    EXPECT_EQ(lines[1].size(), 168u);
}

TEST(InvoiceFile, ChoosesTheIssuerAndTheCareType) {
    // A usable ICZ is looked for on the invoice, its batch and the settings; 00000000, ? and icp
    // in either case count as missing. The four digits after the insurer follow the ICZ: 51234567
    // gives 5100, while AB123456 gives 7600.
    const struct {
        std::string invoice_icz;
        std::string batch_icz;
        std::string setting_icz;
        std::string insurer;
        std::string ico;
        std::string icz_field;
        std::string insurer_fields;
        std::string ico_field;
    } cases[] = {
        {"00000000", "icp", "", "", "", "76000000", "1117600", "00000000"},
        {"?", "51234567", "", "207", "12345", "51234567", "2075100", "00012345"},
        {"", "ICP", "AB123456", "111", "", "AB123456", "1117600", "00000000"},
    };
    for (const auto& c : cases) {
        BillingInvoice invoice;
        invoice.icz = c.invoice_icz;
        invoice.insurance_code = c.insurer;
        invoice.ico = c.ico;
        BillingBatch first = batch(1, 1, 2026, 0, "0");
        first.icz = c.batch_icz;
        const std::string header = lines_of(build_fdavka_text(invoice, {first}, {.icz = c.setting_icz})).at(0);
        EXPECT_EQ(header.substr(5, 8), c.icz_field) << c.invoice_icz;
        EXPECT_EQ(header.substr(13, 8), c.ico_field) << c.invoice_icz;
        EXPECT_EQ(header.substr(23, 7), c.insurer_fields) << c.invoice_icz;
    }

    // A single digit gains a zero in front, a single letter a space behind, and the word becomes
    // 01. The empty value takes the settings' care type 2.
    const std::pair<std::string, std::string> care_types[] = {
        {"1", "01"}, {"Ambulantní", "01"}, {"12", "12"}, {"A", "A "}, {"", "02"}};
    for (const auto& [care, written] : care_types) {
        BillingInvoice invoice;
        invoice.care_type = care;
        const std::string line = lines_of(build_fdavka_text(invoice, {}, {.care_type = "2"})).at(1);
        EXPECT_EQ(line.substr(93, 2), written) << care;
    }
}

}  // namespace
}  // namespace talvoran::invoices
