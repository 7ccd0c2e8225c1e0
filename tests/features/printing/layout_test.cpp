#include <gmock/gmock.h>

#include <algorithm>

#include "print_program/prescription_form.h"
#include "print_program/visit_reports.h"

namespace talvoran::test {
namespace {

using namespace print;
using printing::DirectPrintPrescriptionInput;
using printing::DirectPrintVisitReportInput;

/// Keeps what a layout draws; every text line is 3.5 mm high and every character 2 mm wide.
class RecordingSurface : public Surface {
public:
    struct Text {
        double x, y;
        std::string text;
    };

    void text_at(double x, double y, const std::string& text, const Font&, Color) override {
        texts.push_back({x, y, text});
    }
    void text_in(const Rect& box, const std::string& text, const Font&, Align, bool, Color) override {
        texts.push_back({box.x, box.y, text});
    }
    double text_height(const std::string& text, const Font&, double) override {
        return 3.5 * static_cast<double>(1 + std::count(text.begin(), text.end(), '\n'));
    }
    std::vector<std::string> wrap(const std::string& text, const Font&, double) override { return {text}; }
    double line_height(const Font&) override { return 3.5; }
    double text_width(const std::string& text, const Font&) override { return 2.0 * static_cast<double>(text.size()); }
    void line(double x1, double y1, double x2, double y2, const Pen&) override { lines.push_back({x1, y1, x2, y2}); }
    void frame(const Rect& box, const Pen&) override { frames.push_back(box); }
    void fill(const Rect& box, Color) override { fills.push_back(box); }

    bool has_frame(const Rect& wanted) const {
        return std::any_of(frames.begin(), frames.end(), [&](const Rect& r) {
            return near(r.x, wanted.x) && near(r.y, wanted.y) && near(r.w, wanted.w) && near(r.h, wanted.h);
        });
    }
    std::optional<Text> text(const std::string& wanted) const {
        for (const Text& t : texts) {
            if (t.text == wanted) return t;
        }
        return std::nullopt;
    }

    std::vector<Text> texts;
    std::vector<Rect> lines, frames, fills;

private:
    static bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
};

DirectPrintPrescriptionInput one_item_job(const char* layout, const char* paper) {
    DirectPrintPrescriptionInput job;
    job.visual_template = layout;
    job.paper_size = paper;
    job.print_mode = "ERECEPT_SLIP";
    job.issue_date = "28.12.2026";
    job.barcode_value = "ABCD1234EFGH";
    job.items.push_back({.name = "PARALEN"});
    return job;
}

TEST(ClassicLayoutTest, PlacesTheFormOnAnA6SheetWithoutHardMargins) {
    RecordingSurface page;
    draw_classic(page, one_item_job("CLASSIC_VZP", "A6_PORTRAIT"), {4.5, 4.5, 96, 139});
    EXPECT_TRUE(page.has_frame({22.5, 4.5, 78, 14}));   // the title box, to x 100.5
    EXPECT_TRUE(page.has_frame({78.5, 4.5, 20, 4.2}));  // the order number
    EXPECT_TRUE(page.has_frame({4.5, 45.7, 96, 6}));    // the first item's grid
    EXPECT_NEAR(page.text("Dne: 28.12.2026")->y, 113.5, 1e-9);
    EXPECT_NEAR(page.text("ABCD 1234 EFGH")->x, 54.5, 1e-9);  // the right column begins at 56.5
    EXPECT_NEAR(page.fills.front().x, 57.5, 1e-9);
    // Blank codes print their defaults.
    for (const char* fallback : {"111", "1", "I.", "D.S. dle rozpisu lékaře"})
        EXPECT_TRUE(page.text(fallback)) << fallback;
    EXPECT_TRUE(std::any_of(page.lines.begin(), page.lines.end(), [](const Rect& l) { return l.y == 139.5; }));

    auto data_only = one_item_job("CLASSIC_VZP", "A6_PORTRAIT");
    data_only.preprinted_form_only = true;
    data_only.print_mode = "TECHNICAL_PAPER";
    RecordingSurface form;
    draw_classic(form, data_only, {4.5, 4.5, 96, 139});
    EXPECT_TRUE(form.frames.empty());
    EXPECT_TRUE(form.lines.empty());
    EXPECT_TRUE(form.fills.empty());  // no barcode on a paper prescription
    EXPECT_FALSE(form.text("Příjmení a jméno"));
    EXPECT_TRUE(form.text("z technických důvodů nemohl být recept vystaven elektronicky"));
    EXPECT_TRUE(form.text("PARALEN"));
}

TEST(ModernLayoutTest, UsesTheSmallMetricsOnA6AndTheNormalOnesOtherwise) {
    RecordingSurface a6;
    draw_modern(a6, one_item_job("MODERN_CLEAN", "A6_PORTRAIT"), {4.5, 4.5, 96, 139}, true);
    EXPECT_TRUE(a6.text("PRŮVODKA ELEKTRONICKÉHO RECEPTU (ERECEPT)"));
    EXPECT_NEAR(a6.text("PARALEN")->x, 8.7, 1e-9);  // IX 6.9 and the items' indent
    EXPECT_TRUE(std::any_of(a6.frames.begin(), a6.frames.end(),
                            [](const Rect& r) { return std::abs(r.x - 84.6) < 1e-9 && r.w == 13.5; }));
    EXPECT_TRUE(std::any_of(a6.frames.begin(), a6.frames.end(),
                            [](const Rect& r) { return std::abs(r.x - 60.1) < 1e-9 && r.w == 38; }));
    EXPECT_NEAR(a6.fills.front().x, 6.9, 1e-9);
    EXPECT_NEAR(a6.fills.back().x + a6.fills.back().w, 6.9 + 40 + 0.03, 1e-9);
    EXPECT_TRUE(a6.text("Platnost: 14 dnů • Opakování: 0×"));

    auto voucher = one_item_job("MODERN_CLEAN", "A5_PORTRAIT");
    voucher.is_poukaz = true;
    voucher.document_header_title = "";
    RecordingSurface a5;
    draw_modern(a5, voucher, {4.5, 4.5, 139, 200}, false);
    EXPECT_TRUE(std::any_of(a5.frames.begin(), a5.frames.end(),
                            [](const Rect& r) { return std::abs(r.x - 123.2) < 1e-9 && r.w == 16.5; }));
    EXPECT_TRUE(std::any_of(a5.frames.begin(), a5.frames.end(),
                            [](const Rect& r) { return std::abs(r.x - 85.7) < 1e-9 && r.w == 54; }));
    EXPECT_TRUE(a5.text("Platnost: 30 dnů"));
    EXPECT_TRUE(a5.text("Pokyny / užití: Dle poučení lékaře"));
    EXPECT_TRUE(a5.text(""));  // the title the interface left empty
}

TEST(ModernLayoutTest, PrintsTheValidityWithItsDaysAsCzechCountsThem) {
    for (const auto& [typed, printed] :
         std::initializer_list<std::pair<const char*, const char*>>{{"1", "Platnost: 1 den"},
                                                                    {" 3 ", "Platnost: 3 dny"},
                                                                    {"7", "Platnost: 7 dnů"},
                                                                    {"21", "Platnost: 21 dnů"},
                                                                    {"7-10", "Platnost: 7-10 dnů"}}) {
        auto voucher = one_item_job("MODERN_CLEAN", "A5_PORTRAIT");
        voucher.is_poukaz = true;
        voucher.validity_days = typed;
        RecordingSurface page;
        draw_modern(page, voucher, {4.5, 4.5, 139, 200}, false);
        EXPECT_TRUE(page.text(printed)) << typed;
    }
}

TEST(ReportFrameTest, KeepsTheContentOnTheSheetWhateverTheMargins) {
    struct Case {
        PageArea area;
        ReportFrame expected;
    };
    const Case cases[] = {
        {{0, 0, 210, 297}, {14, 12, 182, 279}},
        {{4.234, 4.234, 210 - 8.468, 297 - 8.468}, {9.766, 7.766, 182, 274.766}},
        {{12.7, 12.7, 210 - 25.4, 297 - 25.4}, {4, 4, 176.6, 261.6}},
        {{0, 0, 150, 297}, {14, 12, 140, 279}},
        {{0, 0, 50, 80}, {14, 12, 182, 270}},
    };
    for (const Case& c : cases) {
        const ReportFrame frame = report_frame(c.area);
        EXPECT_NEAR(frame.left, c.expected.left, 1e-9);
        EXPECT_NEAR(frame.top, c.expected.top, 1e-9);
        EXPECT_NEAR(frame.content_w, c.expected.content_w, 1e-9);
        EXPECT_NEAR(frame.max_safe_h, c.expected.max_safe_h, 1e-9);
    }
}

TEST(VisitReportLayoutTest, PlacesTheEntryAndTheAssessmentPages) {
    DirectPrintVisitReportInput entry;
    entry.report_id = 2;
    entry.start_row_number = 11;
    entry.visit_date = "28.12.2026";
    RecordingSurface sheet;
    draw_visit_report(sheet, entry, {0, 0, 210, 297});
    EXPECT_NEAR(sheet.texts.front().y, 12 + 48.5, 1e-9);
    EXPECT_THAT(sheet.texts.front().text, testing::EndsWith("Poj: 111"));
    EXPECT_TRUE(sheet.text("Diagnózy:"));
    EXPECT_FALSE(sheet.text("Výkony:"));

    DirectPrintVisitReportInput assessment;
    assessment.report_id = 7;
    RecordingSurface pages;
    draw_visit_report(pages, assessment, {0, 0, 210, 297});
    EXPECT_TRUE(pages.has_frame({14, 12 + 194, 182, 75}));  // the therapy frame of page 3
    for (const char* number : {"1", "2", "3", "4"}) EXPECT_NEAR(pages.text(number)->y, 12 + 273, 1e-9);
    EXPECT_NEAR(pages
                    .text("Soběstačnost a sebeobsluha z pohledu ošetřujícího lékaře (vyplnit pouze u stupně "
                          "závislosti):")
                    ->y,
                12 + 2.5, 1e-9);
    EXPECT_NEAR(pages.text("Potřeba ošetřování (ošetření kůže, cvičení, aplikace převazů, inhalací):")->y, 12 + 58,
                1e-9);
}

}  // namespace
}  // namespace talvoran::test
