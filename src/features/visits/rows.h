/*
 * Pairs each row type with the SQL that fills it: a select list with its joins, and a condition
 * that picks one patient's rows in display order. The selects turn NULLs into defaults and format
 * dates and numbers as text, so the rows can be shown without further conversion. Column aliases
 * spell the member names, and describe lists the fields in the order of the select, so a new
 * column has to be added to the select, the struct and describe alike. A save can also append its
 * own condition to a select to read back one row, as save_patient_procedure does.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "features/visits/visit_fields.h"
#include "records/record.h"

// The rows of a patient's visits, procedures, material items and standing diagnoses, as the card lists them and the
// saves answer them. Each select list ends with its joins; the reader adds its own condition and order.
namespace talvoran::visits {

// A visit as visit_row_select gives it, joined with its workplace. The members inherited from
// VisitDetails are filled by the last columns of that select, from glycemic on.
struct VisitRow : VisitDetails {
    std::int64_t id = 0;
    // The one own column that the select passes on as NULL, hence optional.
    std::optional<std::int64_t> seznam_gravidit_id;
    // 1 is also what the select takes for a visit without a workplace, and that workplace is then
    // joined for name, specialty and the rest.
    std::int64_t workplace_id = 1;
    std::string workplace_name;
    std::string workplace_icz;
    std::string workplace_specialty;
    std::string visit_type;
    std::string date;
    std::string time;
    // Not necessarily stored with the visit: where it is empty, the select takes a non-empty
    // diagnosis from one of the visit's procedures.
    std::string primary_diagnosis;
    std::string secondary_diagnoses;
    std::string dekurz;
    std::string dekurz_html;
    std::string finding;
    std::string finding_html;
    // A text, so that no stored weight can be shown as empty instead of 0.
    std::string weight_kg;
    std::string blood_pressure;

    void describe(Fields& f) {
        f.record("VisitRow");
        f.field("id", id);
        f.field("seznamGraviditId", seznam_gravidit_id);
        f.field("workplaceId", workplace_id);
        f.field("workplaceName", workplace_name);
        f.field("workplaceIcz", workplace_icz);
        f.field("workplaceSpecialty", workplace_specialty);
        f.field("visitType", visit_type);
        f.field("date", date);
        f.field("time", time);
        f.field("primaryDiagnosis", primary_diagnosis);
        f.field("secondaryDiagnoses", secondary_diagnoses);
        f.field("dekurz", dekurz);
        f.field("dekurzHtml", dekurz_html);
        f.field("finding", finding);
        f.field("findingHtml", finding_html);
        f.field("weightKg", weight_kg);
        f.field("bloodPressure", blood_pressure);
        // Comes last to keep the order of the select, where the inherited columns follow the blood
        // pressure.
        each([&](std::string_view key, auto& member) { f.field(key, member); });
    }
};

// A procedure as the card lists it and as save_patient_procedure returns it after the write.
struct VisitProcedureRow {
    std::int64_t id = 0;
    // 0 means that the procedure stands without a visit.
    std::int64_t visit_id = 0;
    std::int64_t workplace_id = 1;
    // The visit's date where there is one, otherwise the procedure's own.
    std::string date;
    std::string code;
    std::string name;
    // Taken from the procedure codebook, except at a workplace of the type 'Jednodenní péče',
    // where the select gives 0.
    std::int64_t points = 0;
    std::int64_t count = 1;
    // The price stored with the procedure comes first, even when it is 0. Without one, a day-care
    // workplace shows the contracted price for this insurer and code, and any other workplace an
    // empty text.
    std::string price_kc;
    std::string diagnosis;
    // The first non-empty of three: the procedure's own, the day-care contract's where the
    // workplace is of that type, and the workplace's.
    std::string specialty;
    std::string quadrant;
    std::string tooth;
    std::string insurance_code;
    // Empty where nothing is stored; "U" is the state under which write_item keeps the three batch
    // columns that follow.
    std::string billing_status;
    // Where a batch number is stored without a year, the year of the procedure's own date is
    // shown; with neither, the text is empty.
    std::string batch_year;
    std::string batch_number;
    std::string document_number;

    void describe(Fields& f) {
        f.record("VisitProcedureRow");
        f.field("id", id);
        f.field("visitId", visit_id);
        f.field("workplaceId", workplace_id);
        f.field("date", date);
        f.field("code", code);
        f.field("name", name);
        f.field("points", points);
        f.field("count", count);
        f.field("priceKc", price_kc);
        f.field("diagnosis", diagnosis);
        f.field("specialty", specialty);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
        f.field("insuranceCode", insurance_code);
        f.field("billingStatus", billing_status);
        f.field("batchYear", batch_year);
        f.field("batchNumber", batch_number);
        f.field("documentNumber", document_number);
    }
};

// A material item. save_patient_zulp builds it with designated initializers, which C++ requires in
// declaration order, so members may not be reordered here alone. The batch members are left out
// there and stay empty.
struct ZulpItemRow {
    std::int64_t id = 0;
    std::int64_t visit_id = 0;
    std::string date;
    std::string group_code;
    std::string code;
    // From the codebook of the item's group; empty when the code is not found in it.
    std::string name;
    // Without trailing zeros, so 2.50 reads "2.5"; a missing quantity reads "1".
    std::string quantity;
    // Unlike a procedure's price, this is never empty from the select: with no stored or codebook
    // price it reads "0.00".
    std::string price_kc;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;
    std::string billing_status;
    std::string batch_year;
    std::string batch_number;
    std::string document_number;

    void describe(Fields& f) {
        f.record("ZulpItemRow");
        f.field("id", id);
        f.field("visitId", visit_id);
        f.field("date", date);
        f.field("groupCode", group_code);
        f.field("code", code);
        f.field("name", name);
        f.field("quantity", quantity);
        f.field("priceKc", price_kc);
        f.field("diagnosis", diagnosis);
        f.field("quadrant", quadrant);
        f.field("tooth", tooth);
        f.field("billingStatus", billing_status);
        f.field("batchYear", batch_year);
        f.field("batchNumber", batch_number);
        f.field("documentNumber", document_number);
    }
};

// A diagnosis kept with the patient rather than with a visit.
struct PatientDiagnosisRow {
    std::int64_t id = 0;
    std::string code_mkn10;
    std::string name;
    std::string diag_type;
    // The select fills both dates with empty texts, so they carry nothing from the table.
    std::string date_from;
    std::string date_to;
    std::string note;

    void describe(Fields& f) {
        f.record("PatientDiagnosisRow");
        f.field("id", id);
        f.field("codeMkn10", code_mkn10);
        f.field("name", name);
        f.field("diagType", diag_type);
        f.field("dateFrom", date_from);
        f.field("dateTo", date_to);
        f.field("note", note);
    }
};

/// Visits as `n`; the primary diagnosis falls back to one of the visit's procedures.
inline constexpr std::string_view visit_row_select = R"(SELECT
    CAST(n.id AS SIGNED) AS id,
    CAST(n.seznam_gravidit_id AS SIGNED) AS seznam_gravidit_id,
    CAST(COALESCE(n.pracoviste_id, 1) AS SIGNED) AS workplace_id,
    COALESCE(p.nazev, 'Ambulance') AS workplace_name,
    COALESCE(p.icz, '') AS workplace_icz,
    COALESCE(p.odbornost_kod, '001') AS workplace_specialty,
    COALESCE(n.typ_navstevy, 'A') AS visit_type,
    COALESCE(DATE_FORMAT(n.datum, '%d.%m.%Y'), '') AS date,
    COALESCE(TIME_FORMAT(n.cas, '%H:%i'), '') AS time,
    COALESCE(
        NULLIF(n.hlavni_diagnoza, ''),
        (SELECT av.vedlejsi_diagnoza FROM ambulantni_vykony av
          WHERE av.navsteva_id = n.id AND av.vedlejsi_diagnoza IS NOT NULL AND av.vedlejsi_diagnoza <> '' LIMIT 1),
        ''
    ) AS primary_diagnosis,
    COALESCE(n.vedlejsi_diagnozy, '') AS secondary_diagnoses,
    COALESCE(n.zaznam_dekurz, '') AS dekurz,
    COALESCE(n.zaznam_dekurz_html, '') AS dekurz_html,
    COALESCE(n.nalez, '') AS finding,
    COALESCE(n.nalez_html, '') AS finding_html,
    COALESCE(CAST(n.vaha_kg AS CHAR), '') AS weight_kg,
    COALESCE(n.krevni_tlak, '') AS blood_pressure,
    COALESCE(CAST(n.glykemie AS CHAR), '') AS glycemic,
    COALESCE(n.tyden, '') AS tyden,
    COALESCE(DATE_FORMAT(n.pm, '%d.%m.%Y'), '') AS pm,
    COALESCE(n.moc_b, '') AS moc_b,
    COALESCE(n.moc_c, '') AS moc_c,
    COALESCE(n.pole_1, '') AS pole1,
    COALESCE(n.pole_2, '') AS pole2,
    COALESCE(n.pole_3, '') AS pole3,
    COALESCE(n.pole_4, '') AS pole4,
    COALESCE(n.spiro, '') AS spiro,
    COALESCE(n.rtg, '') AS rtg,
    COALESCE(CAST(n.fr AS CHAR), '') AS fr,
    COALESCE(n.zadajici_lekar_oznaceni, '') AS referring_doctor,
    COALESCE(n.zadajici_icz, '') AS referring_icz,
    COALESCE(n.zadajici_odbornost, '') AS referring_specialty,
    COALESCE(DATE_FORMAT(n.datum_zadosti_ol, '%d.%m.%Y'), '') AS referring_request_date
FROM navstevy n
LEFT JOIN pracoviste p ON p.id = COALESCE(n.pracoviste_id, 1))";

// Takes the patient's id as its one parameter. Newest visits come first, and the higher id decides
// between visits of the same day, which keeps the order stable.
inline constexpr std::string_view visit_rows_of_patient = "WHERE n.pacient_id = ? ORDER BY n.datum DESC, n.id DESC";

/// Procedures as `av`. At a day-care workplace a procedure has no points and the contracted price.
inline constexpr std::string_view visit_procedure_row_select = R"(SELECT
    CAST(av.id AS SIGNED) AS id,
    CAST(COALESCE(av.navsteva_id, 0) AS SIGNED) AS visit_id,
    CAST(COALESCE(n.pracoviste_id, av.pracoviste_id, 1) AS SIGNED) AS workplace_id,
    COALESCE(DATE_FORMAT(n.datum, '%d.%m.%Y'), DATE_FORMAT(av.datum, '%d.%m.%Y'), '') AS date,
    COALESCE(av.kod_vykonu, '') AS code,
    COALESCE(cv.nazev, '') AS name,
    CAST(IF(COALESCE(pr.typ_pracoviste, '') = 'Jednodenní péče', 0, COALESCE(cv.body, 0)) AS SIGNED) AS points,
    CAST(COALESCE(av.pocet, 1) AS SIGNED) AS count,
    CASE
        WHEN av.cena_jednodenni_kc IS NOT NULL THEN CAST(ROUND(av.cena_jednodenni_kc, 2) AS CHAR)
        WHEN COALESCE(pr.typ_pracoviste, '') = 'Jednodenní péče' AND jp.cena_kc IS NOT NULL
            THEN CAST(ROUND(jp.cena_kc, 2) AS CHAR)
        ELSE ''
    END AS price_kc,
    COALESCE(av.vedlejsi_diagnoza, '') AS diagnosis,
    COALESCE(
        NULLIF(TRIM(av.vedlejsi_odbornost), ''),
        IF(COALESCE(pr.typ_pracoviste, '') = 'Jednodenní péče', NULLIF(TRIM(jp.odbornost_kod), ''), NULL),
        pr.odbornost_kod,
        ''
    ) AS specialty,
    COALESCE(av.kvadrant, '') AS quadrant,
    COALESCE(av.zub, '') AS tooth,
    COALESCE(av.pojistovna_kod, '111') AS insurance_code,
    COALESCE(av.stav_vyuctovani, '') AS billing_status,
    COALESCE(CAST(COALESCE(av.davka_rok, IF(av.davka_cislo IS NOT NULL, YEAR(av.datum), NULL)) AS CHAR), '')
        AS batch_year,
    COALESCE(CAST(av.davka_cislo AS CHAR), '') AS batch_number,
    COALESCE(CAST(av.doklad_cislo AS CHAR), '') AS document_number
FROM ambulantni_vykony av
LEFT JOIN cis_vykony cv ON cv.kod = av.kod_vykonu
LEFT JOIN navstevy n ON n.id = av.navsteva_id
LEFT JOIN pracoviste pr ON pr.id = COALESCE(av.pracoviste_id, n.pracoviste_id, 1)
LEFT JOIN jednodenni_pece jp ON jp.pojistovna_kod = COALESCE(av.pojistovna_kod, '111') AND jp.kod_vykonu = av.kod_vykonu)";

// Sorts by the procedure's own date, while the row shows the visit's where there is one. The
// select ends in a column name and this text starts with WHERE, so whoever joins them must put a
// space between.
inline constexpr std::string_view visit_procedure_rows_of_patient =
    "WHERE av.pacient_id = ? ORDER BY av.datum DESC, av.id DESC";

/// Material items as `az`. Without a stored price above zero, the codebook of the item's group prices it.
extern const std::string zulp_item_row_select;

// The same order as for procedures, and the same need for a space after zulp_item_row_select.
inline constexpr std::string_view zulp_item_rows_of_patient =
    "WHERE az.pacient_id = ? ORDER BY az.datum DESC, az.id DESC";

/// Standing diagnoses as `pd`; a name left empty is the codebook's.
inline constexpr std::string_view patient_diagnosis_row_select = R"(SELECT
    CAST(pd.id AS SIGNED) AS id,
    COALESCE(pd.kod_mkn10, '') AS code_mkn10,
    COALESCE(NULLIF(pd.nazev_diagnozy, ''), m.nazev, '') AS name,
    COALESCE(pd.typ_diagnozy, 'Vedlejší') AS diag_type,
    '' AS date_from,
    '' AS date_to,
    COALESCE(pd.poznamka, '') AS note
FROM pacient_diagnozy pd
LEFT JOIN cis_mkn10 m ON m.kod = pd.kod_mkn10)";

/// The main diagnosis first.
inline constexpr std::string_view patient_diagnosis_rows_of_patient =
    "WHERE pd.pacient_id = ? ORDER BY CASE WHEN pd.typ_diagnozy = 'Hlavní' THEN 0 ELSE 1 END ASC, pd.id ASC";

}  // namespace talvoran::visits
