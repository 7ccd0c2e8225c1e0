/*
 * Draws a four-page assessment form for a patient, one page per call, on whatever surface it is
 * given. draw_assessment_page picks the page function by number, and that function places fixed
 * captions, frames and the job's texts at millimetre offsets from the frame's left and top edge.
 * Free text goes through `block`, which wraps it and returns its height, and some pages use that
 * height to place what follows. No state is kept between pages, so they can be drawn in any order;
 * moving on to a new sheet is left to the caller.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/text.h"
#include "print_program/visit_reports.h"

namespace talvoran::print {
namespace {

// The tables on pages 2 and 4 hold references to these fonts, so they must stay objects that
// outlive the calls.
const Font title_font{"Arial", 13.5, true};
const Font section{"Arial", 11, true, false, true};
const Font bold{"Arial", 9.5, true};
const Font under{"Arial", 9.5, false, false, true};
const Font bold_under{"Arial", 9.5, true, false, true};
const Font italic{"Arial", 9.5, false, true};
const Font normal{"Arial", 9.5};
const Pen box{0.35};
const Pen light{0.3, Pen::solid, {203, 213, 225}};

/// A block runs on over whatever follows: these pages are fixed forms.
double block(Surface& s, const std::string& text, const Font& font, double x, double y, double width) {
    // An empty text draws nothing and takes no height, so a caller that adds the result to its
    // position does not move.
    if (text.empty()) return 0;
    // The width is rounded down to whole millimetres, so the measurement wraps no later than the
    // drawing does: 174.6 is measured as 174. The height is rounded down too, which can lose
    // almost a millimetre.
    const double measured = std::floor(s.text_height(text, font, std::floor(std::max(20.0, width))));
    // The extra 1.5 makes up for the rounded height, since a surface may cut text at its box: 8.7
    // measured becomes 8, and the box is 9.5 high. The caller gets 8 and adds its own gap.
    s.text_in({x, y, width, measured + 1.5}, text, font);
    return measured;
}

// The upper part flows: the list of purposes is measured as it is drawn, and everything below
// hangs on P and B, so a longer wrap there pushes the rest of the page down.
void page_1(Surface& s, const DirectPrintVisitReportInput& job, const ReportFrame& f) {
    const double L = f.left, T = f.top, W = f.content_w;
    block(s, job.zs_adresat, normal, L, T, W);
    s.text_in({L, T + 12, W, 7}, "Lékařský nález pro posouzení zdravotního stavu", title_font, Align::centre);
    double y = T + 22;
    constexpr std::array purposes = {
        "- pro stanovení invalidity", "- pro stanovení dlouhodobě nepříznivého zdravotního stavu dítěte",
        "- pro stanovení stupně závislosti a schopnosti zvládat základní životní potřeby v oblasti mobility nebo "
        "orientace",
        "- pro posouzení pracovní schopnosti dočasně práce neschopných pojištěnců pro účely výplaty nemocenského po "
        "uplynutí podpůrčí doby",
        "- pro přiznání statutu osoby zdravotně znevýhodněné"};
    for (std::size_t i = 0; i < purposes.size(); ++i) {
        // The fifth purpose is set apart by 2 mm more. The index is fixed, so a purpose inserted
        // before it would move the gap to the wrong entry.
        if (i == 4) y += 2.0;
        y += block(s, purposes[i], bold, L + 8, y, W - 8) + 1.8;
    }
    // P is the top of the request table; the rows and the person's frame below are offsets from
    // it.
    const double P = y + 2.5;
    s.frame({L, P, W, 11.5}, light);
    s.line(L, P + 5.7, L + W, P + 5.7, light);
    s.text_at(L + 2, P + 1, "Vyžádáno dne:", normal);
    s.text_at(L + 0.30 * W, P + 1, "Lhůta:", normal);
    s.text_at(L + 0.56 * W, P + 1, "Došlo:", normal);
    s.text_at(L + 2, P + 6.7, "Prohlídka", bold);
    // A blank kind of examination is printed as the default word, so this cell is not left empty.
    s.text_at(L + 0.30 * W, P + 6.7, trim_view(job.zs_prohlidka).empty() ? "zjišťovací" : job.zs_prohlidka, italic);

    s.text_at(L, P + 14, "Posuzovaná osoba", section);
    s.frame({L, P + 19.5, W, 22}, box);
    s.text_at(L + 2.5, P + 21.3, "Jméno a příjmení:   " + job.patient_given_first, bold);
    s.text_at(L + 2.5, P + 26.3, "Datum narození:    " + job.patient_birth_date, bold);
    s.text_at(L + 75, P + 26.3, "Rodné číslo:   " + job.patient_rc, bold);
    s.text_at(L + 2.5, P + 31.3, "Bydliště :   " + job.patient_residence, bold);
    s.text_at(L + 2.5, P + 36.3, "Adresa pro doručování pošty:   " + job.zs_delivery_address, normal);

    const double B = P + 45;
    // The box takes what is left down to 10 mm above the safe bottom, which leaves 4 mm to the
    // page number. It is never lower than 80 mm, so when the upper part has grown long it reaches
    // past that limit instead of shrinking.
    const double rem_h = std::max(80.0, (T + f.max_safe_h - 10) - B);
    s.frame({L, B, W, rem_h}, box);
    s.text_in({L + 2.5, B + 2.5, W - 5, 9},
              "Osobní a rodinná anamnésa a nynější onemocnění (významné, se zdravotním omezením související, vč. "
              "hospitalizací)",
              under);
    const double history = block(s, job.zs_oa_no, normal, L + 2.5, B + 10.5, W - 5);
    // The second caption sits at 55 % of the box, or 6 mm under the history if that is further
    // down. In a box of 100 mm, a history of 20 gives 36.5 and the caption stays at 55; a history
    // of 50 moves it to 66.5.
    const double subj_y = std::max(B + 10.5 + history + 6, B + 0.55 * rem_h);
    s.text_at(L + 2.5, subj_y, "Subjektivní potíže:", under);
    block(s, job.zs_subj, normal, L + 2.5, subj_y + 4.5, W - 5);
}

void page_2(Surface& s, const DirectPrintVisitReportInput& job, const ReportFrame& f) {
    const double L = f.left, T = f.top, W = f.content_w;
    // The frame has a fixed height and the rows below it fixed offsets, so neither follows the
    // length of the answers inside.
    s.frame({L, T, W, 105}, box);
    // Only references are held, to the fonts and to the job's own strings; a temporary string must
    // not be put into this table.
    struct Section {
        const Font& font;
        const char* caption;
        const std::string& text;
    };
    const Section sections[] = {
        {under, "Soběstačnost a sebeobsluha z pohledu ošetřujícího lékaře (vyplnit pouze u stupně závislosti):",
         job.zs_sobestacnost},
        {bold, "Potřeba pomoci nebo dohledu jiné osoby při soběstačnosti (nákup, vaření, péče o prádlo...):",
         job.zs_pomoc_sobestacnost},
        {bold, "Potřeba pomoci nebo dohledu jiné osoby při péči o vlastní osobu (mytí, česání, potrava...):",
         job.zs_pomoc_pece},
        {bold, "Potřeba ošetřování (ošetření kůže, cvičení, aplikace převazů, inhalací):", job.zs_osetrovani},
    };
    double iy = T + 2.5;
    for (const Section& part : sections) {
        s.text_at(L + 2.5, iy, part.caption, part.font);
        iy += 4.5;
        // Each answer takes its height and 3 mm, but at least 14, so short or empty answers still
        // leave room. With the 4.5 for the caption, four short sections use 74 mm of the 105; an
        // answer of 20 mm alone takes 23.
        iy += std::max(14.0, block(s, part.text, normal, L + 2.5, iy, W - 5) + 3);
    }
    // Here the text is owned, unlike in the sections above, because the weight row is joined
    // together on the spot.
    struct Line {
        double y;
        const Font& font;
        std::string text;
    };
    // Offsets count from the top of the page, and the first row stands 7 mm under the frame. Apart
    // from the weight, the rows are fixed wording whose options are printed without marking one.
    const Line lines[] = {
        {112, under, "Celkový objektivní nález (u významných poruch přiložit kopie odborných nálezů):"},
        {118, normal, "Váha: " + job.zs_weight},
        {127, under, "Psychomotorický vývoj dítěte (vyplnit pouze u dětí)"},
        {132.5, normal, "Přiměřený"},
        {138, normal, "Opožděný psychomotorická retardace:  -  lehká  -  středně těžká  -  těžká  -  hluboká"},
        {143.5, normal, "Dítě:  sedí - ano ne      stojí - ano ne      leze - ano ne      chodí - ano ne"},
        {153, under, "Psychický stav a duševní schopnosti:"},
        {159.5, normal, "Chování:      - přiměřené            - problémové            - narušené"},
        {166, normal, "Komunikace:   - přiměřená    - narušená   jak:"},
        {172.5, normal, "Orientace:   - místem - ano ne      časem - ano ne      osobou - ano ne"},
        {179, normal, "Paměť:        - přiměřená      - narušená"},
        {185.5, normal,
         "Intelekt:     - normální       - snížený IQ (psychologické vyšetření ze dne ............................ )"},
        {193, normal, "Řeč:                                      Čtení:                                    Psaní:"},
        {199.5, normal, "Zrak:"},
        {206, normal, "Sluch"},
    };
    for (const Line& line : lines) s.text_at(L, T + line.y, line.text, line.font);
    // The height shares the weight's row, so this offset of 118 must change together with the one
    // in the table.
    s.text_at(L + 55, T + 118, "Výška: " + job.zs_height, normal);
}

void page_3(Surface& s, const DirectPrintVisitReportInput& job, const ReportFrame& f) {
    const double L = f.left, T = f.top, W = f.content_w;
    // The heading wraps to a height that depends on the content width, so it is measured and the
    // finding starts 4 mm below it.
    const double heading = block(
        s,
        "Celkový klinický nález se zaměřením na funkční postižení uvedených systémů (kůže a sliznice, kardiovaskulární "
        "systém, dýchací systém, zažívací systém, stav výživy, endokrinologický, hematologický a imunologický systém, "
        "urogenitální systém, kontinence, pohybový systém se zaměřením na funkční postižení - u stoje a chůze uvést "
        "stabilitu, potřebu ortopedických pomůcek - jakých, potřebu pomoci, u končetin a páteře uvést kloubní "
        "hybnost, deformity, ztráty a jejich rozsah, nervový systém - neurologický nález, případně přítomnost paréz, "
        "plegií a pod.)",
        bold, L, T, W);
    block(s, job.zs_klinicky_nalez, normal, L, T + heading + 4, W);
    // The therapy box is placed from the bottom: 75 mm high, ending 10 mm above the safe bottom.
    // The length of the finding does not move it.
    const double box_y = T + f.max_safe_h - 75 - 10;
    s.frame({L, box_y, W, 75}, box);
    s.text_at(L + 2.5, box_y + 2.5, "Současná terapie: (včetně logopedie, rehabilitace, psychoterapie a pod.)",
              bold_under);
    block(s, job.zs_soucasna_terapie, normal, L + 2.5, box_y + 8, W - 5);
}

void page_4(Surface& s, const DirectPrintVisitReportInput& job, const ReportFrame& f) {
    const double L = f.left, T = f.top, W = f.content_w;
    // The text is a pointer because the signature frame has none; a null pointer leaves only the
    // frame and its caption.
    struct Frame {
        double top, height;
        const Font& font;
        const char* caption;
        const std::string* text;
    };
    // Top and height in millimetres from the top of the page. The frames end at 58, 148, 211 and
    // 241, so a change in one height has to be carried into the tops below it.
    const Frame frames[] = {
        {0, 58, bold_under, "Diagnostický souhrn:", &job.zs_dg_souhrn},
        {63, 85, bold, "Shrnutí funkčního postižení zdravotního stavu:", &job.zs_funkcni_postizeni},
        {153, 58, bold,
         "Přiložené odborné nálezy / Jména a adresy dalších lékařů, u kterých je žadatel v léčení:", &job.zs_prilohy},
        {219, 22, bold, "Jméno, podpis a telefon lékaře, který vyplnil tiskopis, razítko zdravotnického zařízení",
         nullptr},
    };
    for (const Frame& frame : frames) {
        s.frame({L, T + frame.top, W, frame.height}, box);
        s.text_at(L + 2.5, T + frame.top + 2.5, frame.caption, frame.font);
        if (frame.text != nullptr) block(s, *frame.text, normal, L + 2.5, T + frame.top + 8, W - 5);
    }
    // A signed finding must not name a town that nobody gave: the place is left to be filled in by hand.
    const std::string place = trim_view(job.workplace_v_meste).empty() ? std::string(20, '.') : job.workplace_v_meste;
    // The row lies inside the last frame, 12.5 mm under its top at 219, and has to move along with
    // that frame.
    s.text_at(L + 2.5, T + 231.5, "V " + place + "   dne " + job.zs_date, normal);
    // The doctor's name shares the row with place and date, set to the right and ending 10 mm
    // before the frame's edge. A blank name draws nothing.
    if (!trim_view(job.doctor_name).empty()) {
        s.text_in({L, T + 231.5, W - 10, 5.5}, trim(job.doctor_name), normal, Align::right);
    }
}

}  // namespace

// Pages count from 1 to 4. With another number no form is drawn, only the number at the foot.
void draw_assessment_page(Surface& surface, const DirectPrintVisitReportInput& job, int page,
                          const ReportFrame& frame) {
    switch (page) {
        case 1:
            page_1(surface, job, frame);
            break;
        case 2:
            page_2(surface, job, frame);
            break;
        case 3:
            page_3(surface, job, frame);
            break;
        case 4:
            page_4(surface, job, frame);
            break;
        default:
            break;
    }
    // The number's box is 5 mm high and starts 6 mm above the safe bottom, so it ends 1 mm inside
    // it.
    surface.text_in({frame.left, frame.top + frame.max_safe_h - 6, frame.content_w, 5}, std::to_string(page), normal,
                    Align::centre);
}

}  // namespace talvoran::print
