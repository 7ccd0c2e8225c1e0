/*
 * Reads the procedures, materials and prescriptions of a period as flat rows ready to print. The
 * statements do all the work: they join patients and codebooks, replace missing values and compute
 * the prices, so the functions at the end only bind the two days. Codebooks and patients are
 * joined from the left, which keeps a record whose code or patient is unknown, with empty texts or
 * zeros in place of what was not found.
 */
#include "features/reports/period_journals.h"

namespace talvoran::reports {
// One row per prescription item, dated by its prescription; the inner join leaves out an item
// without one. The name stored on the item wins over the codebooks, and the price comes from the
// item alone: 3 pieces at 12.50 give 37.50, a missing quantity counts as 1 and a missing unit
// price as 0. A blank group is read as '1' both in the output and in the join to cis_vzp_leky, so
// the two must change together, but an item without a code gets an empty group.
const std::string_view prescriptions_query = R"(
    SELECT CAST(rp.id AS SIGNED) AS id,
           CAST(r.id AS SIGNED) AS recept_id,
           CAST(COALESCE(r.pacient_id, rp.pacient_id, 0) AS SIGNED) AS patient_id,
           COALESCE(DATE_FORMAT(r.datum_vystaveni, '%Y-%m-%d'), '') AS date_iso,
           COALESCE(DATE_FORMAT(r.datum_vystaveni, '%d.%m.%Y'), '') AS date_cz,
           TRIM(CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, ''))) AS patient_name,
           COALESCE(p.rodne_cislo, '') AS birth_number,
           TRIM(COALESCE(NULLIF(TRIM(r.pojistovna_kod), ''), NULLIF(TRIM(p.pojistovna_kod), ''), ''))
               AS insurance_code,
           CAST(COALESCE(NULLIF(r.pracoviste_id, 0), NULLIF(p.pracoviste_id, 0), 1) AS SIGNED) AS workplace_id,
           CASE WHEN TRIM(COALESCE(rp.kod_sukl, '')) = '' THEN ''
                ELSE TRIM(COALESCE(NULLIF(TRIM(rp.skupina), ''), '1')) END AS group_code,
           TRIM(COALESCE(rp.kod_sukl, '')) AS item_code,
           TRIM(COALESCE(NULLIF(TRIM(rp.nazev), ''), l.nazev, i.nazev, pz.nazev, s.nazev, '')) AS item_name,
           CAST(COALESCE(rp.mnozstvi, 1.0) AS DOUBLE) AS quantity,
           CAST(ROUND(COALESCE(rp.mnozstvi, 1.0) * COALESCE(rp.uhrada_jednotka, 0.0), 2) AS DOUBLE) AS total_price
    FROM recept_polozky rp
    INNER JOIN recepty r ON r.id = rp.recept_id
    LEFT JOIN pacienti p ON p.id = COALESCE(r.pacient_id, rp.pacient_id)
    LEFT JOIN cis_vzp_leky l ON COALESCE(NULLIF(TRIM(rp.skupina), ''), '1') = '1' AND l.kod = rp.kod_sukl
    LEFT JOIN cis_vzp_ivlp i ON rp.skupina = '2' AND i.kod = rp.kod_sukl
    LEFT JOIN cis_vzp_pzt pz ON rp.skupina = '3' AND pz.kod = rp.kod_sukl
    LEFT JOIN cis_vzp_stomag s ON rp.skupina = '4' AND s.kod = rp.kod_sukl
    WHERE r.datum_vystaveni >= ? AND r.datum_vystaveni <= ?
    ORDER BY r.datum_vystaveni ASC, rp.id ASC)";

// Each codebook join tests a different group, so at most one of them supplies the name and price.
// A positive stored price is used as it is, a null one falls back to the first non-zero codebook
// price, and a stored zero stays zero: for 2 pieces with a codebook price of 15.50, null gives
// 31.00 and 0 gives 0.00. Rows are sorted by group before day, unlike the other two journals.
const std::string_view material_query = R"(
    SELECT CAST(az.id AS SIGNED) AS id,
           CAST(COALESCE(az.pacient_id, 0) AS SIGNED) AS patient_id,
           COALESCE(DATE_FORMAT(az.datum, '%Y-%m-%d'), '') AS date_iso,
           COALESCE(DATE_FORMAT(az.datum, '%d.%m.%Y'), '') AS date_cz,
           TRIM(CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, ''))) AS patient_name,
           COALESCE(p.rodne_cislo, '') AS birth_number,
           TRIM(COALESCE(NULLIF(TRIM(az.pojistovna_kod), ''), NULLIF(TRIM(p.pojistovna_kod), ''), ''))
               AS insurance_code,
           TRIM(COALESCE(NULLIF(TRIM(az.skupina), ''), '1')) AS group_code,
           COALESCE(az.kod_polozky, '') AS item_code,
           COALESCE(l.nazev, i.nazev, pz.nazev, s.nazev, '') AS item_name,
           CAST(COALESCE(az.mnozstvi, 1.0) AS DOUBLE) AS quantity,
           CAST(ROUND(COALESCE(az.mnozstvi, 1.0)
                      * CASE WHEN az.cena_uhrada > 0 THEN az.cena_uhrada
                             WHEN az.cena_uhrada IS NULL
                                 THEN COALESCE(NULLIF(l.uhrada_1, 0), NULLIF(i.uhrada_1, 0),
                                               NULLIF(pz.max_uhrada_vzp, 0), NULLIF(s.max_uhrada_vzp, 0), 0.0)
                             ELSE 0.0 END, 2) AS DOUBLE) AS total_price,
           CAST(COALESCE(NULLIF(az.pracoviste_id, 0), NULLIF(p.pracoviste_id, 0), 1) AS SIGNED) AS workplace_id
    FROM ambulantni_zulp_zum az
    LEFT JOIN pacienti p ON p.id = az.pacient_id
    LEFT JOIN cis_vzp_leky l ON az.skupina = '1' AND l.kod = az.kod_polozky
    LEFT JOIN cis_vzp_ivlp i ON az.skupina = '2' AND i.kod = az.kod_polozky
    LEFT JOIN cis_vzp_pzt pz ON az.skupina = '3' AND pz.kod = az.kod_polozky
    LEFT JOIN cis_vzp_stomag s ON az.skupina = '4' AND s.kod = az.kod_polozky
    WHERE az.datum >= ? AND az.datum <= ?
    ORDER BY az.skupina ASC, az.datum ASC, az.id ASC)";

// The time comes from the linked visit, else from the patient's visit with the highest id that day
// that has a time, else it is empty and sorts first within the day. The price is points plus
// pma_kc, times the insurer's point value, times the count: (100 + 20) * 1.10 * 2 = 264.00. An
// insurer not found in pojistovny gives a point value of 0 and so a price of 0. The duration takes
// cas_nositele_min only when trvani_vykonu_min is null or 0.
const std::string_view procedures_query = R"(
    SELECT CAST(av.id AS SIGNED) AS id,
           CAST(COALESCE(av.pacient_id, 0) AS SIGNED) AS patient_id,
           COALESCE(DATE_FORMAT(av.datum, '%Y-%m-%d'), '') AS date_iso,
           COALESCE(DATE_FORMAT(av.datum, '%d.%m.%Y'), '') AS date_cz,
           COALESCE(TIME_FORMAT(nv.cas, '%H:%i'),
                    (SELECT TIME_FORMAT(n2.cas, '%H:%i') FROM navstevy n2
                     WHERE n2.pacient_id = av.pacient_id AND n2.datum = av.datum AND n2.cas IS NOT NULL
                     ORDER BY n2.id DESC LIMIT 1),
                    '') AS time_str,
           TRIM(CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, ''))) AS patient_name,
           COALESCE(p.rodne_cislo, '') AS birth_number,
           TRIM(COALESCE(NULLIF(TRIM(av.pojistovna_kod), ''), NULLIF(TRIM(p.pojistovna_kod), ''), ''))
               AS insurance_code,
           COALESCE(av.kod_vykonu, '') AS procedure_code,
           COALESCE(cv.nazev, '') AS procedure_name,
           CAST(COALESCE(av.pocet, 1) AS SIGNED) AS count,
           CAST(ROUND(COALESCE(cv.pma_kc, 0) * COALESCE(av.pocet, 1), 0) AS SIGNED) AS pma,
           CAST(COALESCE(cv.body, 0) * COALESCE(av.pocet, 1) AS SIGNED) AS points,
           CAST(COALESCE(poj.hodnota_bodu, 0.0) AS DOUBLE) AS point_value,
           CAST(ROUND((COALESCE(cv.body, 0) + COALESCE(cv.pma_kc, 0)) * COALESCE(poj.hodnota_bodu, 0)
                      * COALESCE(av.pocet, 1), 2) AS DOUBLE) AS total_price,
           CAST(COALESCE(NULLIF(cv.trvani_vykonu_min, 0), cv.cas_nositele_min, 0) * COALESCE(av.pocet, 1)
                AS SIGNED) AS duration_minutes,
           CAST(COALESCE(NULLIF(av.pracoviste_id, 0), NULLIF(p.pracoviste_id, 0), 1) AS SIGNED) AS workplace_id
    FROM ambulantni_vykony av
    LEFT JOIN navstevy nv ON nv.id = av.navsteva_id
    LEFT JOIN pacienti p ON p.id = av.pacient_id
    LEFT JOIN cis_vykony cv ON cv.kod = av.kod_vykonu
    LEFT JOIN pojistovny poj
        ON poj.kod = COALESCE(NULLIF(TRIM(av.pojistovna_kod), ''), NULLIF(TRIM(p.pojistovna_kod), ''))
    WHERE av.datum >= ? AND av.datum <= ?
    ORDER BY av.datum ASC, time_str ASC, av.id ASC)";

// The arguments fill the placeholders by position, first day before last. A failure text set on
// `db` by the caller through on_failure applies to the read here.
std::vector<RegistryProcedureRow> procedure_journal(const Db& db, const std::string& first, const std::string& last) {
    return db.all<RegistryProcedureRow>(procedures_query, first, last);
}

std::vector<RegistryZulpRow> material_journal(const Db& db, const std::string& first, const std::string& last) {
    return db.all<RegistryZulpRow>(material_query, first, last);
}

// The period is tested against the day of issue on the prescription, as the items have no day of
// their own in this statement.
std::vector<RegistryPrescriptionRow> prescription_journal(const Db& db, const std::string& first,
                                                          const std::string& last) {
    return db.all<RegistryPrescriptionRow>(prescriptions_query, first, last);
}

}  // namespace talvoran::reports
