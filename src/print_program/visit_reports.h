#pragma once

#include "features/printing/print_jobs.h"
#include "print_program/prescription_form.h"
#include "print_program/surface.h"

namespace talvoran::print {

using printing::DirectPrintVisitReportInput;

struct ReportFrame {
    double left = 0, top = 0, content_w = 0, max_safe_h = 0;
};

/// The content's place on every A4 page of a report.
ReportFrame report_frame(const PageArea& area);

/// One of the four pages of the assessment report, which are fixed forms.
void draw_assessment_page(Surface& surface, const DirectPrintVisitReportInput& job, int page, const ReportFrame& frame);

/// Every page of the report; reports 1 to 6 go on to further pages rather than lose what passes the bottom.
void draw_visit_report(Surface& surface, const DirectPrintVisitReportInput& job, const PageArea& area);

}  // namespace talvoran::print
