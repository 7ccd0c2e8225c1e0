/*
 * Works out which patient had which diagnosis in a period, and since when. A first pass over the
 * visits collects codes per patient and notes visits in the period that carry no code. A second
 * pass adds the standing diagnoses, which count for the period only through such a visit, so it
 * depends on the first being complete. Both passes merge into one map keyed by patient and code,
 * and what was marked as in the period is returned sorted.
 */
#include "features/reports/diagnosis_occurrences.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "core/text.h"

namespace talvoran::reports {
namespace {

// What the second pass needs to know of a patient: the earliest visit, even one outside the
// period, the first insurer code that was not empty, and whether a visit in the period had no
// diagnosis.
struct PatientEntry {
    std::string first_visit;
    std::string insurance_code;
    bool undiagnosed_visit_in_period = false;
};

struct Occurrence {
    RegistryDiagnosisOccurrence value;
    bool in_period = false;
};

// The standard library has no hash for a pair, so the two parts are combined here.
struct PairHash {
    std::size_t operator()(const std::pair<std::int64_t, std::string>& key) const {
        return std::hash<std::int64_t>()(key.first) * 31 + std::hash<std::string>()(key.second);
    }
};

using Occurrences = std::unordered_map<std::pair<std::int64_t, std::string>, Occurrence, PairHash>;

// Commas, semicolons and slashes count as blanks, and a code already in the list is skipped: "i10,
// e11/I10" gives I10 and E11. As the list is passed in, a second call also skips what the first
// one added.
void append_codes(std::string_view text, std::vector<std::string>& codes) {
    std::string spaced(text);
    std::ranges::replace_if(
        spaced, [](char c) { return c == ',' || c == ';' || c == '/'; }, ' ');
    for (const std::string_view word : split_whitespace(spaced)) {
        std::string code = to_upper(word);
        if (std::ranges::find(codes, code) == codes.end()) codes.push_back(std::move(code));
    }
}

/// A standing diagnosis taken over from the predecessor carries its day in the first eight digits of its id.
std::string legacy_day(std::string_view legacy_id) {
    if (legacy_id.size() < 8) return {};
    const std::string_view digits = legacy_id.substr(0, 8);
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return {};
    // Eight digits compare as text in the order of the days. An earlier day counts as none;
    // "20190305" at the start of an id gives "2019-03-05".
    if (digits < "20160101") return {};
    return fmt::format("{}-{}-{}", digits.substr(0, 4), digits.substr(4, 2), digits.substr(6, 2));
}

}  // namespace

// Codes of the main field come first, and a secondary code that repeats one of them is dropped.
std::vector<std::string> visit_diagnosis_codes(std::string_view main, std::string_view secondary) {
    std::vector<std::string> codes;
    append_codes(main, codes);
    append_codes(secondary, codes);
    return codes;
}

std::vector<RegistryDiagnosisOccurrence> diagnosis_occurrences(const std::vector<VisitDiagnosisRow>& visits,
                                                               const std::vector<StandingDiagnosisRow>& standing,
                                                               const std::string& first, const std::string& last) {
    std::unordered_map<std::int64_t, PatientEntry> patients;
    Occurrences occurrences;

    for (const auto& visit : visits) {
        if (visit.patient_id <= 0 || visit.date_iso.empty()) continue;
        // ISO days compare correctly as text; both ends belong to the period.
        const bool in_period = visit.date_iso >= first && visit.date_iso <= last;
        auto [patient, created] =
            patients.try_emplace(visit.patient_id, PatientEntry{visit.date_iso, visit.insurance_code});
        if (!created) {
            if (visit.date_iso < patient->second.first_visit) patient->second.first_visit = visit.date_iso;
            if (patient->second.insurance_code.empty()) patient->second.insurance_code = visit.insurance_code;
        }
        const auto codes = visit_diagnosis_codes(visit.hlavni_dg, visit.vedlejsi_dg);
        // Without a code there is no occurrence to record, but the visit has already counted
        // towards the patient's first day and insurer.
        if (codes.empty()) {
            if (in_period) patient->second.undiagnosed_visit_in_period = true;
            continue;
        }
        for (const auto& code : codes) {
            auto [found, is_new] = occurrences.try_emplace({visit.patient_id, code});
            RegistryDiagnosisOccurrence& entry = found->second.value;
            if (is_new) {
                entry = {.patient_id = visit.patient_id,
                         .insurance_code = visit.insurance_code,
                         .diagnosis_code = code,
                         .first_date_iso = visit.date_iso};
            }
            if (entry.first_date_iso.empty() || visit.date_iso < entry.first_date_iso) {
                entry.first_date_iso = visit.date_iso;
            }
            // One visit in the period is enough, while the first date may lie before it: visits on
            // 2023-11-05 and 2024-02-10 with a period from 2024-01-01 give an entry dated
            // 2023-11-05.
            if (in_period) found->second.in_period = true;
            if (entry.insurance_code.empty()) entry.insurance_code = visit.insurance_code;
        }
    }

    for (const auto& row : standing) {
        if (row.patient_id <= 0 || row.dg_code.empty()) continue;
        std::string visit_day;
        bool undiagnosed_visit = false;
        std::string insurer = row.insurance_code;
        // A patient without a usable visit leaves the flag false, so the row cannot bring its
        // diagnosis into the period.
        if (const auto patient = patients.find(row.patient_id); patient != patients.end()) {
            visit_day = patient->second.first_visit;
            undiagnosed_visit = patient->second.undiagnosed_visit_in_period;
            if (insurer.empty()) insurer = patient->second.insurance_code;
        }
        const std::string legacy = legacy_day(row.legacy_id);
        // No day is recorded when a standing diagnosis was entered.
        const std::string day = legacy.empty() ? visit_day : legacy;
        // There is no lower limit, since a standing diagnosis lasts: for a period ending
        // 2024-03-31, one from 2019-05-02 counts and one from 2024-04-10 does not.
        const bool in_period = undiagnosed_visit && (legacy.empty() || legacy <= last);

        auto [found, is_new] = occurrences.try_emplace({row.patient_id, row.dg_code});
        RegistryDiagnosisOccurrence& entry = found->second.value;
        if (is_new) {
            entry = {.patient_id = row.patient_id,
                     .insurance_code = insurer,
                     .diagnosis_code = row.dg_code,
                     .diagnosis_name = row.dg_name,
                     .first_date_iso = day};
        }
        if (entry.diagnosis_name.empty()) entry.diagnosis_name = row.dg_name;
        if (entry.insurance_code.empty()) entry.insurance_code = insurer;
        // An unknown day never replaces a known one; of two known days the earlier stays.
        if (!day.empty() && (entry.first_date_iso.empty() || entry.first_date_iso > day)) entry.first_date_iso = day;
        if (in_period) found->second.in_period = true;
    }

    std::vector<RegistryDiagnosisOccurrence> kept;
    for (auto& [key, occurrence] : occurrences) {
        if (occurrence.in_period) kept.push_back(std::move(occurrence.value));
    }
    // The map has no order of its own. Code and patient together are unique, so the result is the
    // same on each run.
    std::ranges::sort(kept, [](const auto& a, const auto& b) {
        return std::tie(a.diagnosis_code, a.patient_id) < std::tie(b.diagnosis_code, b.patient_id);
    });
    return kept;
}

}  // namespace talvoran::reports
