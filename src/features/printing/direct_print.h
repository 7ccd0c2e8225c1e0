#pragma once

#include <optional>
#include <string>

#include "features/printing/print_jobs.h"
#include "platform/folders.h"

// The print program runs once per request with one switch; the job travels in a file of the print folder.
namespace talvoran::printing {

inline constexpr std::string_view print_program_name = "TalvoranDirectPrint_v4";

/// The print folder, only the user's own; fails with the text the interface shows.
fs::path print_folder();
/// Beside the main executable, unless `TALVORAN_PRINT_PROGRAM` names another.
fs::path print_program_path();

SystemPrintersInfo list_printers();
void print_prescription(const DirectPrintPrescriptionInput& job);
void print_visit_report(const DirectPrintVisitReportInput& job);
void ensure_a4_portrait(const std::optional<std::string>& printer_name);

}  // namespace talvoran::printing
