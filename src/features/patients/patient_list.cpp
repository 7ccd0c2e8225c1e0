#include "features/patients/patient_list.h"

#include "core/text.h"
#include "features/patients/record_counts.h"
#include "features/patients/sample_patient.h"

namespace talvoran::patients {

// The visits, the procedures and the prescriptions are counted beside the patients (record_counts.h); the smaller
// tables are grouped once over each whole table. Split per patient, as the server's optimizer may choose, the list of a
// practice with 20,000 patients took 15 s instead of one.
const std::string_view patient_list_query = R"(SET STATEMENT optimizer_switch = 'split_materialized=off' FOR SELECT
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
    CAST(COALESCE(az.cnt, 0) AS SIGNED) AS zulp_count,
    CAST(COALESCE(nv.recepty, 0) AS SIGNED) AS prescription_count,
    CAST(COALESCE(oc.cnt, 0) AS SIGNED) AS vaccination_count,
    CAST(COALESCE(ns.cnt, 0) AS SIGNED) AS sick_leave_count,
    CAST(COALESCE(ns.active_cnt, 0) AS SIGNED) AS active_sick_leave_count
FROM pacienti p
LEFT JOIN pacienti_pocty nv ON nv.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ambulantni_zulp_zum WHERE pacient_id IS NOT NULL GROUP BY pacient_id) az ON az.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt
           FROM ockovani_isin WHERE pacient_id IS NOT NULL GROUP BY pacient_id) oc ON oc.pacient_id = p.id
LEFT JOIN (SELECT pacient_id, COUNT(*) AS cnt,
                  SUM(COALESCE(ukoncena_stav, FALSE) = FALSE
                      AND datum_ukonceni_rozhodnuti IS NULL
                      AND (neschopnost_do IS NULL OR neschopnost_do >= CURDATE())
                      AND COALESCE(typ_pn, 'standard') <> 'stornovaná') AS active_cnt
           FROM neschopenky WHERE pacient_id IS NOT NULL GROUP BY pacient_id) ns ON ns.pacient_id = p.id
ORDER BY p.prijmeni ASC, p.jmeno ASC)";

bool is_card_active(std::string_view card_state) {
    const std::string state = to_lower(trim_view(card_state));
    return state != "0" && state != "n" && state != "neaktivní";
}

std::vector<PatientListRow> get_patients(Call& call) {
    if (!call.has_database()) return call.state().shared<PatientsWithoutDatabase>().rows.get();
    const Db db = call.db().on_failure("Chyba dotazu do MariaDB (pacienti): ");
    ensure_record_counts(db);
    std::vector<PatientListRow> rows;
    db.each_row(patient_list_query, {}, [&](const Row& row) {
        PatientListRow& patient = rows.emplace_back(row.as<PatientListRow>());
        patient.active_card = is_card_active(patient.card_state);
        patient.card_state.clear();
    });
    return rows;
}

}  // namespace talvoran::patients
