/*
 * Draws the visit reports, choosing a layout by report_id within the margins that report_frame
 * works out. Reports 1 to 6 share a Flow, which knows the top and bottom of a page and starts a
 * new one when something would pass the bottom. The layouts keep the running y themselves, so they
 * must carry on from the position that Flow returns, which may lie on a later page. Report 7 goes
 * round Flow and draws four fixed pages.
 */
#include "print_program/visit_reports.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/text.h"

namespace talvoran::print {
namespace {

// Slack for comparing sums of floating-point millimetres, so that a text ending exactly at the
// bottom is not sent to a new page by rounding.
constexpr double tolerance = 1e-6;

bool blank(const std::string& text) {
    return trim_view(text).empty();
}

std::string or_dash(const std::string& text) {
    return blank(text) ? "—" : text;
}

/// The running position down the pages of one report.
class Flow {
public:
    Flow(Surface& surface, double top, double bottom) : surface_(surface), top_(top), bottom_(bottom) {}

    /// Where something `height` high goes: here, or at the top of a new page when it would pass the bottom.
    double fit(double y, double height) {
        // The second test keeps something higher than a whole page at the top where it already is,
        // instead of leaving an empty page before it. With a bottom of 280, 5 mm at y = 278 would
        // reach 283 and moves to the next page.
        if (y + height > bottom_ + tolerance && y > top_ + tolerance) {
            surface_.next_page();
            return top_;
        }
        return y;
    }

    /// A text of any length from `y` downwards; gives where it ends. A text that fits is laid out as one box,
    /// one that does not breaks between its lines onto the next pages.
    double block(const std::string& text, const Font& font, Color colour, double x, double y, double width) {
        if (text.empty()) return y;
        // Measured whole: a height cut down to millimetres stacks the next line into this one's descenders.
        const double measured = surface_.text_height(text, font, std::floor(std::max(20.0, width)));
        if (y + measured <= bottom_ + tolerance) {
            // The extra 1.5 mm keeps the box from clipping the last line and is not counted in the
            // returned position.
            surface_.text_in({x, y, width, measured + 1.5}, text, font, Align::left, false, colour);
            return y + measured;
        }
        const double step = surface_.line_height(font);
        // Each line is tested on its own, so the text first fills the rest of this page and may
        // run over several more. The returned y then belongs to the last page and can be smaller
        // than the one passed in.
        for (const std::string& line : surface_.wrap(text, font, width)) {
            y = fit(y, step);
            surface_.text_at(x, y, line, font, colour);
            y += step;
        }
        return y;
    }

    Surface& surface() { return surface_; }

private:
    Surface& surface_;
    double top_, bottom_;
};

// The heading and patient boxes have fixed places on the first page; only the report text and the
// signature go through Flow.
void draw_report_1(Flow& flow, const DirectPrintVisitReportInput& job, const ReportFrame& frame) {
    Surface& s = flow.surface();
    const double L = frame.left, T = frame.top, W = frame.content_w;
    const Font badge{"Segoe UI", 14, true}, workplace{"Segoe UI", 10.5, true}, normal{"Segoe UI", 10};
    const Font semi{"Segoe UI", 10, true}, patient{"Segoe UI", 10.8, true}, body{"Segoe UI", 10.5};
    const Color dark{15, 23, 42}, muted{51, 65, 85};
    const Pen box{0.4, Pen::solid, {30, 41, 59}}, dotted{0.3, Pen::dotted, {148, 163, 184}};
    const std::string title = "Lékařská zpráva - nález";

    const double title_w = s.text_width(title, badge);
    const double bw = title_w + 5, bx = L + W - bw - 6, rx = L + 0.52 * W, ix = L + W - 42;
    s.frame({L, T + 3, W, 26}, box);
    // The order matters: the white patch covers the part of the frame's top edge behind the title,
    // and the title is then written on the patch, with 2.5 mm free on either side.
    s.fill({bx, T - 0.5, bw, 7}, {255, 255, 255});
    s.text_at(bx + 2.5, T - 0.6, title, badge, dark);
    s.text_at(L + 4, T + 6.5, job.workplace_line1, workplace, dark);
    const bool line2 = !blank(job.workplace_line2);
    if (line2) s.text_at(L + 4, T + 11.1, job.workplace_line2, normal, muted);
    // Without a second line the third moves up into its place, so no gap shows.
    if (!blank(job.workplace_line3)) s.text_at(L + 4, line2 ? T + 15.3 : T + 11.1, job.workplace_line3, normal, muted);
    s.text_at(L + 4, T + 23, "Tel.: " + or_dash(job.workplace_phone), normal, muted);
    s.text_at(rx, T + 17.5, "Pro :", normal, muted);
    s.text_in({rx + 13, T + 17.5, 0.48 * W - 16, 5.5}, job.recipient_pro, semi, Align::left, false, dark);
    s.text_at(rx, T + 22.7, "Dne :", normal, muted);
    s.text_at(rx + 13, T + 22.7, job.report_date + (blank(job.report_time) ? "" : "    " + job.report_time), semi,
              dark);
    // The tint has to come before the frame and the texts, or it would cover them.
    s.fill({L, T + 32, W, 14.5}, {248, 250, 252});
    s.frame({L, T + 32, W, 14.5}, box);
    s.text_at(L + 4, T + 34.2, "Pacient :", normal, muted);
    s.text_at(L + 23, T + 34.0, job.patient_full_label, patient, dark);
    s.text_at(L + 4, T + 39.8, "Bydliště :", normal, muted);
    s.text_at(L + 23, T + 39.8, or_dash(job.patient_residence), normal, dark);
    s.text_at(ix, T + 34.2, "Pojišťovna :", normal, muted);
    s.text_at(ix + 22, T + 34.2, or_dash(job.insurance_code), semi, dark);
    s.text_at(ix + 13.5, T + 39.8, "Dg :", normal, muted);
    s.text_at(ix + 22, T + 39.8, or_dash(job.diagnosis_code), semi, dark);

    const double end = flow.block(trim_end(job.report_content), body, dark, L + 1.5, T + 52, W - 3);
    // The rule and the name under it stay together.
    const double ys = flow.fit(end + 10, 7.8);
    const double sx = L + W - 63;
    s.line(sx, ys, sx + 55, ys, dotted);
    s.text_in({sx, ys + 1.8, 55, 6}, job.doctor_name, semi, Align::centre, false, dark);
}

// Report 4 prints both texts under underlined captions; 2 and 3 print one text without a caption.
// The lists and the signature that follow are common to all three.
void draw_report_234(Flow& flow, const DirectPrintVisitReportInput& job, const ReportFrame& frame) {
    Surface& s = flow.surface();
    const double L = frame.left, T = frame.top, W = frame.content_w;
    const Font header{"Arial", 10.2, true}, bold{"Arial", 10, true}, normal{"Arial", 10};
    const Pen dashed{0.3, Pen::dashed, {}};
    const bool record = job.report_id == 4;
    constexpr double caption_step = 4.2;

    const auto caption = [&](double y, const char* text, const char* underline) {
        // Room is asked for the caption and its underline together, 8.4 mm in report 4, so a page
        // break cannot part them. The text below may still start on the next page.
        y = flow.fit(y, record ? 2 * caption_step : caption_step);
        s.text_at(L, y, text, bold);
        y += caption_step;
        if (record) {
            s.text_at(L, y, underline, normal);
            y += caption_step;
        }
        return y;
    };
    const auto lines = [&](double y, const char* text, const char* underline, const std::vector<std::string>& list) {
        y = caption(y, text, underline);
        for (const std::string& line : list) y = flow.block(line, normal, {}, L, y, W) + 0.4;
        return y + 2.5;
    };

    // Rows are 4.85 mm apart and counted from 1: row 5 starts 19.4 mm below the top, while 0 and
    // negative numbers start at the top like row 1. A row too low for the heading is moved to a
    // new page by the fit below.
    double y = T + std::max(0, job.start_row_number - 1) * 4.85;
    y = flow.fit(y, 5.5);
    s.text_at(L, y,
              job.visit_date + (blank(job.visit_time) ? "" : " " + job.visit_time) + "   " + job.patient_full_label +
                  "   Poj: " + (blank(job.insurance_code) ? std::string("111") : job.insurance_code),
              header);
    y += 5.5;
    if (record) {
        y = caption(y, "Záznam:", "--------");
        // A blank text keeps its caption and leaves a gap of 2 mm. Trailing whitespace is cut so
        // that empty lines at the end do not add height.
        y = blank(job.visit_dekurz_text) ? y + 2.0
                                         : flow.block(trim_end(job.visit_dekurz_text), normal, {}, L, y, W) + 2.5;
        y = caption(y, "Nález:", "-------");
        y = blank(job.visit_finding_text) ? y + 2.0
                                          : flow.block(trim_end(job.visit_finding_text), normal, {}, L, y, W) + 3.0;
    } else {
        const std::string& text = job.report_id == 3 ? job.visit_dekurz_text : job.visit_finding_text;
        y = blank(text) ? y + 2.5 : flow.block(trim_end(text), normal, {}, L, y, W) + 3.5;
    }
    // The diagnoses caption is printed even for an empty list; the two lists after it vanish
    // together with their captions.
    y = lines(y, "Diagnózy:", "----------", job.diagnoses_lines);
    if (!job.procedures_lines.empty()) y = lines(y, "Výkony:", "--------", job.procedures_lines);
    if (!job.zulp_lines.empty()) y = lines(y, "ZULP:", "------", job.zulp_lines);
    // The 5.5 mm cover the name and the closing rule, which therefore end up on the same page.
    y = flow.fit(y + 3.5, 5.5);
    s.text_in({L, y, W - 22, 5}, job.doctor_name, normal, Align::right);
    y += 5.5;
    s.line(L, y, L + W, y, dashed);
}

void draw_report_56(Flow& flow, const DirectPrintVisitReportInput& job, const ReportFrame& frame) {
    Surface& s = flow.surface();
    const double L = frame.left, T = frame.top, W = frame.content_w;
    const Font workplace{"Arial", 10.5, true}, bold{"Arial", 10, true}, normal{"Arial", 10};
    s.frame({L, T, W, 23.5}, {0.45});
    s.text_in({L + 3, T + 2.2, W - 6, 5.2}, job.workplace_one_line, workplace);
    s.text_at(L + 3, T + 7.2, "Dne :", normal);
    s.text_at(L + 23, T + 7.2, job.current_date_time_str + ", " + job.doctor_name, normal);
    s.text_at(L + 3, T + 12.0, "Pacient :", normal);
    s.text_at(L + 23, T + 12.0,
              job.patient_full_label +
                  ", poj.: " + (blank(job.insurance_code) ? std::string("111") : job.insurance_code) +
                  ", dg.: " + job.diagnosis_code,
              bold);
    s.text_at(L + 3, T + 16.8, "Bydliště :", normal);
    s.text_at(L + 23, T + 16.8, or_dash(job.patient_residence), normal);
    double y = T + 27.5;
    for (const auto& paragraph : job.parere_blocks) {
        const double start = y;
        const double end = flow.block(paragraph.label + " - " + paragraph.value, normal, {}, L, y, W);
        // A paragraph that moved to a new page is measured from there.
        y = end < start ? end + 1.6 : std::max(start + 4.5, end + 1.6);
    }
}

}  // namespace

// Aims at 14 mm from the paper's left edge and 12 mm from its top, less what the printer keeps
// free, but at least 4 mm inside the printable area. With hard_x = 4.2 and a width of 201.6, left
// is 9.8, the safe width 187.8 and the content 182. Sizes up to 50 wide or 80 high count as
// unknown and give way to fixed values.
ReportFrame report_frame(const PageArea& area) {
    ReportFrame frame;
    frame.left = std::max(4.0, 14.0 - area.hard_x);
    frame.top = std::max(4.0, 12.0 - area.hard_y);
    const double desired_w = 182.0;
    const double safe_w = area.width > 50 ? area.width - frame.left - 4.0 : desired_w;
    frame.content_w = std::max(140.0, std::min(desired_w, safe_w));
    frame.max_safe_h = area.height > 80 ? area.height - frame.top - 6.0 : 270.0;
    return frame;
}

void draw_visit_report(Surface& surface, const DirectPrintVisitReportInput& job, const PageArea& area) {
    const ReportFrame frame = report_frame(area);
    if (job.report_id == 7) {
        for (int page = 1; page <= 4; ++page) {
            // The surface already stands on the first page, so a new one is asked for only between
            // pages.
            if (page > 1) surface.next_page();
            draw_assessment_page(surface, job, page, frame);
        }
        return;
    }
    // Coordinates start at the corner of the printable area, so its height is also the lowest
    // position Flow may use.
    Flow flow(surface, frame.top, area.height);
    switch (job.report_id) {
        case 2:
        case 3:
        case 4:
            draw_report_234(flow, job, frame);
            break;
        case 5:
        case 6:
            draw_report_56(flow, job, frame);
            break;
        // Any other number is drawn as report 1.
        default:
            draw_report_1(flow, job, frame);
            break;
    }
}

}  // namespace talvoran::print
