/*
 * Maps prescription headers and lines between database rows and named fields, and loads all
 * prescriptions of a patient. The two select lists give each column an alias and a default for
 * NULL. The patient loader runs one query for the headers and one for the lines, then joins them
 * in memory, where the validity is also reduced to a day count and the voucher JSON is parsed.
 */
#include "features/prescriptions/prescription_row.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "core/text.h"
#include "records/reader.h"

namespace talvoran::prescriptions {

void PrescriptionItemRow::describe(Fields& f) {
    f.record("PrescriptionItemRow");
    f.field("id", id);
    f.field("receptId", recept_id);
    each([&](std::string_view key, auto& member) { f.field(key, member); });
}

void PrescriptionRow::describe(Fields& f) {
    f.record("PrescriptionRow");
    f.field("id", id);
    PrescriptionFields::each([&](std::string_view key, auto& member) { f.field(key, member); });
    f.field("statusSukl", status_sukl);
    f.field("suklSentAt", sukl_sent_at);
    f.field("suklLastCheck", sukl_last_check);
    f.field("dispensedAt", dispensed_at);
    f.field("dispensedPharmacy", dispensed_pharmacy);
    f.field("cancelReason", cancel_reason);
    f.field("suklCancelledAt", sukl_cancelled_at);
    f.field("suklCommunicationLog", sukl_communication_log);
    // The voucher data and the lines do not come from a column of this row: loaders fill them
    // after the query. The raw JSON below is the reverse case, a column that is read only to be
    // parsed.
    f.field("epoukaz", epoukaz).no_column();
    f.field("items", items).no_column();
    f.column_only("epoukaz_json", epoukaz_json);
}

// The digits are the first unbroken run in the text, so "platnost 30 dnu" gives "30" and "10-20"
// gives "10". Text without digits, or a first run of exactly "0", falls back to "30" for a kind
// that starts with "Poukaz" and to "14" for others; that prefix is matched with its capital
// letter.
std::string normalize_validity_days(std::string_view stored, std::string_view doc_type) {
    const std::string validity = to_lower(trim_view(stored));
    if (contains(validity, "rok")) return "365";
    const auto first = std::find_if(validity.begin(), validity.end(), [](char c) { return is_ascii_digit(c); });
    const std::string digits(first, std::find_if(first, validity.end(), [](char c) { return !is_ascii_digit(c); }));
    if (digits.empty() || digits == "0") return doc_type.starts_with("Poukaz") ? "30" : "14";
    return digits;
}

void normalize_period_days(std::vector<PrescriptionRow>& prescriptions, const std::vector<PrescriptionItemRow>& items) {
    std::map<std::int64_t, std::vector<const PrescriptionItemRow*>> by_prescription;
    // The map holds pointers into `items`, which must stay unchanged until the copies below are
    // made. The order of `items` carries over to the lines of each prescription.
    for (const auto& item : items) by_prescription[item.recept_id].push_back(&item);
    for (auto& prescription : prescriptions) {
        prescription.items.clear();
        if (const auto found = by_prescription.find(prescription.id); found != by_prescription.end()) {
            for (const auto* item : found->second) prescription.items.push_back(*item);
        }
        prescription.validity_days = normalize_validity_days(prescription.validity_days, prescription.doc_type);
        // Items and voucher data are reset before they are filled, so a second run over the same
        // rows gives the same result instead of doubled lines.
        prescription.epoukaz.reset();
        if (!is_blank(prescription.epoukaz_json)) {
            prescription.epoukaz = try_from_json_text<EpoukazMetadata>(prescription.epoukaz_json);
        }
    }
}

// An empty `stav_sukl` is derived from the identifier: with `id_sukl` filled the status reads
// VYSTAVEN, without it NEODESLANO. Dates leave the database as display text such as "05.03.2024",
// and NULL becomes an empty string.
const std::string_view prescription_columns =
    "CAST(id AS SIGNED) AS id, COALESCE(typ_dokladu, 'Recept') AS doc_type, "
    "COALESCE(DATE_FORMAT(datum_vystaveni, '%d.%m.%Y'), '') AS issue_date, "
    "COALESCE(TIME_FORMAT(cas_vystaveni, '%H:%i'), '') AS issue_time, COALESCE(id_sukl, '') AS id_sukl, "
    "COALESCE(carovy_kod_sukl, '') AS barcode_sukl, CAST(COALESCE(pocet_opakovani, 0) AS SIGNED) AS repeats, "
    "COALESCE(platnost_dnu, '14') AS validity_days, COALESCE(modry_pruh, FALSE) AS blue_stripe, "
    "COALESCE(poznamka_rcp, '') AS note_rcp, COALESCE(pojistovna_kod, '111') AS insurance_code, "
    "COALESCE(NULLIF(stav_sukl, ''), IF(id_sukl IS NOT NULL AND id_sukl <> '', 'VYSTAVEN', 'NEODESLANO')) "
    "AS status_sukl, "
    "COALESCE(DATE_FORMAT(sukl_odeslano_at, '%d.%m.%Y %H:%i'), '') AS sukl_sent_at, "
    "COALESCE(DATE_FORMAT(sukl_posledni_kontrola, '%d.%m.%Y %H:%i'), '') AS sukl_last_check, "
    "COALESCE(DATE_FORMAT(datum_vydeje, '%d.%m.%Y %H:%i'), '') AS dispensed_at, "
    "COALESCE(lekarna_vydeje, '') AS dispensed_pharmacy, COALESCE(duvod_zruseni, '') AS cancel_reason, "
    "COALESCE(DATE_FORMAT(sukl_zruseno_at, '%d.%m.%Y %H:%i'), '') AS sukl_cancelled_at, "
    "COALESCE(sukl_komunikace_log, '') AS sukl_communication_log, COALESCE(epoukaz_json, '') AS epoukaz_json ";

const std::string_view prescription_item_columns =
    "CAST(id AS SIGNED) AS id, CAST(COALESCE(recept_id, 0) AS SIGNED) AS recept_id, "
    "COALESCE(skupina, '1') AS group_code, COALESCE(kod_sukl, '') AS code_sukl, COALESCE(nazev, '') AS name, "
    "COALESCE(doplnek, '') AS supplement, COALESCE(davkovani_ds, '') AS dosage_ds, "
    "COALESCE(CAST(mnozstvi AS CHAR), '1.000') AS quantity, "
    "COALESCE(CAST(uhrada_jednotka AS CHAR), '0.00') AS price_unit, "
    "COALESCE(zpusob_uhrady, 'Základní') AS reimbursement_mode, COALESCE(diagnoza_mkn10, '') AS diagnosis, "
    "COALESCE(nezamenovat_prekroceni, '') AS dont_substitute_note, COALESCE(iplp_json, '') AS iplp_json ";

std::vector<PrescriptionRow> load_patient_prescriptions(const Db& db, std::int64_t patient_id) {
    // The sort uses the stored date column, because the formatted alias would order by day before
    // month and year. The id settles the order within one day.
    auto prescriptions = db.all<PrescriptionRow>(
        fmt::format("SELECT {} FROM recepty WHERE pacient_id = ? ORDER BY datum_vystaveni DESC, id DESC",
                    prescription_columns),
        patient_id);
    // One query fetches the lines of all the patient's prescriptions, which spares a query per
    // prescription. A line whose prescription is not in the list is left out by the join.
    const auto items = db.all<PrescriptionItemRow>(
        fmt::format("SELECT {} FROM recept_polozky WHERE pacient_id = ? ORDER BY id ASC", prescription_item_columns),
        patient_id);
    normalize_period_days(prescriptions, items);
    return prescriptions;
}

}  // namespace talvoran::prescriptions
