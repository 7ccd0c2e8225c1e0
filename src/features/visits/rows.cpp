/*
 * Assembles the select for material items when the program starts, by putting the codebook price
 * expression into a fixed template. The result is shared by the readers of rows.h.
 */
#include "features/visits/rows.h"

#include "core/text.h"
#include "features/visits/zulp_codebooks.h"

namespace talvoran::visits {
namespace {

// Each codebook join also tests the item's group, so at most one codebook can match and supply the
// name. A stored price above zero wins; otherwise the unit price is multiplied by the quantity,
// where NULL or 0 counts as 1.
constexpr std::string_view zulp_item_row_template = R"(SELECT
    CAST(az.id AS SIGNED) AS id,
    CAST(COALESCE(az.navsteva_id, 0) AS SIGNED) AS visit_id,
    COALESCE(DATE_FORMAT(n.datum, '%d.%m.%Y'), DATE_FORMAT(az.datum, '%d.%m.%Y'), '') AS date,
    COALESCE(az.skupina, '1') AS group_code,
    COALESCE(az.kod_polozky, '') AS code,
    COALESCE(l.nazev, i.nazev, p.nazev, s.nazev, '') AS name,
    COALESCE(NULLIF(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(az.mnozstvi AS CHAR))), ''), '1') AS quantity,
    COALESCE(CAST(IF(COALESCE(az.cena_uhrada, 0) > 0, az.cena_uhrada,
        ROUND(COALESCE(NULLIF(az.mnozstvi, 0), 1) * {codebook_price}, 2)) AS CHAR), '0.00') AS price_kc,
    COALESCE(az.diagnoza_mkn10, '') AS diagnosis,
    COALESCE(az.kvadrant, '') AS quadrant,
    COALESCE(az.zub, '') AS tooth,
    COALESCE(az.stav_vyuctovani, '') AS billing_status,
    COALESCE(CAST(COALESCE(az.davka_rok, IF(az.davka_cislo IS NOT NULL, YEAR(az.datum), NULL)) AS CHAR), '')
        AS batch_year,
    COALESCE(CAST(az.davka_cislo AS CHAR), '') AS batch_number,
    COALESCE(CAST(az.doklad_cislo AS CHAR), '') AS document_number
FROM ambulantni_zulp_zum az
LEFT JOIN navstevy n ON n.id = az.navsteva_id
LEFT JOIN cis_vzp_leky l ON az.skupina = '1' AND l.kod = az.kod_polozky
LEFT JOIN cis_vzp_ivlp i ON az.skupina = '2' AND i.kod = az.kod_polozky
LEFT JOIN cis_vzp_pzt p ON az.skupina = '3' AND p.kod = az.kod_polozky
LEFT JOIN cis_vzp_stomag s ON az.skupina = '4' AND s.kod = az.kod_polozky)";

}  // namespace

// The aliases must be those of the template's joins. Being built at run time, the text must not be
// used by initializers of globals in other source files.
const std::string zulp_item_row_select =
    replace_all(zulp_item_row_template, "{codebook_price}", codebook_unit_price_sql({"l", "i", "p", "s"}));

}  // namespace talvoran::visits
