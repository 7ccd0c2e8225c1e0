// The print program: one request per run, answered by the exit code, one line on standard output and one on error
// output. It links neither the window nor the database, so that it starts quickly.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text.h"
#include "features/printing/cups_queue.h"
#include "features/printing/print_jobs.h"
#include "platform/files.h"
#include "print_program/job_file.h"
#include "print_program/pdf_surface.h"
#include "print_program/prescription_form.h"
#include "print_program/visit_reports.h"
#include "records/writer.h"

namespace talvoran::print {
namespace {

// Exit codes: `empty_job` is kept apart from `failed` so that a caller can tell a job file holding
// null from an error.
constexpr int done = 0, failed = 1, empty_job = 2;

bool blank_text(const std::string& text) {
    return trim_view(text).empty();
}

// The line is written by its length, since a string_view need not end in a zero byte, and flushed
// at once.
void say(std::FILE* stream, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputs("\r\n", stream);
    std::fflush(stream);
}

// Answers without start_drawing, as nothing here needs Qt's drawing.
int list_printers() {
    const printing::PrinterList list = printing::installed_printers();
    say(stdout, to_json(printing::SystemPrintersInfo{list.default_printer, list.printers}));
    return done;
}

/// Qt draws only; no window system is needed, and its warnings would reach the user.
void start_drawing(int& argc, char** argv) {
    // The platform is read when the application object is built, so this has to come before it.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qputenv("QT_LOGGING_RULES", "*=false");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Static, so that it outlives this function: the fonts and painters used later need a living
    // application.
    static QGuiApplication application(argc, argv);
}

/// The printable area of a sheet of this paper on the printer; the whole sheet where it has no such media.
PageArea printable_area(const std::optional<printing::MediaMargins>& media, double paper_w, double paper_h,
                        bool landscape) {
    // Without known margins nothing is taken off, and the origin stays at the corner of the sheet.
    if (!media) return {0, 0, paper_w, paper_h};
    // The scheduler gives the margins of the upright sheet; a turned sheet turns them too.
    const double left = landscape ? media->bottom : media->left;
    const double top = landscape ? media->left : media->top;
    const double right = landscape ? media->top : media->right;
    const double bottom = landscape ? media->right : media->bottom;
    // The paper's size arrives already turned. With upright margins of left 3, top 5, right 4 and
    // bottom 6, a landscape sheet of 210 x 148 gets left 6, top 3, right 5 and bottom 4, which
    // leaves 199 x 141.
    return {left, top, paper_w - left - right, paper_h - top - bottom};
}

// The layout is run twice, first only to measure and then to draw, and the printer is given the
// document after both.
int print_prescription(const std::string& file) {
    // Records whether the file itself had the title member. It must be learnt while reading,
    // because missing members are filled in afterwards and look the same as empty ones.
    bool had_title = false;
    const auto job = read_job_file<printing::DirectPrintPrescriptionInput>(
        std::string(without_byte_order_marks(platform::read_file(file))), &had_title);
    if (!job) {
        say(stderr, "Prázdná tisková data.");
        return empty_job;
    }
    const std::string printer = printing::printer_to_use(job->printer_name);

    const Paper paper = paper_for(job->paper_size);
    const auto media = printing::printer_media(printer, paper.media, paper.token);
    // The paper is described upright, so its sides are swapped for landscape.
    const double paper_w = paper.landscape ? paper.height : paper.width;
    const double paper_h = paper.landscape ? paper.width : paper.height;
    const PageArea area = printable_area(media, paper_w, paper_h, paper.landscape);
    const Rect form = form_rectangle(*job, area);

    PdfSurface pdf(paper_w, paper_h, area, "Talvoran - Lekarsky predpis");
    // Measures with the PDF's own fonts and resolution, so `pdf` must exist first and outlive it.
    MeasuringSurface measuring(pdf);
    // One function for both passes, so that the layout checked is the layout drawn.
    const auto draw = [&](Surface& surface) {
        // Only this exact name selects the classic form; every other value, an empty one too, gets
        // the modern one.
        if (job->visual_template == "CLASSIC_VZP") {
            draw_classic(surface, *job, form);
        } else {
            draw_modern(surface, *job, form, !had_title);
        }
    };
    draw(measuring);
    // `lowest` is the deepest edge the form reported through must_fit, in the same millimetres as
    // the printable height: 150 on an area of 141 does not fit. The test stands before drawing and
    // spooling.
    if (measuring.lowest > area.height) fail("Položky se nevejdou na zvolený formát papíru.");
    draw(pdf);
    // The bytes are complete only after finish, so they are taken before the job is handed over.
    const QByteArray bytes = pdf.finish();

    // The printer's own name for the media is preferred, the general one is used where it reported
    // none.
    printing::spool_pdf({printer, "Talvoran - Lekarsky predpis", media ? media->media : paper.media, paper.landscape,
                         bytes.toStdString()});
    printing::set_a4_portrait_default(printer);
    say(stdout, "OK");
    return done;
}

// The same path as for a prescription, but the sheet is upright A4 and there is no measuring pass.
int print_visit_report(const std::string& file) {
    const auto job = read_job_file<printing::DirectPrintVisitReportInput>(
        std::string(without_byte_order_marks(platform::read_file(file))));
    if (!job) {
        say(stderr, "Prázdná tisková data sestavy.");
        return empty_job;
    }
    const std::string printer = printing::printer_to_use(job->printer_name);
    const Paper a4 = paper_for("A4_PORTRAIT");
    const auto media = printing::printer_media(printer, a4.media, a4.token);
    const PageArea area = printable_area(media, a4.width, a4.height, false);
    // One title serves both the PDF and the print job; a blank one is replaced, so neither ends in
    // a bare dash.
    const std::string title =
        blank_text(job->report_title) ? "Talvoran - Tiskova sestava" : "Talvoran - " + job->report_title;
    PdfSurface pdf(a4.width, a4.height, area, title);
    draw_visit_report(pdf, *job, area);
    const QByteArray bytes = pdf.finish();
    printing::spool_pdf({printer, title, media ? media->media : a4.media, false, bytes.toStdString()});
    // Last, as for a prescription: its quiet failure would otherwise keep a silent scheduler's print waiting twice.
    printing::set_a4_portrait_default(printer);
    say(stdout, "OK");
    return done;
}

int run(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string action = arguments.empty() ? "" : arguments[0];
    if (action == "--list-printers") return list_printers();
    // The printer's name is optional here; without it an empty one is passed on.
    if (action == "--ensure-a4") {
        printing::set_a4_portrait_default(arguments.size() > 1 ? arguments[1] : "");
        say(stdout, "OK");
        return done;
    }
    // Without a file name the action falls through to the message for unknown parameters. Drawing
    // is started only for the two printing actions, which spares the others the cost.
    if (action == "--print" && arguments.size() > 1) {
        start_drawing(argc, argv);
        return print_prescription(arguments[1]);
    }
    if (action == "--print-visit" && arguments.size() > 1) {
        start_drawing(argc, argv);
        return print_visit_report(arguments[1]);
    }
    say(stderr, "Neznámé parametry.");
    return failed;
}

}  // namespace
}  // namespace talvoran::print

// Standard exceptions from any action end here as one line on error output and exit code 1.
int main(int argc, char** argv) {
    try {
        return talvoran::print::run(argc, argv);
    } catch (const std::exception& failure) {
        talvoran::print::say(stderr, failure.what());
        return talvoran::print::failed;
    }
}
