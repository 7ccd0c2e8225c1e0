#pragma once

#include <string>

#include "features/printing/print_jobs.h"
#include "print_program/surface.h"

namespace talvoran::print {

using printing::DirectPrintPrescriptionInput;

struct Paper {
    /// A standard paper name that CUPS knows, and the token to look for among a printer's own names.
    const char* media;
    const char* token;
    double width, height;  // mm, upright
    bool landscape;
};

/// Any code but the three others is A6 portrait.
Paper paper_for(const std::string& paper_size);

struct PageArea {
    /// Offset of the printable area from the paper's edges, and its size, in mm.
    double hard_x = 0, hard_y = 0;
    double width = 0, height = 0;
};

/// Where the form lies on the page, from the corner of the printable area.
Rect form_rectangle(const DirectPrintPrescriptionInput& job, const PageArea& area);

void draw_classic(Surface& surface, const DirectPrintPrescriptionInput& job, const Rect& form);
/// `default_title` holds when the job file had no `documentHeaderTitle` at all; an empty one prints none.
void draw_modern(Surface& surface, const DirectPrintPrescriptionInput& job, const Rect& form, bool default_title);

}  // namespace talvoran::print
