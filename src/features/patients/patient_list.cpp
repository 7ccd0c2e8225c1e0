#include "features/patients/patient_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "core/dates.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/patients/patient_list_at_login.h"
#include "features/patients/record_counts.h"
#include "features/patients/sample_patient.h"

namespace talvoran::patients {

// The list is read in one moment of the database, in the order of the names' index, each row as the server sends it,
// so that its parts go to the page while the rest is still being read. The counts kept beside the patients
// (record_counts.h) and the running certificates, which depend on the day, are read before, whole. Sorting 20,000
// patients by name in the Czech collation, or joining each to its counts, took the server longer than this.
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

const std::string_view in_list_order = " FORCE INDEX (idx_pacienti_prijmeni_jmeno) ORDER BY p.prijmeni, p.jmeno, p.id";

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

std::vector<PatientListRow> read_patient_list(const Db& db, const ListPartSink& part,
                                              const std::function<void(const Db&)>& in_moment) {
    ensure_record_counts(db);
    // All read one moment of the database.
    Transaction snapshot(db);
    if (in_moment) in_moment(db);
    std::unordered_map<std::int64_t, std::int64_t> running;
    for (const auto& [patient, count] :
         db.all<std::tuple<std::int64_t, std::int64_t>>(running_sick_leaves_query, local_today()))
        running.emplace(patient, count);
    // In the order of the patients' ids, searched by halves: no node of its own for each of 20,000 patients.
    std::vector<KeptCounts> kept;
    const auto read_counts = [&](std::string_view sql, const Params& params) {
        kept.clear();
        // Taken apart as they arrive, while the server sends the rest.
        db.each_row_as_read(sql, params, [&](const Row& row) { kept.push_back(row.as<KeptCounts>()); });
        const auto by_patient = [](const KeptCounts& a, const KeptCounts& b) {
            return std::get<0>(a) < std::get<0>(b);
        };
        if (!std::is_sorted(kept.begin(), kept.end(), by_patient)) std::sort(kept.begin(), kept.end(), by_patient);
    };
    const auto counts_of = [&](std::int64_t patient) -> const KeptCounts* {
        const auto found = std::partition_point(
            kept.begin(), kept.end(), [&](const KeptCounts& counts) { return std::get<0>(counts) < patient; });
        return found != kept.end() && std::get<0>(*found) == patient ? &*found : nullptr;
    };
    const auto with_counts = [&](PatientListRow& patient) {
        patient.active_card = is_card_active(patient.card_state);
        patient.card_state.clear();
        if (const KeptCounts* counts = counts_of(patient.id)) {
            const auto& [id, visits, latest, workplace, procedures, material, prescriptions, vaccinations,
                         sick_leaves] = *counts;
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
    };
    const std::string in_order = fmt::format("{}{}", patient_list_query, in_list_order);

    // The rows that the screen shows first are read and sent before the others' counts, which they would otherwise
    // wait for. With nowhere to send them, or for a short list, the reply is the whole list.
    std::string rest = in_order;
    if (part) {
        // One more than go ahead, to know whether the list is longer.
        auto first = db.all<PatientListRow>(fmt::format("{} LIMIT {}", in_order, rows_sent_ahead + 1));
        if (first.size() <= rows_sent_ahead) {
            read_counts(kept_counts_query, {});
            for (auto& patient : first) with_counts(patient);
            snapshot.commit();
            return first;
        }
        first.pop_back();
        Params ids;
        for (const auto& patient : first) ids.emplace_back(patient.id);
        read_counts(fmt::format("{} WHERE pacient_id IN ({})", kept_counts_query, marks_for(ids.size())), ids);
        for (auto& patient : first) with_counts(patient);
        part(first);
        rest = fmt::format("{} LIMIT 18446744073709551615 OFFSET {}", in_order, rows_sent_ahead);
    }
    read_counts(kept_counts_query, {});
    // The rest goes in parts as it is read, each sent while the server sends the next; the last is the reply.
    std::vector<PatientListRow> rows;
    db.each_row_as_read(rest, {}, [&](const Row& row) {
        if (rows.size() == rows_per_part && part && part(rows)) {
            rows.clear();
            rows.reserve(rows_per_part);
        }
        with_counts(rows.emplace_back(row.as<PatientListRow>()));
    });
    snapshot.commit();
    return rows;
}

std::vector<PatientListRow> get_patients(Call& call) {
    if (!call.has_database()) return call.state().shared<PatientsWithoutDatabase>().rows.get();
    const Db db = call.db().on_failure(patient_list_failure);
    // The list read while this session's login was checked, where it is of the data that the session began on.
    if (call.can_send_ahead())
        if (auto read = take_list_read_at_login(call)) return std::move(*read);
    ListPartSink send;
    if (call.can_send_ahead()) send = [&](std::vector<PatientListRow>& rows) { return call.send_ahead(rows); };
    return read_patient_list(db, send);
}

}  // namespace talvoran::patients
