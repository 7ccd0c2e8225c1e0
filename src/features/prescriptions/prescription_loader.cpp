/*
 * Reads one prescription by id in two queries, the header first and then its lines in id order,
 * and fills in the voucher data parsed from a JSON column of the header. Both public loaders go
 * through the same lookup and differ only in how they refuse when no row matches: one reports a
 * record that was not found, the other a record deleted before sending.
 */
#include "features/prescriptions/prescription_loader.h"

#include <fmt/format.h>

#include <optional>

#include "core/text.h"
#include "db/record_gone.h"
#include "records/reader.h"

namespace talvoran::prescriptions {

std::string prescription_not_found(std::int64_t prescription_id) {
    return fmt::format("Recept #{} nebyl v databázi nalezen: ", prescription_id);
}

namespace {

std::optional<PrescriptionRow> find_prescription_with_items(const Db& db, std::int64_t prescription_id) {
    auto row =
        db.on_failure(prescription_not_found(prescription_id))
            .first<PrescriptionRow>(fmt::format("SELECT {} FROM recepty WHERE id = ? LIMIT 1", prescription_columns),
                                    prescription_id);
    if (!row) return std::nullopt;
    try {
        row->items = db.all<PrescriptionItemRow>(
            fmt::format("SELECT {} FROM recept_polozky WHERE recept_id = ? ORDER BY id ASC", prescription_item_columns),
            prescription_id);
    } catch (const std::runtime_error& cause) {
        // The new failure takes over the refusal of its cause, so that a caller that decides by it
        // still can after the text was replaced.
        throw Failure(
            with_detail(
                fmt::format("Položky receptu #{} se nepodařilo přečíst, recept proto nelze zobrazit ani odeslat.",
                            prescription_id),
                cause.what()),
            refusal_of(cause));
    }
    // Unreadable voucher data leaves the prescription without it; the rest is still worth showing.
    if (!is_blank(row->epoukaz_json)) row->epoukaz = try_from_json_text<EpoukazMetadata>(row->epoukaz_json);
    // Cleared whether or not the parse succeeded, so callers have `epoukaz` as the single source
    // of voucher data.
    row->epoukaz_json.clear();
    return row;
}

}  // namespace

PrescriptionRow load_prescription_with_items(const Db& db, std::int64_t prescription_id) {
    auto row = find_prescription_with_items(db, prescription_id);
    if (!row) db.on_failure(prescription_not_found(prescription_id)).fail(row_not_found);
    return std::move(*row);
}

PrescriptionRow load_prescription_to_send(const Db& db, std::int64_t prescription_id) {
    auto row = find_prescription_with_items(db, prescription_id);
    if (!row) fail_as(RefusalKind::deleted_elsewhere, naming_record(prescription_subject, deleted_before_sending));
    return std::move(*row);
}

}  // namespace talvoran::prescriptions
