#include "print_program/prescription_form.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/text.h"
#include "print_program/barcode.h"

namespace talvoran::print {
namespace {

bool blank(const std::string& text) {
    return trim_view(text).empty();
}

std::string or_default(const std::string& text, const char* fallback) {
    return blank(text) ? fallback : text;
}

/// A measured height is whole millimetres.
double measured(Surface& surface, const std::string& text, const Font& font, double width) {
    return std::floor(surface.text_height(text, font, width));
}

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

Paper paper_for(const std::string& paper_size) {
    if (paper_size == "A6_LANDSCAPE") return {"iso_a6_105x148mm", "A6", 105, 148, true};
    if (paper_size == "A5_PORTRAIT") return {"iso_a5_148x210mm", "A5", 148, 210, false};
    if (paper_size == "A4_PORTRAIT") return {"iso_a4_210x297mm", "A4", 210, 297, false};
    return {"iso_a6_105x148mm", "A6", 105, 148, false};
}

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
    if (desired_w < 84) desired_w = target_w - 9;
    const double safe_w = area.width > 20 ? area.width - left - 2.2 : desired_w;
    double desired_h = target_h - 2 * (area.hard_y + top);
    if (desired_h < 88) desired_h = target_h - 9;
    const double safe_h = area.height > 20 ? area.height - top - 2.2 : desired_h;
    return {left, top, std::max(82.0, std::min(desired_w, safe_w)), std::max(85.0, std::min(desired_h, safe_h))};
}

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
    const double text_x = L + 8.5, text_w = W - 8.5;
    constexpr std::array<double, 6> column_x = {0, 9, 25, 31, 61, 79};
    constexpr std::array<const char*, 6> captions = {"Popl.", "Diagnóza ¹)", "Sk.", "Kód", "Započ.dopl.", "Úhrada"};
    for (const auto& item : job.items) {
        if (frames) {
            s.frame({L, y, W, 6.0}, thick);
            for (std::size_t c = 1; c < column_x.size(); ++c)
                s.line(L + column_x[c], y, L + column_x[c], y + 6.0, thin);
        }
        if (job.show_diagnosis_on_paper) {
            s.text_at(L + 10, y + 1.0, blank(item.diagnosis) ? job.primary_diagnosis : item.diagnosis, mono_bold);
        }
        s.text_at(L + 26.2, y + 1.0, or_default(item.group_code, "1"), mono_bold);
        if (!item.is_iplp && !blank(item.code_sukl)) s.text_at(L + 32.5, y + 1.0, item.code_sukl, mono_bold);
        if (frames) {
            for (std::size_t c = 0; c < column_x.size(); ++c) {
                const double width = c + 1 < column_x.size() ? column_x[c + 1] - column_x[c] : W - 79;
                s.text_in({L + column_x[c], y + 6.4, width, 3.2}, captions[c], tiny, Align::centre);
            }
            s.text_at(L, y + 10.2, "Rp.", rp);
        }
        s.text_in({text_x, y + 10.2, text_w, 5.0}, item.name, mono_bold);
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
        draw_barcode(s, job.barcode_value, {rc + 1, ft + 7.5, 40, 9.5});
        s.must_fit(ft + 7.5 + 9.5);
        s.text_in({rc - 2, ft + 17.5, 46, 4.5}, spaced_identifier(job.barcode_value), mono_bold, Align::centre);
    }
    if (frames) {
        s.line(L, fb, L + W, fb, thick);
        s.text_at(L, fb + 0.6, "¹) Vyplňuje se povinně v případě zvýšené úhrady", tiny);
    }
}

}  // namespace talvoran::print
