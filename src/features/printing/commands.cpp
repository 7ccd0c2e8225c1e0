#include "features/printing/commands.h"

#include <exception>

#include "core/failure.h"
#include "features/printing/direct_print.h"
#include "features/printing/silent_print.h"

namespace talvoran::printing {
namespace {

/// A failure of our own goes to the user as it is; anything else is an internal fault of the task.
template <class Body>
decltype(auto) as_task(std::string_view internal, Body&& body) {
    try {
        return body();
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& fault) {
        fail("{}{}", internal, fault.what());
    }
}

SystemPrintersInfo get_system_printers(Call&) {
    return as_task("Interní chyba úlohy tisku: ", [] { return list_printers(); });
}

void print_prescription_direct(Call&, DirectPrintPrescriptionInput input) {
    as_task("Interní chyba úlohy přímého tisku: ", [&] { print_prescription(input); });
}

void print_visit_report_direct(Call&, DirectPrintVisitReportInput input) {
    as_task("Interní chyba úlohy přímého tisku sestavy: ", [&] { print_visit_report(input); });
}

void ensure_printer_a4_portrait(Call&, std::optional<std::string> printer_name) {
    as_task("Interní chyba nastavení formátu A4: ", [&] { ensure_a4_portrait(printer_name); });
}

void show_print_ui_dialog(Call& call) {
    print_displayed_page(call.window());
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("get_system_printers", get_system_printers).no_stored_record();
    table.add("print_prescription_direct", print_prescription_direct, {"input"}).no_stored_record();
    table.add("print_visit_report_direct", print_visit_report_direct, {"input"}).no_stored_record();
    table.add("ensure_printer_a4_portrait", ensure_printer_a4_portrait, {"printerName"}).no_stored_record();
    table.add("show_print_ui_dialog", show_print_ui_dialog).no_stored_record();
}

}  // namespace talvoran::printing
