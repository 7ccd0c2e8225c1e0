/*
 * Lays out one prescription on an abstract Surface, in a classic or a modern style. form_rectangle
 * works out the rectangle that either drawing function takes, and both then move down it with a
 * running y: a text is measured, drawn in a box of about that height, and y advances by the height
 * or by a minimum step, so later parts depend on the earlier ones. There are no page breaks;
 * must_fit is told the bottom of the items and barcodes instead. With preprinted_form_only set,
 * frames and most captions are left out while the values keep their places.
 */
#include "print_program/prescription_form.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "core/plural.h"
#include "core/text.h"
#include "print_program/barcode.h"

namespace talvoran::print {
namespace {

// Spaces alone count as missing, so a field typed as spaces gets the same fallback as an empty
// one.
bool blank(const std::string& text) {
    return trim_view(text).empty();
}

// A text that is not blank comes back as it stands, outer spaces included; only the test ignores
// them.
std::string or_default(const std::string& text, const char* fallback) {
    return blank(text) ? fallback : text;
}

/// The validity in days, the word agreeing with a count typed in digits; anything else is printed as it was typed.
std::string validity_days(const std::string& typed) {
    const std::string_view days = trim_view(typed);
    const CountForms forms{"den", "dny", "dnů"};
    // The limit of nine digits keeps std::stoll inside its range, so a long run of digits cannot
    // make it throw. "1" takes "den", "3" takes "dny" and "14" takes "dnů", while "30-60" fails
    // the digit test and is printed as "30-60 dnů".
    if (!days.empty() && days.size() <= 9 && is_all_digits(days)) return counted(std::stoll(std::string(days)), forms);
    return fmt::format("{} {}", days, forms.many);
}

/// A measured height is whole millimetres.
double measured(Surface& surface, const std::string& text, const Font& font, double width) {
    // Rounding down loses less than 1 mm, so callers draw in a box somewhat higher than the
    // result, or the last line could be clipped: 8.7 mm is measured as 8 and a box of h + 1.0 is 9
    // mm high. The width given here has to be the width the text is drawn at, or the line breaks
    // differ.
    return std::floor(surface.text_height(text, font, width));
}

// These fonts and pens serve draw_classic, whose sizes are the same on every paper. draw_modern
// builds its own set because its sizes depend on the paper.
const Font tiny{"Arial", 5.2};
const Font small{"Arial", 6.5};
const Font label{"Arial", 8.2};
const Font title{"Arial", 12.0, true};
const Font mono{"Courier New", 9.5};
const Font mono_bold{"Courier New", 9.8, true};
const Font mono_large{"Courier New", 11.0, true};
const Font rp{"Georgia", 10.5, false, true};
const Pen thin{0.25};
const Pen thick{0.45};

}  // namespace

// The A6 landscape sheet has the same name and the same 105 x 148 size as the portrait one and
// differs only in the flag; the sides are swapped in form_rectangle, so the two must agree on the
// codes.
Paper paper_for(const std::string& paper_size) {
    if (paper_size == "A6_LANDSCAPE") return {"iso_a6_105x148mm", "A6", 105, 148, true};
    if (paper_size == "A5_PORTRAIT") return {"iso_a5_148x210mm", "A5", 148, 210, false};
    if (paper_size == "A4_PORTRAIT") return {"iso_a4_210x297mm", "A4", 210, 297, false};
    return {"iso_a6_105x148mm", "A6", 105, 148, false};
}

// Aims at a margin of 4.5 mm from the paper's edge, counting what the printer already keeps free,
// but at least 1.5 mm inside the printable area. On A6 portrait with hard_x = 0, left is 4.5 and
// the width 105 - 9 = 96; with hard_x = 4.2, left is 1.5 and the width 105 - 2 * 5.7 = 93.6.
Rect form_rectangle(const DirectPrintPrescriptionInput& job, const PageArea& area) {
    double target_w = 105, target_h = 148;
    if (job.paper_size == "A6_LANDSCAPE") {
        target_w = 148, target_h = 105;
    } else if (job.paper_size == "A5_PORTRAIT") {
        target_w = 148, target_h = 210;
    } else if (job.paper_size == "A4_PORTRAIT" && job.visual_template != "CLASSIC_VZP") {
        // A4 carries the modern form at A5 size, the classic one at A6, in the corner of the sheet.
        target_w = 148, target_h = 210;
    }
    const double left = std::max(1.5, 4.5 - area.hard_x);
    const double top = std::max(1.5, 4.5 - area.hard_y);
    double desired_w = target_w - 2 * (area.hard_x + left);
    // Wide hard margins would leave too narrow a form, so the width falls back to the one for a
    // 4.5 mm margin on both sides: hard_x = 10 gives 105 - 23 = 82, which becomes 96. The
    // printable width below can still cut it down.
    if (desired_w < 84) desired_w = target_w - 9;
    // A printable size of 20 mm or less, such as the zero default of PageArea, counts as unknown
    // and sets no limit.
    const double safe_w = area.width > 20 ? area.width - left - 2.2 : desired_w;
    double desired_h = target_h - 2 * (area.hard_y + top);
    if (desired_h < 88) desired_h = target_h - 9;
    const double safe_h = area.height > 20 ? area.height - top - 2.2 : desired_h;
    // The lower bounds are applied last, so they win over the printable size: a safe width of 78
    // still gives a form 82 wide.
    return {left, top, std::max(82.0, std::min(desired_w, safe_w)), std::max(85.0, std::min(desired_h, safe_h))};
}

// The top row and the patient block sit at fixed offsets from the form's corner, the items flow
// below them, and the footer is placed from the form's bottom edge. Every value is drawn outside
// the `frames` tests, at the same coordinates with or without them, so that it lands in the fields
// of a preprinted sheet; moving a frame means moving its value too.
void draw_classic(Surface& s, const DirectPrintPrescriptionInput& job, const Rect& form) {
    const double L = form.x, T = form.y, W = form.w, H = form.h;
    const bool frames = !job.preprinted_form_only;
    const bool technical = job.print_mode == "TECHNICAL_PAPER";

    // Top row.
    if (frames) {
        s.frame({L, T, 16, 14}, thick);
        s.line(L, T + 6.5, L + 16, T + 6.5, thin);
        s.text_in({L, T + 0.6, 16, 6.0}, "Kód\npojišťovny", small, Align::centre);
    }
    s.text_in({L, T + 6.5, 16, 7.5}, blank(job.insurance_code) ? "111" : job.insurance_code, mono_large, Align::centre,
              true);
    if (frames) {
        s.frame({L + 18, T, W - 18, 14}, thick);
        s.frame({L + W - 22, T, 20, 4.2}, thin);
        s.text_at(L + W - 21, T + 0.8, "poř. č.", tiny);
        s.line(L + W - 13, T, L + W - 13, T + 4.2, thin);
        const char* heading = job.is_poukaz ? (technical ? "POUKAZ" : "ePOUKAZ") : (technical ? "RECEPT" : "eRECEPT");
        s.text_at(L + 20.2, T + 1.2, heading, title);
        s.text_in({L + 20, T + 9.8, W - 22, 4.0},
                  "Údaje platné pro celý recept (výpis, pohotovost, repetatur s počtem opakování, nutná a neodkladná "
                  "péče, atd.)",
                  tiny);
    }

    // Patient.
    if (frames) {
        s.frame({L, T + 16.2, W, 22.5}, thick);
        s.line(L, T + 22.0, L + W, T + 22.0, thin);
        s.line(L, T + 28.2, L + W, T + 28.2, thin);
        s.text_at(L + 1.5, T + 17.3, "Příjmení a jméno", label);
    }
    s.text_at(L + 30, T + 17.2, job.patient_surname_first, mono_bold);
    if (frames) {
        s.line(L + 38, T + 22.0, L + 38, T + 28.2, thin);
        s.line(L + W - 10, T + 22.0, L + W - 10, T + 28.2, thin);
        s.text_at(L + 1.5, T + 23.2, "Číslo pojištěnce", label);
    }
    s.text_at(L + 40, T + 23.1, job.patient_birth_number, mono_bold);
    s.text_at(L + W - 7.8, T + 23.2, or_default(job.primary_reimbursement, "I") + ".", label);
    if (frames) s.text_at(L + 1.5, T + 29.2, "Bydliště (adresa)", label);
    s.text_at(L + 30, T + 29.0, job.patient_street, mono_bold);
    s.text_at(L + 16, T + 33.4, trim(job.patient_zip + " " + job.patient_city), mono_bold);

    // Items, each as long as its texts.
    double y = T + 41.2;
    // The item texts start 8.5 mm in, to the right of the "Rp." mark, and run to the form's right
    // edge.
    const double text_x = L + 8.5, text_w = W - 8.5;
    // Left edges of the six columns, measured from L. The captions follow the same order, and the
    // values below use their own offsets about 1 mm inside these edges, so a changed column needs
    // all three changed.
    constexpr std::array<double, 6> column_x = {0, 9, 25, 31, 61, 79};
    constexpr std::array<const char*, 6> captions = {"Popl.", "Diagnóza ¹)", "Sk.", "Kód", "Započ.dopl.", "Úhrada"};
    for (const auto& item : job.items) {
        if (frames) {
            s.frame({L, y, W, 6.0}, thick);
            // Starts at 1 because the column at 0 already has the frame's left side as its rule.
            for (std::size_t c = 1; c < column_x.size(); ++c)
                s.line(L + column_x[c], y, L + column_x[c], y + 6.0, thin);
        }
        if (job.show_diagnosis_on_paper) {
            // An item without a diagnosis of its own shows the one of the whole prescription.
            s.text_at(L + 10, y + 1.0, blank(item.diagnosis) ? job.primary_diagnosis : item.diagnosis, mono_bold);
        }
        s.text_at(L + 26.2, y + 1.0, or_default(item.group_code, "1"), mono_bold);
        if (!item.is_iplp && !blank(item.code_sukl)) s.text_at(L + 32.5, y + 1.0, item.code_sukl, mono_bold);
        if (frames) {
            for (std::size_t c = 0; c < column_x.size(); ++c) {
                // The last column has no right neighbour and takes what is left of the form: with
                // W = 96 it is 17 mm wide.
                const double width = c + 1 < column_x.size() ? column_x[c + 1] - column_x[c] : W - 79;
                s.text_in({L + column_x[c], y + 6.4, width, 3.2}, captions[c], tiny, Align::centre);
            }
            s.text_at(L, y + 10.2, "Rp.", rp);
        }
        s.text_in({text_x, y + 10.2, text_w, 5.0}, item.name, mono_bold);
        // From here r is the bottom of what the item has used so far. With no supplement, a
        // quantity and a dosage measured at 3 mm, it goes from y + 14.5 to y + 18.7 and then, by
        // the minimum of 5.5, to y + 24.2, where the next item begins.
        double r = y + 14.5;
        if (!blank(item.supplement)) {
            const double h = measured(s, item.supplement, mono, text_w);
            s.text_in({text_x, r, text_w, h + 1.0}, item.supplement, mono);
            r += std::max(4.2, h);
        }
        if (!blank(item.quantity_formatted)) {
            s.text_at(text_x, r, item.quantity_formatted, mono);
            r += 4.2;
        }
        // The dosage line is printed for every item, with a reference to the doctor's schedule
        // when none was given, so its height is always part of the item.
        const std::string dosage =
            "D.S. " + (blank(item.dosage_ds) ? std::string("dle rozpisu lékaře") : item.dosage_ds);
        const double h = measured(s, dosage, mono, text_w);
        s.text_in({text_x, r, text_w, h + 1.0}, dosage, mono);
        r += std::max(5.5, h + 1.5);
        s.must_fit(r);
        y = r;
    }

    // Footer, at the foot of the form whatever the items took.
    const double fb = T + H - 4.0, ft = fb - 26.0, rc = L + W - 44;
    s.text_at(L, ft, "Dne: " + job.issue_date, mono);
    s.text_at(L, ft + 4.4, job.doctor_full_name, mono);
    if (!blank(job.doctor_phone)) s.text_at(L, ft + 8.8, job.doctor_phone, mono);
    if (technical) {
        if (frames) {
            s.text_in({L + 2, fb - 6.8, 44, 6.5}, "razítko poskytovatele,\njmenovka, podpis a telefon lékaře", tiny,
                      Align::centre);
        }
        // The paper form gives its reason in the place where the other forms have the barcode.
        s.text_in({rc, ft, 44, 15},
                  or_default(job.paper_reason, "z technických důvodů nemohl být recept vystaven elektronicky"), label,
                  Align::centre);
        if (frames) {
            s.frame({rc + 3, fb - 8.5, 19, 8.5}, thin);
            s.frame({rc + 22, fb - 8.5, 19, 8.5}, thin);
            s.text_at(rc + 3.8, fb - 8.0, "Připravil", tiny);
            s.text_at(rc + 22.8, fb - 8.0, "Vydal", tiny);
        }
    } else if (!blank(job.barcode_value)) {
        s.text_in({rc - 2, ft + 3.0, 46, 4.5}, job.barcode_value, mono, Align::centre);
        // The bars end at ft + 17, the value passed to must_fit, and the spaced identifier starts
        // half a millimetre lower so that it stays clear of them.
        draw_barcode(s, job.barcode_value, {rc + 1, ft + 7.5, 40, 9.5});
        s.must_fit(ft + 7.5 + 9.5);
        s.text_in({rc - 2, ft + 17.5, 46, 4.5}, spaced_identifier(job.barcode_value), mono_bold, Align::centre);
    }
    if (frames) {
        s.line(L, fb, L + W, fb, thick);
        s.text_at(L, fb + 0.6, "¹) Vyplňuje se povinně v případě zvýšené úhrady", tiny);
    }
}

// Each block from the header to the stamp starts where the one above it ended, so a longer address
// or item list pushes down all that follows. The rectangle gives the corner and the width only;
// the outer frame takes its height from the content and is therefore drawn last.
void draw_modern(Surface& s, const DirectPrintPrescriptionInput& job, const Rect& form, bool default_title) {
    const bool a6 = job.paper_size == "A6_PORTRAIT" || job.paper_size == "A6_LANDSCAPE";
    // Picks the A6 or the larger measure. Both A6 orientations share one set, and A5 and A4 share
    // the other, as form_rectangle gives the modern form A5 size on an A4 sheet.
    const auto m = [a6](double small_set, double normal_set) { return a6 ? small_set : normal_set; };
    const bool frames = !job.preprinted_form_only;
    const Font f_title{"Segoe UI", m(7.6, 9.5), true};
    const Font f_sub{"Segoe UI", m(6.0, 7.3)};
    const Font f_label{"Segoe UI", m(5.2, 6.3), true};
    const Font f_value{"Segoe UI", m(7.8, 9.5), true};
    const Font f_drug{"Segoe UI", m(7.3, 8.8), true};
    const Font f_dosage{"Segoe UI", m(6.8, 8.2), true};
    const Font f_badge{"Consolas", m(8.8, 10.5), true};
    const Font f_mono_bold{"Consolas", m(7.8, 9.2), true};
    const Font f_mono{"Consolas", m(6.5, 8.0)};
    const Font f_rp{"Georgia", m(8.2, 10.0), true};
    const Pen outer{0.42, Pen::solid, {15, 23, 42}};
    const Pen border{0.32, Pen::solid, {15, 23, 42}};
    const Pen box{0.25, Pen::solid, {51, 65, 85}};
    const Pen dashed{0.22, Pen::dashed, {148, 163, 184}};
    const Pen stamp_dashed{0.25, Pen::dashed, {100, 116, 139}};
    const Color label_colour{71, 85, 105};
    const Color sub_colour{51, 65, 85};

    const double L = form.x, T = form.y, W = form.w;
    const double P = m(2.4, 3.8), IX = L + P, IW = W - 2 * P;

    // Header.
    const double y0 = T + P;
    const double ins_w = m(24.5, 30.0);
    // The title and workplace get what the insurance column leaves: on A6 with IW = 91.2 that is
    // 91.2 - 24.5 - 2 = 64.7.
    const double LW = std::max(40.0, IW - ins_w - 2);
    const std::string title =
        to_upper(default_title ? "PRŮVODKA ELEKTRONICKÉHO RECEPTU (eRECEPT)" : job.document_header_title);
    const double hT = measured(s, title, f_title, LW);
    const std::string workplace = job.workplace_title + " • IČZ: " + job.workplace_icz +
                                  (blank(job.workplace_icp) ? "" : " • IČP: " + job.workplace_icp) +
                                  " • Odb.: " + job.workplace_specialty;
    const double fy = y0 + hT + 0.3;
    const double hF = measured(s, workplace, f_sub, LW);
    const double badge_w = m(13.5, 16.5), badge_h = m(5.0, 6.0);
    const double bx = IX + IW - badge_w, by = y0 + m(2.6, 3.1);
    s.text_in({IX, y0, LW, hT + 1.0}, title, f_title);
    s.text_in({IX, fy, LW, hF + 1.0}, workplace, f_sub, Align::left, false, sub_colour);
    if (frames) {
        s.text_in({IX + IW - ins_w - 2, y0, ins_w + 2, 3.0}, "ZDRAVOTNÍ POJIŠŤOVNA", f_label, Align::right, false,
                  label_colour);
        s.frame({bx, by, badge_w, badge_h}, border);
    }
    s.text_in({bx, by + 0.2, badge_w, badge_h}, trim_or(job.insurance_code, "111"), f_badge, Align::centre, true);
    // The rule goes below the taller side of the header. On A6 the badge ends at y0 + 7.6 and asks
    // for y0 + 8.8; a title of 3 mm and a workplace of 2 mm ask only for y0 + 6.3, but at 6 and 5
    // mm they ask for y0 + 12.3 and win.
    const double hb = std::max(fy + hF + 1.0, by + badge_h + 1.2);
    if (frames) s.line(IX, hb, IX + IW, hb, border);
    double y = hb + m(1.4, 2.2);

    // Why the form is on paper.
    if (job.print_mode == "TECHNICAL_PAPER" && !blank(job.paper_reason)) {
        const double rh = std::max(4.5, measured(s, job.paper_reason, f_sub, IW - 3) + 1.6);
        if (frames) s.frame({IX, y, IW, rh}, box);
        s.text_in({IX + 1.5, y + 0.8, IW - 3, rh}, job.paper_reason, f_sub);
        y += rh + m(1.2, 2.0);
    }

    // Patient.
    const double rc_w = m(28, 34);
    const double PLW = std::max(40.0, IW - rc_w - 3);
    // Trimming spaces and commas from both ends removes the separators of missing parts: without a
    // street only the city and postcode remain, and with all three empty the text is blank.
    std::string address = trim_matches(job.patient_street + ", " + job.patient_city + " " + job.patient_zip, " ,");
    if (!blank(job.patient_phone)) address += " • Tel.: " + job.patient_phone;
    const std::string address_line = "Bydliště: " + (blank(address) ? std::string("Adresa neuvedena") : address);
    const double hA = measured(s, address_line, f_sub, PLW);
    // The minimum height keeps room for the name and number; a wrapped address enlarges the box.
    // On A6 an address of 2 mm leaves it at 11.2, one of 5 mm makes it 6.8 + 5 + 1.2 = 13.
    const double pbh = std::max(m(11.2, 13.5), m(6.8, 8.2) + hA + 1.2);
    if (frames) {
        s.frame({IX, y, IW, pbh}, box);
        s.text_at(IX + 1.6, y + 0.9, "PŘÍJMENÍ A JMÉNO PACIENTA", f_label, label_colour);
        s.text_in({IX + IW - rc_w - 1.6, y + 0.9, rc_w, 3.2}, "ČÍSLO POJIŠTĚNCE / RČ", f_label, Align::right, false,
                  label_colour);
    }
    s.text_in({IX + 1.6, y + m(3.3, 3.9), PLW, 4.5}, job.patient_surname_first, f_value);
    s.text_in({IX + 1.6, y + m(6.8, 8.0), PLW, hA + 1.0}, address_line, f_sub, Align::left, false, sub_colour);
    s.text_in({IX + IW - rc_w - 1.6, y + m(3.5, 4.2), rc_w, 4.8}, or_default(job.patient_birth_number, "—"),
              f_mono_bold, Align::right);
    y += pbh + m(1.3, 2.2);

    // Reimbursement, diagnosis, validity.
    const double mh = m(5.2, 6.2), mt = y + m(1.2, 1.5);
    const double ux = IX + m(11.2, 13.0), uw = m(4.4, 5.2), uh = m(3.4, 4.0), uy = y + (mh - uh) / 2;
    if (frames) s.frame({IX, y, IW, mh}, box);
    s.text_at(IX + 1.6, mt, "Úhrada:", f_sub);
    if (frames) s.frame({ux, uy, uw, uh}, border);
    s.text_in({ux, uy, uw, uh}, or_default(job.primary_reimbursement, "I"), f_label, Align::centre, true);
    // A poukaz shows its diagnosis even when show_diagnosis_on_paper is off.
    if (!blank(job.primary_diagnosis) && (job.show_diagnosis_on_paper || job.is_poukaz)) {
        s.text_at(ux + uw + 3.0, mt, "Dg: " + job.primary_diagnosis, f_sub);
    }
    // The default is chosen before the call because validity_days would print a blank text as the
    // bare word for days. Repeats are named only on a prescription, not on a poukaz.
    const std::string validity =
        "Platnost: " + validity_days(blank(job.validity_days) ? (job.is_poukaz ? "30" : "14") : job.validity_days) +
        (job.is_poukaz ? std::string() : " • Opakování: " + std::to_string(job.repeats) + "×");
    s.text_in({IX + 20, mt, IW - 21.6, 4.0}, validity, f_sub, Align::right);
    y += mh + m(1.3, 2.2);

    // The items.
    const double rs = y;
    y += m(1.4, 2.2);
    s.text_at(IX + 1.8, y, job.is_poukaz ? "Předepsaný zdravotnický prostředek:" : "Rp.", f_rp);
    y += m(4.0, 4.8);
    const double TW = IW - 3.6;
    for (std::size_t i = 0; i < job.items.size(); ++i) {
        const auto& item = job.items[i];
        if (i > 0) {
            if (frames) s.line(IX + 1.8, y, IX + IW - 1.8, y, dashed);
            y += 1.0;
        }
        // The number appears only when there are several items, and the outer trim drops the space
        // left behind the name when no supplement follows. An item with is_iplp has its supplement
        // in a block of its own below, since it is left out here.
        const std::string head =
            trim((job.items.size() > 1 ? std::to_string(i + 1) + ") " : std::string()) +
                 (blank(item.code_sukl) ? std::string() : "[" + item.code_sukl + "] ") + item.name + " " +
                 (!item.is_iplp && !blank(item.supplement) ? item.supplement : std::string()));
        double h = measured(s, head, f_drug, TW);
        s.text_in({IX + 1.8, y, TW, h + 0.8}, head, f_drug);
        y += std::max(m(3.4, 4.2), h + 0.3);
        if (item.is_iplp && !blank(item.supplement)) {
            h = measured(s, item.supplement, f_mono, TW - 3);
            s.text_in({IX + 3.2, y, TW - 3, h + 0.8}, item.supplement, f_mono, Align::left, false, sub_colour);
            y += h + 0.6;
        }
        if (!blank(item.quantity_formatted)) {
            s.text_at(IX + 1.8, y, item.quantity_formatted, f_mono, sub_colour);
            y += m(3.2, 3.8);
        }
        const std::string dosage = job.is_poukaz ? "Pokyny / užití: " + or_default(item.dosage_ds, "Dle poučení lékaře")
                                                 : "D.S.: " + or_default(item.dosage_ds, "Dle rozpisu lékaře");
        h = measured(s, dosage, f_dosage, TW);
        s.text_in({IX + 1.8, y, TW, h + 0.8}, dosage, f_dosage);
        y += std::max(m(3.8, 4.5), h + 0.8);
        s.must_fit(y);
    }
    if (job.is_poukaz && !blank(job.poukaz_extra_text)) {
        const double h = measured(s, job.poukaz_extra_text, f_sub, TW);
        s.text_in({IX + 1.8, y, TW, h + 0.8}, job.poukaz_extra_text, f_sub, Align::left, false, sub_colour);
        y += h + 1.0;
        s.must_fit(y);
    }
    const double minimum = job.paper_size == "A6_LANDSCAPE" ? 20 : job.paper_size == "A6_PORTRAIT" ? 34 : 48;
    // The box never shrinks below the minimum for its paper. One item on A6 with a quantity and
    // short texts ends 15.8 mm below rs and needs 17, so it gets 20 in landscape and 34 in
    // portrait; a second such item needs 28.4, which enlarges only the landscape box.
    const double rbh = std::max(minimum, y - rs + 1.2);
    if (frames) s.frame({IX, rs, IW, rbh}, border);
    y = rs + rbh + m(1.8, 2.8);

    // Date, doctor, barcode and stamp.
    const double sw = job.paper_size == "A6_PORTRAIT" ? 38 : job.paper_size == "A6_LANDSCAPE" ? 46 : 54;
    const double sh = m(17.5, 21.0), sx = IX + IW - sw;
    // The barcode keeps 4 mm clear of the stamp box and gives up width for it: on A6 portrait IW =
    // 91.2 allows the full 40, IW = 77.2 only 35.2.
    const double bw = std::min(40.0, IW - sw - 4), bh = m(7.6, 9.0), bar_y = y + m(6.6, 7.8);
    s.text_at(IX, y, "Dne: " + job.issue_date + (blank(job.issue_time) ? std::string() : " " + job.issue_time), f_sub);
    s.text_at(IX, y + m(3.1, 3.8), "Lékař: " + job.doctor_full_name, f_sub);
    if (job.print_mode == "ERECEPT_SLIP" && !blank(job.barcode_value)) {
        draw_barcode(s, job.barcode_value, {IX, bar_y, bw, bh});
        s.must_fit(bar_y + bh);
        s.text_at(IX, bar_y + bh + 0.5, spaced_identifier(job.barcode_value), f_mono_bold);
    }
    if (frames) s.frame({sx, y, sw, sh}, stamp_dashed);
    // The stamp text is clipped at y + sh - 3.5, just above the caption at the foot of the box.
    s.text_in({sx + 1.4, y + 1.0, sw - 2.8, sh - 4.5}, job.stamp_text, f_sub, Align::left, false, sub_colour);
    if (frames) {
        s.text_in({sx, y + sh - 3.3, sw, 3.0}, "Razítko a podpis lékaře", f_label, Align::centre, false, label_colour);
        s.frame({L, T, W, y + sh + P - T}, outer);
    }
}

}  // namespace talvoran::print
