#pragma once

#include <cstdint>

#include "platform/folders.h"

namespace talvoran::bench {

/// How large an export to write, per patient.
struct LegacyExportSize {
    int patients = 3'800;
    int visits_per_patient = 20;
    int procedures_per_visit = 2;
    int prescriptions_per_patient = 10;
    int diagnoses_per_patient = 3;
};

/// Writes the XML export of the older program for a practice of that size, its files laid out and named as the
/// older program writes them: patients, their diagnoses, sick leave and calendar entries, visits with record texts, the
/// procedures billed at them, prescriptions with their items, the insurers, and two years of invoices and batches with
/// their documents and procedure records. The same size gives the same files. Gives the bytes written.
std::uintmax_t write_legacy_export(const fs::path& folder, const LegacyExportSize& size = {});

}  // namespace talvoran::bench
