/*
 * Reads the documents of one batch with one statement and their lines with five more, then files
 * each line under its document. An index from document id to document joins the two, so the
 * documents have to be read first. Lines are appended as they arrive, which means that the ORDER
 * BY of each statement decides the order inside each list. The texts, dates and amounts are mostly
 * shaped in SQL, with a default in place of NULL, so the records need little further work.
 */
#include "features/billing/batch_documents.h"

#include <unordered_map>

namespace talvoran::billing {
namespace {

// Documents in batch order; a kind outside the list sorts before A, as FIELD gives it 0. A diagnosis is kept without
// its dot, as the batch file writes it, and is named from the codebook either way.
constexpr std::string_view document_select = R"(SELECT CAST(k.id AS SIGNED) AS id, CAST(? AS SIGNED) AS batch_id,
    COALESCE(k.zdrojova_tabulka_fm, '') AS source_table, COALESCE(k.typ_vety, 'A') AS sentence_type,
    k.cislo_dokladu AS document_number, k.cislo_listu AS sheet_number, k.pocet_listu AS sheet_count,
    k.poradi_v_davce AS order_in_batch, COALESCE(k.pojistovna_kod, '') AS insurance_code,
    COALESCE(k.icp, '') AS icp, COALESCE(k.variabilni_symbol, '') AS variable_symbol,
    COALESCE(k.odbornost_kod, '') AS specialty_code, COALESCE(k.cislo_pojistence, '') AS insured_number,
    COALESCE((SELECT CONCAT(COALESCE(p.prijmeni, ''), ' ', COALESCE(p.jmeno, '')) FROM pacienti p
              WHERE p.rc_bez_lomitka = REPLACE(k.cislo_pojistence, '/', '') LIMIT 1), '') AS patient_name,
    COALESCE(k.zakladni_diagnoza, '') AS primary_diagnosis,
    COALESCE((SELECT m.nazev FROM cis_mkn10 m WHERE m.kod IN (k.zakladni_diagnoza,
        CONCAT(LEFT(k.zakladni_diagnoza, 3), '.', SUBSTRING(k.zakladni_diagnoza, 4))) LIMIT 1), '')
        AS primary_diagnosis_name,
    COALESCE(k.icp_zadatele, '') AS requester_icp, COALESCE(k.vs_zadatele, '') AS requester_vs,
    COALESCE(k.odbornost_zadatele, '') AS requester_specialty,
    COALESCE(DATE_FORMAT(k.datum_pozadavku, '%d.%m.%Y'), '') AS request_date,
    COALESCE(k.kod_druhu_dopravy, '') AS transport_code,
    COALESCE(CAST(k.pausal_doprava_kc AS CHAR), '0.00') AS transport_flat_kc,
    k.rok_registrace AS registration_year, k.mesic_registrace AS registration_month,
    COALESCE(CAST(k.celkem_cena_kc AS CHAR), '0.00') AS total_price_kc, k.celkem_body AS total_points
FROM davka_doklady k
WHERE k.davka_id = ?
ORDER BY k.poradi_v_davce, FIELD(COALESCE(k.typ_vety, 'A'), 'A', 'E', 'P', 'J', 'H', 'Z'), k.id)";

// Lines are joined to the batch's documents: a line of no document of the batch belongs to no list anyway.
constexpr std::string_view procedure_select = R"(SELECT CAST(l.id AS SIGNED) AS id,
    CAST(l.doklad_id AS SIGNED) AS document_id, COALESCE(DATE_FORMAT(l.datum_vykonu, '%d.%m.%Y'), '') AS date,
    l.kod_vykonu AS code, COALESCE((SELECT c.nazev FROM cis_vykony c WHERE c.kod = l.kod_vykonu LIMIT 1), '') AS name,
    l.pocet AS count, COALESCE(l.odbornost, '') AS specialty, CAST(COALESCE(l.body, 0) AS SIGNED) AS points,
    COALESCE(l.diagnoza, '') AS diagnosis, COALESCE(l.cislo_pojistence, '') AS insured_number,
    COALESCE(l.kvadrant, '') AS quadrant, COALESCE(l.zub, '') AS tooth
FROM davka_vykony l JOIN davka_doklady k ON k.id = l.doklad_id
WHERE k.davka_id = ?
ORDER BY l.datum_vykonu, l.id)";

// Gives just the two columns that BillingDocumentDiagnosis holds; the id of the line serves the
// ordering alone, so the codes of a document keep the order of their rows.
constexpr std::string_view diagnosis_select = R"(SELECT CAST(l.doklad_id AS SIGNED) AS document_id,
    l.kod_diagnozy AS code
FROM davka_diagnozy l JOIN davka_doklady k ON k.id = l.doklad_id
WHERE k.davka_id = ?
ORDER BY l.id)";

// COALESCE takes the name from the first codebook that has one: a code found in both cis_vzp_ivlp
// and cis_vzp_pzt is named from cis_vzp_ivlp, and a code found in none keeps its line with an
// empty name. The date is sent as text but sorted by the column itself, so 31.12.2023 comes before
// 02.01.2024; sorted as text they would change places. Amounts are cast to CHAR to keep their
// decimal digits exactly as stored.
constexpr std::string_view item_select = R"(SELECT CAST(l.id AS SIGNED) AS id,
    CAST(l.doklad_id AS SIGNED) AS document_id, COALESCE(DATE_FORMAT(l.datum_podani, '%d.%m.%Y'), '') AS date,
    COALESCE(l.skupina_ltpr, '1') AS group_code, l.kod_polozky AS item_code,
    COALESCE((SELECT c.nazev FROM cis_vzp_leky c WHERE c.kod = l.kod_polozky LIMIT 1),
             (SELECT c.nazev FROM cis_vzp_ivlp c WHERE c.kod = l.kod_polozky LIMIT 1),
             (SELECT c.nazev FROM cis_vzp_pzt c WHERE c.kod = l.kod_polozky LIMIT 1),
             (SELECT c.nazev FROM cis_vzp_stomag c WHERE c.kod = l.kod_polozky LIMIT 1), '') AS item_name,
    COALESCE(CAST(l.mnozstvi AS CHAR), '1.000') AS quantity,
    COALESCE(CAST(l.uhrada_kc AS CHAR), '0.00') AS reimbursement_kc,
    COALESCE(l.zvysena_uhrada, '') AS increased_reimbursement, COALESCE(l.diagnoza, '') AS diagnosis,
    COALESCE(l.kvadrant, '') AS quadrant, COALESCE(l.zub, '') AS tooth
FROM davka_polozky_l l JOIN davka_doklady k ON k.id = l.doklad_id
WHERE k.davka_id = ?
ORDER BY l.datum_podani, l.id)";

// The insurance code of the line itself comes out as `other_insurance_code`, apart from the
// `insurance_code` of its document. Lines go by id and not by date, so a trip of 5 March with a
// lower id stays ahead of one of 3 March.
constexpr std::string_view transport_select = R"(SELECT CAST(l.id AS SIGNED) AS id,
    CAST(l.doklad_id AS SIGNED) AS document_id, COALESCE(DATE_FORMAT(l.datum, '%d.%m.%Y'), '') AS date, l.km AS km,
    COALESCE(l.cislo_pojistence, '') AS insured_number, COALESCE(l.pojistovna_kod, '') AS other_insurance_code,
    COALESCE(l.kod_nahrady, '') AS reimbursement_code, COALESCE(l.odkud_obec, '') AS from_city,
    COALESCE(l.odkud_ulice, '') AS from_street, COALESCE(l.odkud_psc, '') AS from_zip,
    COALESCE(l.kam_obec, '') AS to_city, COALESCE(l.kam_ulice, '') AS to_street, COALESCE(l.kam_psc, '') AS to_zip,
    COALESCE(CAST(l.cena_kc AS CHAR), '0.00') AS price_kc
FROM davka_doprava l JOIN davka_doklady k ON k.id = l.doklad_id
WHERE k.davka_id = ?
ORDER BY l.id)";

// The id settles equal row numbers, which keeps the order the same on every load: rows numbered 1,
// 2, 2 with ids 9, 4, 7 come out as 9, 4, 7.
constexpr std::string_view registration_select = R"(SELECT CAST(l.id AS SIGNED) AS id,
    CAST(l.doklad_id AS SIGNED) AS document_id, l.poradi_radku AS row_order,
    COALESCE(l.cislo_pojistence, '') AS insured_number, COALESCE(l.prijmeni, '') AS last_name,
    COALESCE(l.jmeno, '') AS first_name,
    COALESCE(DATE_FORMAT(l.datum_registrace, '%d.%m.%Y'), '') AS registration_date,
    COALESCE(CAST(l.cena_kapitace_kc AS CHAR), '0.00') AS capitation_price_kc
FROM davka_registrace l JOIN davka_doklady k ON k.id = l.doklad_id
WHERE k.davka_id = ?
ORDER BY l.poradi_radku, l.id)";

/// Hands each line to the list that `member` picks out of its document.
template <class Line, class Member>
void distribute(std::vector<Line> lines, std::unordered_map<std::int64_t, BillingBatchDocument*>& documents,
                Member member) {
    // The vector is taken by value and walked by non-const reference, so each line can be moved
    // into its document without copying its strings.
    for (Line& line : lines) {
        const auto document = documents.find(line.document_id);
        // A line whose document is not in the index is dropped without a failure; that can happen
        // when a document is added after the documents were read. The parentheses around the
        // member access are needed, as the dot binds tighter than `->*`.
        if (document != documents.end()) (document->second->*member).push_back(std::move(line));
    }
}

}  // namespace

// An id without documents gives an empty list and not a failure, and the line statements still
// run; whether the batch exists at all is checked by load_batch_detail through its header.
std::vector<BillingBatchDocument> load_batch_documents(const Db& db, std::int64_t batch_id) {
    // A line that could not be read would make the batch file incomplete, so it fails the load too.
    const Db reading = db.on_failure("Chyba čtení dokladů dávky: ");
    // The id is bound twice because the statement has two placeholders: the first becomes the
    // `batch_id` column of each row, the second picks the batch.
    auto documents = reading.all<BillingBatchDocument>(document_select, batch_id, batch_id);
    // Holds pointers into `documents`, so that vector must not grow, shrink or be sorted until the
    // last list is filled; a reallocation would leave the pointers dangling.
    std::unordered_map<std::int64_t, BillingBatchDocument*> by_id;
    for (BillingBatchDocument& document : documents) by_id.emplace(document.id, &document);

    // The lines of all documents come mixed, sorted by date. With lines for documents 7, 9, 7,
    // document 7 gets the first and the third, still in date order.
    distribute(reading.all<BillingDocumentProcedure>(procedure_select, batch_id), by_id,
               &BillingBatchDocument::procedures);
    // Diagnoses do not go through `distribute`, because the document keeps bare codes and not
    // whole records, and because an empty code has to be left out. A code that stands twice on a
    // document is kept twice.
    for (const auto& diagnosis : reading.all<BillingDocumentDiagnosis>(diagnosis_select, batch_id)) {
        const auto document = by_id.find(diagnosis.document_id);
        if (document != by_id.end() && !diagnosis.code.empty()) {
            document->second->secondary_diagnoses.push_back(diagnosis.code);
        }
    }
    // The remaining kinds follow the same path as the procedures; a document without lines of a
    // kind simply keeps an empty list.
    distribute(reading.all<BillingDocumentZulpItem>(item_select, batch_id), by_id, &BillingBatchDocument::zulp_items);
    distribute(reading.all<BillingDocumentTransport>(transport_select, batch_id), by_id,
               &BillingBatchDocument::transport_rows);
    distribute(reading.all<BillingDocumentRegistration>(registration_select, batch_id), by_id,
               &BillingBatchDocument::registration_rows);
    return documents;
}

}  // namespace talvoran::billing
