#include "features/patients/patient_list.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/text.h"
#include "db/transaction.h"
#include "features/patients/record_counts.h"
#include "features/patients/sample_patient.h"

namespace talvoran::patients {

// Every count but the running certificates is kept beside the patients (record_counts.h); the running ones, which
// depend on the day, are counted from an index of their own. The rows come in the table's order: sorting 20,000 rows
// by their names in the Czech collation took the server longer than all else, while the names' index holds that
// order already (patient_order_query).
const std::string_view patient_list_query = R"(SELECT
    CAST(p.id AS SIGNED) AS id,
    COALESCE(p.jmeno, '') AS first_name,
    COALESCE(p.prijmeni, '') AS last_name,
    COALESCE(p.titul_pred, '') AS title_before,
    COALESCE(p.titul_za, '') AS title_after,
    COALESCE(p.rodne_cislo, '') AS birth_number,
    COALESCE(DATE_FORMAT(p.datum_narozeni, '%d.%m.%Y'), '') AS birth_date,
    COALESCE(p.pohlavi, '') AS sex,
    COALESCE(p.pojistovna_kod, '111') AS insurance_code,
    COALESCE(p.ulice, '') AS street,
    COALESCE(p.obec, '') AS city,
    COALESCE(p.psc, '') AS zip,
    COALESCE(p.telefon, '') AS phone,
    COALESCE(p.email, '') AS email,
    COALESCE(p.alergie, 'Bez známých alergií') AS allergies,
    COALESCE(p.krevni_skupina, '') AS blood_group,
    COALESCE(p.v_cekarne, FALSE) AS in_waiting_room,
    COALESCE(DATE_FORMAT(nv.posledni_navsteva, '%d.%m.%Y'), DATE_FORMAT(p.posledni_navsteva, '%d.%m.%Y'), '')
        AS last_visit,
    CAST(COALESCE(nv.nejvyssi_pracoviste_id, p.pracoviste_id, 0) AS SIGNED) AS workplace_id,
    COALESCE(p.aktivni_stav, 'Aktivní') AS aktivni_stav,
    COALESCE(p.nepravidelna_pece, FALSE) AS irregular_care,
    COALESCE(p.poznamka_seznam, '') AS note,
    CAST(COALESCE(nv.navstevy, 0) AS SIGNED) AS visit_count,
    CAST(COALESCE(nv.vykony, 0) AS SIGNED) AS procedure_count,
    CAST(COALESCE(nv.zulp, 0) AS SIGNED) AS zulp_count,
    CAST(COALESCE(nv.recepty, 0) AS SIGNED) AS prescription_count,
    CAST(COALESCE(nv.ockovani, 0) AS SIGNED) AS vaccination_count,
    CAST(COALESCE(nv.neschopenky, 0) AS SIGNED) AS sick_leave_count,
    CAST(COALESCE(ns.active_cnt, 0) AS SIGNED) AS active_sick_leave_count
FROM pacienti p
LEFT JOIN pacienti_pocty nv ON nv.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS active_cnt
           FROM neschopenky
           WHERE (ukoncena_stav = FALSE OR ukoncena_stav IS NULL)
             AND datum_ukonceni_rozhodnuti IS NULL
             AND (neschopnost_do IS NULL OR neschopnost_do >= CURDATE())
             AND COALESCE(typ_pn, 'standard') <> 'stornovaná'
             AND pacient_id IS NOT NULL
           GROUP BY pacient_id) ns ON ns.pacient_id = p.id)";

// Read from the names' index alone; patients of the same name come in the order of their ids.
const std::string_view patient_order_query = "SELECT CAST(id AS SIGNED) FROM pacienti ORDER BY prijmeni, jmeno";

bool is_card_active(std::string_view card_state) {
    const std::string state = to_lower(trim_view(card_state));
    return state != "0" && state != "n" && state != "neaktivní";
}

std::vector<PatientListRow> get_patients(Call& call) {
    if (!call.has_database()) return call.state().shared<PatientsWithoutDatabase>().rows.get();
    const Db db = call.db().on_failure("Chyba dotazu do MariaDB (pacienti): ");
    ensure_record_counts(db);
    // Both read one moment of the database.
    Transaction snapshot(db);
    const auto order = db.all<std::int64_t>(patient_order_query);
    std::unordered_map<std::int64_t, std::size_t> place;
    place.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) place.emplace(order[i], i);
    std::vector<std::pair<std::size_t, PatientListRow>> placed;
    placed.reserve(order.size());
    db.each_row(patient_list_query, {}, [&](const Row& row) {
        auto& [at, patient] = placed.emplace_back(0, row.as<PatientListRow>());
        const auto found = place.find(patient.id);
        at = found != place.end() ? found->second : order.size();
        patient.active_card = is_card_active(patient.card_state);
        patient.card_state.clear();
    });
    snapshot.commit();
    std::ranges::sort(placed, {}, &std::pair<std::size_t, PatientListRow>::first);
    std::vector<PatientListRow> rows;
    rows.reserve(placed.size());
    for (auto& [at, patient] : placed) rows.push_back(std::move(patient));
    return rows;
}

}  // namespace talvoran::patients
