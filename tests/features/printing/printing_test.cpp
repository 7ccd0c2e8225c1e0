#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <thread>

#include "core/failure.h"
#include "features/printing/direct_print.h"
#include "platform/environment.h"
#include "print_program/barcode.h"
#include "print_program/prescription_form.h"
#include "print_scheduler.h"
#include "records/reader.h"
#include "records/writer.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using namespace printing;
using testing::HasSubstr;
using testing::Not;

DirectPrintPrescriptionInput prescription(const std::string& patient) {
    DirectPrintPrescriptionInput job;
    job.paper_size = "A6_PORTRAIT";
    job.visual_template = "CLASSIC_VZP";
    job.print_mode = "ERECEPT_SLIP";
    job.insurance_code = "211";
    job.patient_surname_first = patient;
    job.patient_birth_number = "7651011234";
    job.patient_street = "Žitná 12";
    job.patient_zip = "110 00";
    job.patient_city = "Praha 1";
    job.issue_date = "28.12.2026";
    job.doctor_full_name = "MUDr. Jiří Čermák";
    job.barcode_value = "ABCD1234EFGH";
    job.items.push_back({.code_sukl = "0012345", .name = "PARALEN 500 MG", .dosage_ds = "1-1-1 při bolesti"});
    return job;
}

class PrintingTest : public testing::Test {
protected:
    PrintingTest() {
        sandbox_.set_variable("CUPS_SERVER", scheduler_.address());
        sandbox_.set_variable("TALVORAN_PRINT_PROGRAM", built_program(print_program_name).string());
    }

    std::vector<fs::path> job_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(print_folder())) files.push_back(entry.path());
        return files;
    }

    Sandbox sandbox_;
    PrintScheduler scheduler_;
};

TEST_F(PrintingTest, SpoolsAPrescriptionThatReadsBackAndLeavesNoJobFile) {
    print_prescription(prescription("Nováková Růžena"));

    const auto documents = scheduler_.spooled(1);
    ASSERT_EQ(documents.size(), 1u);
    const std::string text = pdf_text(documents[0]);
    for (const char* expected : {"eRECEPT", "Nováková Růžena", "Žitná 12", "110 00 Praha 1", "PARALEN 500 MG",
                                 "D.S. 1-1-1 při bolesti", "Dne: 28.12.2026", "ABCD 1234 EFGH"}) {
        EXPECT_THAT(text, HasSubstr(expected));
    }
    EXPECT_EQ(barcode_on(documents[0]), "ABCD1234EFGH\n");

    struct stat folder {};
    ASSERT_EQ(stat(print_folder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(job_files().empty());
}

TEST_F(PrintingTest, PrintsBothLayoutsOnEveryPaperWithAReadableBarcode) {
    const char* layouts[] = {"CLASSIC_VZP", "MODERN_CLEAN"};
    const char* papers[] = {"A6_PORTRAIT", "A6_LANDSCAPE", "A5_PORTRAIT", "A4_PORTRAIT"};
    for (const char* layout : layouts) {
        for (const char* paper : papers) {
            auto job = prescription("Nováková Růžena");
            job.visual_template = layout;
            job.paper_size = paper;
            job.workplace_title = "Ordinace Vinohrady";
            print_prescription(job);
        }
    }
    const auto documents = scheduler_.spooled(8);
    ASSERT_EQ(documents.size(), 8u);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(documents[i].string());
        const std::string text = pdf_text(documents[i]);
        EXPECT_THAT(text, HasSubstr("Nováková Růžena"));
        EXPECT_THAT(text, HasSubstr("PARALEN 500 MG"));
        EXPECT_THAT(text, HasSubstr(i < 4 ? "Příjmení a jméno" : "Ordinace Vinohrady • IČZ"));
        EXPECT_EQ(barcode_on(documents[i]), "ABCD1234EFGH\n");
    }
}

TEST_F(PrintingTest, RefusesAnUnknownPrinterAndAFormThatDoesNotFit) {
    auto unknown = prescription("Nováková Růžena");
    unknown.printer_name = " nikde ";
    const auto refused = failure_of([&] { print_prescription(unknown); });
    ASSERT_TRUE(refused);
    EXPECT_THAT(*refused, HasSubstr("Přímý tisk na tiskárnu selhal: "));
    EXPECT_THAT(*refused, HasSubstr("„nikde“"));

    // Six items reach below an A6 sheet; none may be lost while the print answers success.
    auto crowded = prescription("Nováková Růžena");
    crowded.items.assign(6, {.name = "PARALEN", .supplement = "TBL", .quantity_formatted = "1", .dosage_ds = "1-0-1"});
    EXPECT_EQ(failure_of([&] { print_prescription(crowded); }),
              "Přímý tisk na tiskárnu selhal: Položky se nevejdou na zvolený formát papíru. ");

    // A queue that takes no jobs refuses the print; it does not go anywhere else.
    ASSERT_TRUE(
        platform::run_process({.path = "/usr/sbin/cupsreject", .arguments = {"-h", scheduler_.address(), "pdf"}})
            .succeeded());
    const auto rejected = failure_of([&] { print_prescription(prescription("Nováková Růžena")); });
    ASSERT_TRUE(rejected);
    EXPECT_THAT(*rejected, HasSubstr("Tiskárna „pdf“ odmítla tiskovou úlohu"));

    EXPECT_TRUE(scheduler_.spooled(0).empty());
    EXPECT_TRUE(job_files().empty());
}

TEST_F(PrintingTest, OverlappingPrintsEachComeOutOnce) {
    std::thread other([] { print_prescription(prescription("Alfa Adam")); });
    print_prescription(prescription("Beta Bohumil"));
    other.join();

    const auto documents = scheduler_.spooled(2);
    ASSERT_EQ(documents.size(), 2u);
    const std::string first = pdf_text(documents[0]), second = pdf_text(documents[1]);
    EXPECT_NE(first.find("Alfa Adam") != std::string::npos, second.find("Alfa Adam") != std::string::npos);
    EXPECT_NE(first.find("Beta Bohumil") != std::string::npos, second.find("Beta Bohumil") != std::string::npos);
    EXPECT_TRUE(job_files().empty());
}

std::size_t pages_of(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\f'));
}

TEST_F(PrintingTest, PrintsVisitReportsAndContinuesWhatPassesThePage) {
    DirectPrintVisitReportInput report;
    report.report_id = 1;
    report.workplace_line1 = "Ordinace praktického lékaře";
    report.patient_full_label = "Nováková Růžena";
    report.doctor_name = "MUDr. Jiří Čermák";
    report.report_content = "Bolesti zad, nález klidný.";
    print_visit_report(report);

    std::string long_content;
    for (int i = 0; i < 200; ++i) long_content += fmt::format("Věta číslo {} zprávy o pacientce. ", i);
    report.report_content = long_content + "Konec zprávy.";
    print_visit_report(report);

    DirectPrintVisitReportInput assessment;
    assessment.report_id = 7;
    assessment.patient_given_first = "Růžena Nováková";
    assessment.zs_date = "28.12.2026";
    print_visit_report(assessment);

    const auto documents = scheduler_.spooled(3);
    ASSERT_EQ(documents.size(), 3u);
    const std::string fits = pdf_text(documents[0]), continued = pdf_text(documents[1]), form = pdf_text(documents[2]);
    EXPECT_EQ(pages_of(fits), 1u);
    EXPECT_THAT(fits, HasSubstr("Lékařská zpráva - nález"));
    EXPECT_THAT(fits, HasSubstr("MUDr. Jiří Čermák"));
    // Nothing of a long report is lost: its end and the signature come on the next page.
    EXPECT_EQ(pages_of(continued), 2u);
    const std::string last_page = continued.substr(continued.find('\f'));
    EXPECT_THAT(last_page, HasSubstr("Konec zprávy."));
    EXPECT_THAT(last_page, HasSubstr("MUDr. Jiří Čermák"));

    EXPECT_EQ(pages_of(form), 4u);
    EXPECT_THAT(form, HasSubstr("Lékařský nález pro posouzení zdravotního stavu"));
    EXPECT_THAT(form, HasSubstr("Růžena Nováková"));
    EXPECT_THAT(form, HasSubstr("zjišťovací"));
    // No town was given, so none is invented on the signed finding.
    EXPECT_THAT(form, testing::ContainsRegex("V [.]{20} +dne 28[.]12[.]2026"));
    EXPECT_TRUE(job_files().empty());
}

/// One line of a printed page: its words, and the top and bottom of their boxes in points.
struct PrintedLine {
    std::string text;
    double top = 0, bottom = 0;
};

/// The lines of each page of a PDF, top to bottom, as its text boxes lie.
std::vector<std::vector<PrintedLine>> printed_lines(const fs::path& pdf) {
    const auto outcome = platform::run_process({.path = "pdftotext", .arguments = {"-bbox", pdf.string(), "-"}});
    EXPECT_TRUE(outcome.succeeded()) << outcome.errors;
    static const std::regex word(
        R"re(<word xMin="[-\d.]+" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<std::vector<PrintedLine>> pages;
    std::istringstream text(outcome.output);
    for (std::string row; std::getline(text, row);) {
        if (row.find("<page") != std::string::npos) pages.emplace_back();
        std::smatch found;
        if (pages.empty() || !std::regex_search(row, found, word)) continue;
        const double top = std::stod(found[1]), bottom = std::stod(found[2]);
        auto& lines = pages.back();
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const PrintedLine& one) { return std::abs(one.top - top) < 0.01; });
        if (line == lines.end()) {
            lines.push_back({found[3], top, bottom});
        } else {
            line->text += " " + found[3].str();
        }
    }
    for (auto& lines : pages)
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
    return pages;
}

// The diagnoses, procedures and material of a visit's entry stand one under another at their measured heights and a
// small gap: no line runs into the one above, however many there are and whether or not one wraps.
TEST_F(PrintingTest, StacksTheLinesOfAVisitEntryWithoutOverlap) {
    DirectPrintVisitReportInput report;
    report.patient_full_label = "Nováková Růžena, r. č. 765101/1234";
    report.visit_date = "28.12.2026";
    report.visit_dekurz_text = "Kontrola tlaku, bez obtíží.";
    report.visit_finding_text = "TK 135/85, puls pravidelný.";
    report.doctor_name = "MUDr. Jiří Čermák";
    report.diagnoses_lines = {"I10 Esenciální (primární) hypertenze",
                              "E11 Diabetes mellitus 2. typu, s komplikacemi ledvin, očí, nervů a periferního oběhu, "
                              "léčený perorálními antidiabetiky a dietou, kontrolovaný každé tři měsíce",
                              "Ž99 Úžeh"};
    report.procedures_lines = {"01021 Komplexní vyšetření × 1", "09543 Kontrola × 1", "09511 Minimální kontakt × 1"};
    report.zulp_lines = {"0012345 Obvaz × 2"};
    for (const int id : {2, 4}) {
        report.report_id = id;
        print_visit_report(report);
    }
    const auto documents = scheduler_.spooled(2);
    ASSERT_EQ(documents.size(), 2u);
    constexpr double gap = 0.4 / 25.4 * 72;
    for (const fs::path& document : documents) {
        const auto pages = printed_lines(document);
        ASSERT_EQ(pages.size(), 1u);
        const auto& lines = pages[0];
        SCOPED_TRACE(document.string());
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_GE(lines[i].top, lines[i - 1].bottom - 0.01)
                << "„" << lines[i].text << "“ runs into „" << lines[i - 1].text << "“";
        // Each block starts the gap below the last line of the one above, a wrapped one too; a wrapped one's own
        // lines follow closer, at the font's step.
        const auto below = [&](std::string_view start) {
            const auto at =
                std::find_if(lines.begin(), lines.end(), [&](const auto& one) { return one.text.starts_with(start); });
            EXPECT_TRUE(at != lines.begin() && at != lines.end()) << start;
            return at != lines.begin() && at != lines.end() ? at->top - std::prev(at)->bottom : -1.0;
        };
        for (const char* start : {"E11", "Ž99", "09543", "09511"}) EXPECT_NEAR(below(start), gap, 0.02) << start;
        EXPECT_LT(below("antidiabetiky"), 0.5 * gap);
    }
}

TEST_F(PrintingTest, ListsPrintersAndStoresTheA4Reset) {
    const SystemPrintersInfo printers = list_printers();
    EXPECT_EQ(printers.default_printer, PrintScheduler::queue);
    EXPECT_EQ(printers.printers, std::vector<std::string>{PrintScheduler::queue});

    ensure_a4_portrait("  pdf  ");
    const auto options = platform::try_read_file(sandbox_.home() / ".cups/lpoptions");
    ASSERT_TRUE(options);
    EXPECT_THAT(*options, HasSubstr("media=A4"));
    EXPECT_THAT(*options, HasSubstr("orientation-requested=3"));

    // A scheduler out of reach is no computer without printers.
    sandbox_.set_variable("CUPS_SERVER", "127.0.0.1:1");
    EXPECT_EQ(failure_of([] { list_printers(); }),
              "Nelze načíst seznam tiskáren: Tisková služba tohoto počítače není dostupná: neběží, nebo je nastavena "
              "jiná adresa. Podrobnosti: 127.0.0.1:1");
}

TEST(PrintJobTest, WritesEveryKeyAndReadsMissingOnesOnlyWhereAllowed) {
    const std::string written = to_json(DirectPrintPrescriptionInput{});
    EXPECT_THAT(written, testing::StartsWith(R"({"printerName":"","paperSize":"","visualTemplate":"","printMode":"",)"
                                             R"("isPoukaz":false,)"));
    EXPECT_THAT(written, testing::EndsWith(R"("repeats":0,"issueDate":"","issueTime":"","doctorFullName":"",)"
                                           R"("doctorPhone":"","paperReason":"","barcodeValue":"",)"
                                           R"("poukazExtraText":"","items":[]})"));
    EXPECT_EQ(failure_of([] { from_json<DirectPrintPrescriptionInput>(parse_json("{}")); }).value_or(""),
              "missing field `printerName`");

    const auto report = from_json<DirectPrintVisitReportInput>(parse_json(R"({"reportId":7,"zsDate":"1.1.2026"})"));
    EXPECT_EQ(report.report_id, 7);
    EXPECT_EQ(report.zs_date, "1.1.2026");
    EXPECT_THAT(failure_of([] { from_json<DirectPrintVisitReportInput>(parse_json(R"({"zsDate":1})")); }).value_or(""),
                HasSubstr("invalid type"));
}

TEST(BarcodeTest, EncodesCodeSetBWithItsCheckValue) {
    EXPECT_TRUE(print::encode_code128b("  ").empty());
    // Start B, a, b, c, check value 90, stop.
    EXPECT_EQ(print::encode_code128b(" abc ").size(), 68u);
    EXPECT_EQ(print::encode_code128b("ABCD1234EFGH").size(), 167u);
    EXPECT_EQ(print::encode_code128b("AčB\tC"), print::encode_code128b("A B C"));

    EXPECT_EQ(print::spaced_identifier(" AB CD1234EFGH "), "ABCD 1234 EFGH");
    EXPECT_EQ(print::spaced_identifier("ABCD1234EFG"), "ABCD1234EFG");
    EXPECT_EQ(print::spaced_identifier("   "), "");
}

TEST(FormRectangleTest, KeepsTheFormInsideThePrintableArea) {
    struct Case {
        const char* paper;
        const char* layout;
        print::PageArea area;
        print::Rect expected;
    };
    const Case cases[] = {
        {"A6_PORTRAIT", "CLASSIC_VZP", {0, 0, 105, 148}, {4.5, 4.5, 96, 139}},
        {"A6_PORTRAIT", "CLASSIC_VZP", {4.2, 4.2, 96.6, 139.6}, {1.5, 1.5, 92.9, 135.9}},
        {"unknown", "CLASSIC_VZP", {0, 0, 10, 10}, {4.5, 4.5, 96, 139}},
        {"A4_PORTRAIT", "CLASSIC_VZP", {0, 0, 210, 297}, {4.5, 4.5, 96, 139}},
        {"A6_LANDSCAPE", "CLASSIC_VZP", {0, 0, 148, 105}, {4.5, 4.5, 139, 96}},
    };
    for (const Case& c : cases) {
        DirectPrintPrescriptionInput job;
        job.paper_size = c.paper;
        job.visual_template = c.layout;
        const print::Rect form = print::form_rectangle(job, c.area);
        SCOPED_TRACE(c.paper);
        EXPECT_NEAR(form.x, c.expected.x, 1e-9);
        EXPECT_NEAR(form.y, c.expected.y, 1e-9);
        EXPECT_NEAR(form.w, c.expected.w, 1e-9);
        EXPECT_NEAR(form.h, c.expected.h, 1e-9);
    }
}

}  // namespace
}  // namespace talvoran::test
