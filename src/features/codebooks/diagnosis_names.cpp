/*
 * Runs two updates that join diagnoses to `cis_mkn10` by code and copy its name over where the
 * WHERE clause finds no real one. Codes that the codebook lacks drop out of the join and keep what
 * they have.
 */
#include "features/codebooks/diagnosis_names.h"

#include "core/failure.h"

namespace talvoran::codebooks {

// Each statement is guarded by itself, so the second still runs when the first fails.
void mend_diagnosis_names(const Db& db) {
    for (const char* statement : {
             "UPDATE pracoviste_diagnozy pd\n"
             "INNER JOIN cis_mkn10 m ON m.kod = pd.kod_dg\n"
             "SET pd.vlastni_nazev = m.nazev\n"
             "WHERE pd.vlastni_nazev IS NULL\n"
             "OR TRIM(pd.vlastni_nazev) = ''\n"
             "OR TRIM(pd.vlastni_nazev) = pd.kod_dg\n"
             "OR pd.vlastni_nazev LIKE 'Diagnóza %'",
             "UPDATE pacient_diagnozy pd\n"
             "INNER JOIN cis_mkn10 m ON m.kod = pd.kod_mkn10\n"
             "SET pd.nazev_diagnozy = m.nazev\n"
             "WHERE pd.nazev_diagnozy IS NULL\n"
             "OR TRIM(pd.nazev_diagnozy) = ''\n"
             "OR TRIM(pd.nazev_diagnozy) = pd.kod_mkn10\n"
             "OR pd.nazev_diagnozy LIKE 'Diagnóza %'",
         }) {
        (void)failure_of([&] { db.try_execute(statement); });
    }
}

}  // namespace talvoran::codebooks
