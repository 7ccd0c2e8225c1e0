/*
 * Answers two codebook lists from the database, after trying to put back what the codebook lacks.
 * Each getter checks its table first and then runs one select whose failure carries a Czech
 * message naming the table. NULLs in the optional columns become empty text, 0 or a fixed number
 * in SQL, so the records need no notion of a missing value.
 */
#include "features/catalogues/transport_and_marital.h"

#include <optional>

#include "features/codebooks/table_upkeep.h"
#include "schema/marital_states.h"

namespace talvoran::catalogues {

// The order comes from FIELD, which gives 3 for '10', 2 for '08', 1 for '06' and 0 for other
// codes. Descending, the list starts 10, 08, 06 and goes on with the rest by code.
std::vector<TransportCode> get_transport_codes(Call& call) {
    const Db db = call.db();
    // Puts back the basic rows that an emptied codebook lost; the list is answered whatever it reports.
    failure_of([&] { codebooks::ensure_transport_codebook(db); });
    return db.on_failure("Chyba při načítání číselníku dopravy (cis_doprava): ")
        .all<TransportCode>(
            "SELECT kod AS code, COALESCE(nazev, '') AS name, COALESCE(popis, '') AS description, "
            "COALESCE(CAST(NULLIF(body, 0) AS CHAR), '') AS points, "
            "COALESCE(CAST(NULLIF(cena_kc, 0) AS CHAR), '') AS price_kc, "
            "CAST(COALESCE(cislo_dokladu, 36) AS SIGNED) AS document_number, "
            "COALESCE(pvkm, '') AS pvkm, COALESCE(pvkc, '') AS pvkc, COALESCE(vakm, '') AS vakm, "
            "COALESCE(vakc, '') AS vakc, COALESCE(smsaz, '') AS smsaz, COALESCE(smbod, '') AS smbod, "
            "COALESCE(smpau, '') AS smpau, COALESCE(smpmn, '') AS smpmn, "
            "CAST(COALESCE(minuh, 0) AS SIGNED) AS minuh, CAST(COALESCE(max_km, 0) AS SIGNED) AS max_km "
            "FROM cis_doprava ORDER BY FIELD(kod, '06', '08', '10') DESC, kod ASC");
}

std::vector<MaritalStatus> get_marital_statuses(Call& call) {
    const Db db = call.db();
    // Stays empty when the count fails, which sets a table that can't be read apart from one that
    // holds 0 rows.
    std::optional<std::int64_t> count;
    failure_of([&] { count = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_uzis_stav"); });
    // A codebook dropped since the schema was made comes back as its migration makes it, with its rows.
    if (!count) make_marital_state_table(db);
    // A failed count comes to 0 here as well, so a table made just above also passes through the
    // seeding.
    if (count.value_or(0) == 0) seed_marital_states(db);
    return db.on_failure("Chyba při načítání číselníku rodinného stavu (cis_uzis_stav): ")
        .all<MaritalStatus>(
            "SELECT kod AS code, popis AS description, COALESCE(zkraceny, '') AS short_name, "
            "CAST(COALESCE(poradi, 0) AS SIGNED) AS sort_order, COALESCE(platnost_od, '') AS valid_from, "
            "COALESCE(platnost_do, '') AS valid_to FROM cis_uzis_stav ORDER BY poradi ASC, kod ASC");
}

}  // namespace talvoran::catalogues
