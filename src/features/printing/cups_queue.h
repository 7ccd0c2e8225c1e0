#pragma once

#include <optional>
#include <string>
#include <vector>

// The print scheduler, reached where `CUPS_SERVER` says. A printer is used only by its own name: an unknown one, or
// a job that the scheduler refuses, is a failure that names the printer asked for. A scheduler out of reach, or one
// that says nothing for a few seconds, is a failure that says so.
namespace talvoran::printing {

struct PrinterList {
    std::string default_printer;
    std::vector<std::string> printers;
};

/// Fails, saying so, where the scheduler is out of reach or does not answer within a few seconds.
PrinterList installed_printers();

struct MediaMargins {
    /// The media's name at the printer, and the printable area's offsets, in mm.
    std::string media;
    double width = 0, height = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

/// The printer, or the default one for a blank name; fails when there is none.
std::string printer_to_use(const std::string& name);
/// The first media of the printer with this standard name, else one whose own name holds `token`; nothing if none.
std::optional<MediaMargins> printer_media(const std::string& printer, const std::string& standard_name,
                                          const std::string& token);

struct SpoolJob {
    std::string printer;
    std::string title;
    std::string media;
    bool landscape = false;
    std::string pdf;
};

/// Fails unless the scheduler accepted the whole document.
void spool_pdf(const SpoolJob& job);
/// Stores A4 portrait as this user's options of the printer. Quiet: nothing may stop the caller.
void set_a4_portrait_default(const std::string& printer);

}  // namespace talvoran::printing
