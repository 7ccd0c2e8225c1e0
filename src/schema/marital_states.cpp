#include "schema/marital_states.h"

#include "schema/migration_catalogue.h"
#include "schema/sql_script.h"

namespace talvoran {

void make_marital_state_table(const Db& db) {
    // The migration's script opens with the table; the rest of it converts older patients' texts.
    static const std::string definition = split_sql_script(migration_script("009_cis_uzis_stav")).front();
    db.try_execute(definition);
}

void seed_marital_states(const Db& db) {
    db.try_execute(
        "INSERT IGNORE INTO `cis_uzis_stav` (`kod`, `popis`, `zkraceny`, `poradi`) VALUES "
        "('0', 'nezjištěno', 'nezjišt.', 0), ('1', 'svobodný, svobodná', 'svobodný/á', 1), "
        "('2', 'ženatý, vdaná', 'ženatý/vdaná', 2), ('3', 'rozvedený, rozvedená', 'rozvedený/á', 3), "
        "('4', 'ovdovělý, ovdovělá', 'vdovec/vdova', 4), ('5', 'druh, družka', 'druh/družka', 5), "
        "('6', 'registrované partnerství', 'reg. part.', 6)");
}

}  // namespace talvoran
