/*
 * Reads stored vaccinations into records whose dates are already display text and whose nullable
 * columns have defaults. One column list serves both the patient's list here and the load of a
 * single dose by the save and send code.
 */
#include "features/vaccinations/vaccination_row.h"

#include <fmt/core.h>

namespace talvoran::vaccinations {

// The columns stand in the order in which `describe` names the fields, so a new one belongs at the
// same place in both. The text ends with the table name because its users append their own WHERE.
// The members are not optional, hence the COALESCE on the columns.
const std::string_view vaccination_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS workplace_id, "
    "COALESCE(pojistovna_kod, '') AS insurance_code, COALESCE(DATE_FORMAT(datum_aplikace, '%d.%m.%Y'), '') AS date, "
    "COALESCE(kod_ockovaci_latky, '') AS vaccine_code, COALESCE(sukl_kod_vakciny, '') AS sukl_code, "
    "COALESCE(nazev_vakciny, '') AS vaccine_name, COALESCE(sarze, '') AS batch, "
    "COALESCE(DATE_FORMAT(expirace, '%d.%m.%Y'), '') AS expiration, "
    "CAST(COALESCE(poradi_davky, 1) AS SIGNED) AS dose_order, COALESCE(cesta_podani_kod, '') AS route, "
    "COALESCE(misto_aplikace_kod, '') AS site_and_disease, "
    "COALESCE(typ_vakcinace_kod, 'PRIMO') AS vaccination_type, COALESCE(samoplatce, FALSE) AS self_payer, "
    "COALESCE(DATE_FORMAT(datum_pristi_od, '%d.%m.%Y'), '') AS next_date_from, "
    "COALESCE(DATE_FORMAT(datum_pristi_do, '%d.%m.%Y'), '') AS next_date_to, "
    "COALESCE(sukl_isin_id_dokladu, '') AS isin_doc_id, COALESCE(odeslano_sukl_isin, FALSE) AS sent_to_isin, "
    "COALESCE(poznamka, '') AS note, COALESCE(komunikacni_log, '') AS communication_log "
    "FROM ockovani_isin";

void VaccinationRow::describe(Fields& f) {
    f.record("VaccinationRow");
    f.field("id", id);
    f.field("workplaceId", workplace_id);
    f.field("insuranceCode", insurance_code);
    f.field("date", date);
    VaccinationFields::each([&](std::string_view key, auto& member) { f.field(key, member); });
    f.field("isinDocId", isin_doc_id);
    f.field("sentToIsin", sent_to_isin);
    f.field("note", note);
    f.field("communicationLog", communication_log);
}

std::vector<VaccinationRow> load_patient_vaccinations(const Db& db, std::int64_t patient_id) {
    // Sorting uses the stored date, not the formatted alias: as text, "31.01.2024" would rank
    // above "01.02.2024". The id settles doses given on the same day.
    static const std::string sql =
        fmt::format("{} WHERE pacient_id = ? ORDER BY datum_aplikace DESC, id DESC", vaccination_select);
    return db.all<VaccinationRow>(sql, patient_id);
}

}  // namespace talvoran::vaccinations
