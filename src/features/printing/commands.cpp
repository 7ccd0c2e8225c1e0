#include "features/printing/commands.h"

#include <fmt/format.h>

#include <exception>
#include <initializer_list>
#include <optional>

#include "core/failure.h"
#include "db/error.h"
#include "db/record_gone.h"
#include "db/transaction.h"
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
        fail_again(fault, "{}{}", internal, fault.what());
    }
}

/// A stored record that a print names, and how its refusal names it.
struct Printed {
    std::string_view table;
    std::string_view subject;
    std::optional<std::int64_t> id;
};

/// Reads the named records again right before the job goes to the print scheduler, waiting for a delete under way;
/// one gone is refused before anything reaches the queue. The lock ends with the check, not with the print: a save
/// or a delete at another station goes ahead while the printer is waited for. A print that names none needs no
/// database.
template <class Print>
void checked_first(Call& call, std::initializer_list<Printed> records, Print&& print) {
    bool names_any = false;
    for (const Printed& record : records) names_any = names_any || record.id.has_value();
    if (!names_any) return print();
    {
        const Db db = call.db();
        Transaction transaction(db);
        for (const Printed& record : records) {
            if (!record.id) continue;
            const auto found = db.first<std::int64_t>(
                fmt::format("SELECT 1 FROM `{}` WHERE id = ? LOCK IN SHARE MODE", record.table), *record.id);
            if (!found) fail_as(RefusalKind::deleted_elsewhere, naming_record(record.subject, deleted_before_printing));
        }
        transaction.commit();
    }
    call.release_db();
    print();
}

SystemPrintersInfo get_system_printers(Call&) {
    return as_task("Interní chyba úlohy tisku: ", [] { return list_printers(); });
}

void print_prescription_direct(Call& call, DirectPrintPrescriptionInput input,
                               std::optional<std::int64_t> prescription_id) {
    checked_first(call, {{"recepty", "Recept", prescription_id}},
                  [&] { as_task("Interní chyba úlohy přímého tisku: ", [&] { print_prescription(input); }); });
}

void print_visit_report_direct(Call& call, DirectPrintVisitReportInput input, std::optional<std::int64_t> visit_id,
                               std::optional<std::int64_t> patient_id) {
    // A visit printed under a patient's id is that patient's: another's report never goes out as his.
    if (visit_id && patient_id) {
        const auto owner = call.db().first<std::int64_t>(
            "SELECT CAST(COALESCE(pacient_id, 0) AS SIGNED) FROM navstevy WHERE id = ? LOCK IN SHARE MODE", *visit_id);
        if (owner && *owner != *patient_id) fail("Návštěva {} {}", *visit_id, another_patients_row_unprinted);
    }
    checked_first(call, {{"navstevy", "Návštěvu", visit_id}, {"pacienti", "Pacienta", patient_id}},
                  [&] { as_task("Interní chyba úlohy přímého tisku sestavy: ", [&] { print_visit_report(input); }); });
}

void ensure_printer_a4_portrait(Call&, std::optional<std::string> printer_name) {
    as_task("Interní chyba nastavení formátu A4: ", [&] { ensure_a4_portrait(printer_name); });
}

void show_print_ui_dialog(Call& call, std::optional<std::int64_t> sick_leave_id, std::optional<std::int64_t> receipt_id,
                          std::optional<std::int64_t> medical_report_id, std::optional<std::int64_t> lab_result_id) {
    checked_first(call,
                  {{"neschopenky", "Neschopenku", sick_leave_id},
                   {"pokladni_doklady", "Pokladní doklad", receipt_id},
                   {"npez_posudky_zadanky", "Doklad NPEZ", medical_report_id},
                   {"laborator_vysledky", "Laboratorní výsledek", lab_result_id}},
                  [&] { print_displayed_page(call.window()); });
}

}  // namespace

void add_commands(CommandTable& table) {
    table.add("get_system_printers", get_system_printers).no_stored_record();
    table.add("print_prescription_direct", print_prescription_direct, {"input", "prescriptionId"})
        .prints("prescription", "prescriptionId");
    table.add("print_visit_report_direct", print_visit_report_direct, {"input", "visitId", "patientId"})
        .prints("visit", "visitId")
        .prints("patient", "patientId")
        .of_patient("patientId");
    table.add("ensure_printer_a4_portrait", ensure_printer_a4_portrait, {"printerName"}).no_stored_record();
    // The shown page is of one of these records, or of a list that the page read again just before.
    table
        .add("show_print_ui_dialog", show_print_ui_dialog,
             {"sickLeaveId", "receiptId", "medicalReportId", "labResultId"})
        .prints("sick_leave", "sickLeaveId")
        .prints("receipt", "receiptId")
        .prints("medical_report", "medicalReportId")
        .prints("lab_result", "labResultId");
}

}  // namespace talvoran::printing
