#include "features/patients/patient_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/dates.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/patients/record_counts.h"
#include "features/patients/sample_patient.h"

namespace talvoran::patients {

// The list is read in four statements of one moment and put together here: the patients in the table's order, their
// order from the names' index, the counts kept beside them (record_counts.h) and the running certificates, which depend
// on the day, from an index of their own. Sorting 20,000 patients by name in the Czech collation, and joining each to
// its counts, took the server longer than reading them. The first rows of the order are read before the rest, by id.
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
    COALESCE(DATE_FORMAT(p.posledni_navsteva, '%d.%m.%Y'), '') AS last_visit,
    CAST(COALESCE(p.pracoviste_id, 0) AS SIGNED) AS workplace_id,
    COALESCE(p.aktivni_stav, 'Aktivní') AS aktivni_stav,
    COALESCE(p.nepravidelna_pece, FALSE) AS irregular_care,
    COALESCE(p.poznamka_seznam, '') AS note,
    0 AS visit_count, 0 AS procedure_count, 0 AS zulp_count, 0 AS prescription_count, 0 AS vaccination_count,
    0 AS sick_leave_count, 0 AS active_sick_leave_count
FROM pacienti p)";

const std::string_view patient_order_query =
    "SELECT CAST(id AS SIGNED) FROM pacienti FORCE INDEX (idx_pacienti_prijmeni_jmeno) ORDER BY prijmeni, jmeno";

const std::string_view kept_counts_query = R"(SELECT CAST(pacient_id AS SIGNED), navstevy,
    DATE_FORMAT(posledni_navsteva, '%d.%m.%Y'), CAST(nejvyssi_pracoviste_id AS SIGNED), vykony, zulp, recepty,
    ockovani, neschopenky
FROM pacienti_pocty)";

const std::string_view running_sick_leaves_query = R"(SELECT CAST(pacient_id AS SIGNED), CAST(COUNT(*) AS SIGNED)
FROM neschopenky
WHERE (ukoncena_stav = FALSE OR ukoncena_stav IS NULL)
  AND datum_ukonceni_rozhodnuti IS NULL
  AND (neschopnost_do IS NULL OR neschopnost_do >= ?)
  AND COALESCE(typ_pn, 'standard') <> 'stornovaná'
  AND pacient_id IS NOT NULL
GROUP BY pacient_id)";

namespace {

/// More than the tallest screen shows; a list no longer than this comes whole.
constexpr std::size_t rows_sent_ahead = 100;
/// The rest goes in parts of about half a megabyte.
constexpr std::size_t rows_per_part = 2000;

/// "?,?,?" for `count` values.
std::string marks_for(std::size_t count) {
    std::string marks(2 * count - 1, ',');
    for (std::size_t i = 0; i < count; ++i) marks[2 * i] = '?';
    return marks;
}

/// A patient's kept counts: visits, latest visit, highest workplace, procedures, material, prescriptions,
/// vaccinations and certificates.
using KeptCounts = std::tuple<std::int64_t, std::int64_t, std::optional<std::string>, std::optional<std::int64_t>,
                              std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

}  // namespace

bool is_card_active(std::string_view card_state) {
    const std::string state = to_lower(trim_view(card_state));
    return state != "0" && state != "n" && state != "neaktivní";
}

std::vector<PatientListRow> get_patients(Call& call) {
    if (!call.has_database()) return call.state().shared<PatientsWithoutDatabase>().rows.get();
    const Db db = call.db().on_failure("Chyba dotazu do MariaDB (pacienti): ");
    ensure_record_counts(db);
    // All read one moment of the database.
    Transaction snapshot(db);
    const auto order = db.all<std::int64_t>(patient_order_query);
    std::unordered_map<std::int64_t, std::size_t> place;
    place.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) place.emplace(order[i], i);
    std::unordered_map<std::int64_t, std::int64_t> running;
    for (const auto& [patient, count] :
         db.all<std::tuple<std::int64_t, std::int64_t>>(running_sick_leaves_query, local_today()))
        running.emplace(patient, count);
    std::unordered_map<std::int64_t, KeptCounts> kept;
    kept.reserve(order.size());
    const auto read_counts = [&](std::string_view sql, const Params& params) {
        db.each_row(sql, params, [&](const Row& row) {
            const auto counts = row.as<KeptCounts>();
            kept.emplace(std::get<0>(counts), counts);
        });
    };

    // Each row goes straight to its place; one that the order did not name, which one moment of the database cannot
    // give, would come last.
    std::vector<PatientListRow> rows(order.size());
    std::vector<bool> filled(order.size(), false);
    std::vector<PatientListRow> unplaced;
    const auto read_rows = [&](std::string_view sql, const Params& params) {
        db.each_row(sql, params, [&](const Row& row) {
            auto patient = row.as<PatientListRow>();
            const auto at = place.find(patient.id);
            // Read already with the first rows.
            if (at != place.end() && at->second < rows_sent_ahead && filled[at->second]) return;
            patient.active_card = is_card_active(patient.card_state);
            patient.card_state.clear();
            if (const auto counts = kept.find(patient.id); counts != kept.end()) {
                const auto& [id, visits, latest, workplace, procedures, material, prescriptions, vaccinations,
                             sick_leaves] = counts->second;
                // The latest visit and the highest workplace of the visits come before the patient's own.
                if (latest) patient.last_visit = *latest;
                if (workplace) patient.workplace_id = *workplace;
                patient.visit_count = visits;
                patient.procedure_count = procedures;
                patient.zulp_count = material;
                patient.prescription_count = prescriptions;
                patient.vaccination_count = vaccinations;
                patient.sick_leave_count = sick_leaves;
            }
            if (const auto count = running.find(patient.id); count != running.end())
                patient.active_sick_leave_count = count->second;
            if (at != place.end() && !filled[at->second]) {
                filled[at->second] = true;
                rows[at->second] = std::move(patient);
            } else {
                unplaced.push_back(std::move(patient));
            }
        });
    };
    // The rows that the screen shows first are read and sent before the others, which they would otherwise wait for.
    // The rest, once read, go in parts, each sent while the next is written, so that the page takes one in meanwhile;
    // the last is the reply. Without a page to send them to, or for a short list, the reply is the whole list.
    std::size_t sent = 0;
    const auto send_up_to = [&](std::size_t to) {
        const auto at = [&](auto& list, std::size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
        // Only while every row up to there is in its place, so that the parts put together begin the list.
        if (!std::all_of(at(filled, sent), at(filled, to), std::identity{})) return false;
        std::vector<PatientListRow> part(std::make_move_iterator(at(rows, sent)),
                                         std::make_move_iterator(at(rows, to)));
        if (!call.send_ahead(part)) {
            std::move(part.begin(), part.end(), at(rows, sent));
            return false;
        }
        sent = to;
        return true;
    };
    const bool in_parts = call.can_send_ahead() && order.size() > rows_sent_ahead;
    if (in_parts) {
        const Params first(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(rows_sent_ahead));
        const std::string marks = marks_for(rows_sent_ahead);
        read_counts(fmt::format("{} WHERE pacient_id IN ({})", kept_counts_query, marks), first);
        read_rows(fmt::format("{} WHERE p.id IN ({})", patient_list_query, marks), first);
        send_up_to(rows_sent_ahead);
    }
    read_counts(kept_counts_query, {});
    read_rows(patient_list_query, {});
    while (in_parts && sent > 0 && sent + rows_per_part < rows.size() && send_up_to(sent + rows_per_part)) continue;
    snapshot.commit();
    // What went ahead is the page's now; the reply is the rest.
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(sent));
    filled.erase(filled.begin(), filled.begin() + static_cast<std::ptrdiff_t>(sent));
    if (std::find(filled.begin(), filled.end(), false) != filled.end()) {
        std::vector<PatientListRow> present;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (filled[i]) present.push_back(std::move(rows[i]));
        rows = std::move(present);
    }
    for (auto& patient : unplaced) rows.push_back(std::move(patient));
    return rows;
}

}  // namespace talvoran::patients
