#include "features/clinical_card/clinical_card.h"

#include <fmt/core.h>

#include <unordered_set>

#include "db/error.h"
#include "db/pool.h"
#include "features/clinical_card/document_contents.h"
#include "features/visits/upkeep.h"

namespace talvoran::clinical_card {
namespace {

/// Keeps the kind of the cause: a patient deleted meanwhile is told as a record gone.
[[noreturn]] void fail_card(std::int64_t patient_id, const std::exception& cause) {
    throw Failure(fmt::format("Nepodařilo se načíst kartu pacienta #{}: {}", patient_id, cause.what()),
                  refusal_of(cause));
}

template <class List, class Load>
void read_list(std::int64_t patient_id, List& list, Load&& load) {
    try {
        list = load();
    } catch (const DbError& error) {
        // An older database may lack an area's table; that area then simply has nothing to show.
        if (!error.is_missing_table_or_column()) fail_card(patient_id, error);
        list.clear();
    } catch (const std::runtime_error& error) {
        fail_card(patient_id, error);
    }
}

/// A patient's procedures, the card's longest read, in two halves read beside each other, each from a day that its
/// own statement reads first, where the server knows it before it plans the rest: the newer from the day of the
/// newest procedure past the first `newer_half_from` (or past the first `older_half_before` in a shorter list), the
/// older before the day of the newest past the first `older_half_before`, those without a date last; a list too short
/// for that day comes whole in the older half. So the halves overlap, and procedures saved or deleted elsewhere
/// between their two starts leave none out; where the days that the two read show a gap, or the older half holds
/// nothing, the list is read again whole.
constexpr int newer_half_from = 950;
constexpr int older_half_before = 850;

std::string procedures_of_half(bool newer) {
    constexpr std::string_view select_word = "SELECT\n", from = "FROM ambulantni_vykony av\n";
    static_assert(visits::visit_procedure_row_select.starts_with(select_word));
    static_assert(visits::visit_procedure_row_select.find(from) != std::string_view::npos);
    const std::string_view select = visits::visit_procedure_row_select;
    const std::size_t at = select.find(from);
    const auto day_past = [](int count) {
        return fmt::format(
            "(SELECT datum FROM ambulantni_vykony WHERE pacient_id = ? ORDER BY datum DESC LIMIT 1 "
            "OFFSET {})",
            count);
    };
    return fmt::format(
        "SELECT COALESCE(CAST(split.day AS CHAR), '') AS split_day,\n{}FROM (SELECT {} AS day) split\nJOIN "
        "ambulantni_vykony av ON {}\n{} {}",
        select.substr(select_word.size(), at - select_word.size()),
        newer ? fmt::format("COALESCE({}, {})", day_past(newer_half_from), day_past(older_half_before))
              : day_past(older_half_before),
        newer ? "av.datum >= split.day" : "(split.day IS NULL OR av.datum < split.day OR av.datum IS NULL)",
        select.substr(at + from.size()), visits::visit_procedure_rows_of_patient);
}

/// One half of the procedures as read, with the day that it starts from or ends before, empty where it has none.
struct ProceduresHalf {
    std::vector<visits::VisitProcedureRow> rows;
    std::string day;
};

std::vector<visits::VisitProcedureRow> read_half(const Db& on, std::int64_t patient_id, bool newer, std::string& day) {
    static const std::string newer_half = procedures_of_half(true), older_half = procedures_of_half(false);
    std::vector<visits::VisitProcedureRow> rows;
    on.each_row(newer ? newer_half : older_half, Params(newer ? 3 : 2, Param(patient_id)), [&](const Row& row) {
        if (rows.empty()) day = row.get<std::string>(0);
        rows.push_back(row.as<visits::VisitProcedureRow>());
    });
    return rows;
}

/// The whole list from its halves, what both hold kept once where the newer has it.
std::vector<visits::VisitProcedureRow> procedures_of(const Db& db, std::int64_t patient_id, ProceduresHalf newer,
                                                     ProceduresHalf older) {
    using visits::VisitProcedureRow;
    // The older half reaches up to its day, or holds all where it has none; the newer holds all from its day on.
    const bool whole = !older.rows.empty() && (older.day.empty() || (!newer.rows.empty() && older.day >= newer.day));
    if (!whole)
        return db.all<VisitProcedureRow>(
            fmt::format("{} {}", visits::visit_procedure_row_select, visits::visit_procedure_rows_of_patient),
            patient_id);
    std::unordered_set<std::int64_t> in_newer;
    for (const VisitProcedureRow& row : newer.rows) in_newer.insert(row.id);
    std::vector<VisitProcedureRow> procedures = std::move(newer.rows);
    procedures.reserve(procedures.size() + older.rows.size());
    for (VisitProcedureRow& row : older.rows)
        if (!in_newer.contains(row.id)) procedures.push_back(std::move(row));
    return procedures;
}

}  // namespace

void PatientClinicalCard::describe(Fields& f) {
    f.record("PatientClinicalCard");
    f.field("anamnesis", anamnesis);
    f.field("contacts", contacts);
    f.field("registrations", registrations);
    f.field("gravidities", gravidities);
    f.field("dentalCross", dental_cross);
    f.field("permanentDiagnoses", permanent_diagnoses);
    f.field("visits", visits);
    f.field("procedures", procedures);
    f.field("zulpItems", zulp_items);
    f.field("prescriptions", prescriptions);
    f.field("vaccinations", vaccinations);
    f.field("sickLeaves", sick_leaves);
    f.field("npezDocuments", npez_documents);
    f.field("labResults", lab_results);
    f.field("documents", documents);
}

PatientClinicalCard load_clinical_card(const Db& db, std::int64_t patient_id) {
    PatientClinicalCard card;
    const auto rows_of = [&]<class Row>(const Db& on, std::vector<Row>& list, std::string_view select,
                                        std::string_view condition) {
        read_list(patient_id, list, [&] { return on.all<Row>(fmt::format("{} {}", select, condition), patient_id); });
    };
    // The lists depend on none of each other: each group of reads goes on a connection of its own where the pool has
    // one free at once, so that a card waits for its longest group rather than for every list one after another; no
    // group waits for more trips than the command's own connection. Each group fills only its own lists of the card.
    // The procedures take longer than the visits with their material: two groups of their own, one for each half,
    // and the material another.
    ProceduresHalf newer_procedures, older_procedures;
    const auto procedures_from = [&](bool newer) {
        return [&, newer](const Db& on) {
            ProceduresHalf& half = newer ? newer_procedures : older_procedures;
            read_list(patient_id, half.rows, [&] { return read_half(on, patient_id, newer, half.day); });
        };
    };
    const auto visits_and_diagnoses = [&](const Db& on) {
        rows_of(on, card.visits, visits::visit_row_select, visits::visit_rows_of_patient);
        rows_of(on, card.permanent_diagnoses, visits::patient_diagnosis_row_select,
                visits::patient_diagnosis_rows_of_patient);
    };
    const auto material = [&](const Db& on) {
        rows_of(on, card.zulp_items, visits::zulp_item_row_select, visits::zulp_item_rows_of_patient);
    };
    const auto prescriptions_and_vaccinations = [&](const Db& on) {
        read_list(patient_id, card.prescriptions,
                  [&] { return prescriptions::load_patient_prescriptions(on, patient_id); });
        read_list(patient_id, card.vaccinations,
                  [&] { return vaccinations::load_patient_vaccinations(on, patient_id); });
    };
    const auto documents_of_care = [&](const Db& on) {
        read_list(patient_id, card.sick_leaves, [&] { return sick_leave::load_patient_sick_leaves(on, patient_id); });
        read_list(patient_id, card.npez_documents,
                  [&] { return medical_reports::load_npez_documents(on, patient_id); });
    };
    const auto the_patients_own = [&](const Db& on) {
        read_list(patient_id, card.contacts, [&] { return patients::load_patient_contacts(on, patient_id); });
        read_list(patient_id, card.registrations, [&] { return patients::load_registrations(on, patient_id); });
        read_list(patient_id, card.gravidities, [&] { return patients::load_pregnancies(on, patient_id); });
        read_list(patient_id, card.dental_cross, [&] { return patients::load_dental_cross(on, patient_id); });
    };
    std::future<void> newer_procedures_beside = read_beside(db, procedures_from(true));
    std::future<void> older_procedures_beside = read_beside(db, procedures_from(false));
    std::future<void> visits_beside = read_beside(db, visits_and_diagnoses);
    std::future<void> material_beside = read_beside(db, material);
    std::future<void> prescriptions_beside = read_beside(db, prescriptions_and_vaccinations);
    std::future<void> documents_beside = read_beside(db, documents_of_care);
    std::future<void> own_beside = read_beside(db, the_patients_own);
    // The groups go out first, so that their logins and reads run beside the patient's; a patient gone fails the card
    // once they are done.
    try {
        card.anamnesis = patients::load_patient_row(db, patient_id);
    } catch (const std::runtime_error& error) {
        fail_card(patient_id, error);
    }
    // What the card writes as it reads stays on the command's own connection.
    failure_of([&] { laboratory::link_orphan_lab_results(db, patient_id); });
    read_list(patient_id, card.lab_results, [&] { return laboratory::load_patient_lab_results(db, patient_id); });
    // The list tells which documents lack their content, so the contents are measured once, not twice.
    const auto documents = [&] { return patients::load_patient_documents(db, patient_id); };
    read_list(patient_id, card.documents, documents);
    bool filled = false;
    failure_of([&] { filled = fill_missing_document_contents(db, card.documents); });
    if (filled) read_list(patient_id, card.documents, documents);
    newer_procedures_beside.get();
    older_procedures_beside.get();
    read_list(patient_id, card.procedures,
              [&] { return procedures_of(db, patient_id, std::move(newer_procedures), std::move(older_procedures)); });
    visits_beside.get();
    material_beside.get();
    prescriptions_beside.get();
    documents_beside.get();
    own_beside.get();
    return card;
}

}  // namespace talvoran::clinical_card
