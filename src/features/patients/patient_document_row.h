/*
 * Carries a patient's documents as list entries, with the content measured in the database instead
 * of fetched. The select yields its columns in the order in which describe names the fields, and
 * it ends at the table name, so the condition and the order come after it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::patients {

/// A document of the patient, without its content.
struct PatientDocumentRow {
    std::int64_t id = 0;
    // With no stored type, a path ending in "scan.pdf" gives "PDF", and a path without a dot gives
    // "".
    std::string doc_type;
    std::string name;
    std::string description;
    // Day first, as in "05.03.2024", so sorting this text would not sort by date; empty when null.
    std::string date;
    std::string file_path;
    // Bytes of the content held in the database, not of the file at file_path; 0 when there is
    // none.
    std::int64_t file_size = 0;
    // False for null and for zero-length content alike, so it agrees with file_size > 0.
    bool has_binary = false;

    void describe(Fields& f) {
        f.record("PatientDocumentRow");
        f.field("id", id);
        f.field("docType", doc_type);
        f.field("name", name);
        f.field("description", description);
        f.field("date", date);
        f.field("filePath", file_path);
        f.field("fileSize", file_size);
        f.field("hasBinary", has_binary);
    }
};

/// The type falls back to the file's extension in capitals.
inline constexpr std::string_view patient_document_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(NULLIF(typ_dokumentu, ''), "
    "IF(cesta_k_souboru LIKE '%.%', UPPER(SUBSTRING_INDEX(cesta_k_souboru, '.', -1)), '')) AS doc_type, "
    "COALESCE(nazev, '') AS name, COALESCE(popis, '') AS description, "
    "COALESCE(DATE_FORMAT(datum_dokumentu, '%d.%m.%Y'), '') AS date, COALESCE(cesta_k_souboru, '') AS file_path, "
    "CAST(COALESCE(OCTET_LENGTH(obsah_binarni), 0) AS SIGNED) AS file_size, "
    "(obsah_binarni IS NOT NULL AND OCTET_LENGTH(obsah_binarni) > 0) AS has_binary FROM dokumenty";

/// The newest first.
std::vector<PatientDocumentRow> load_patient_documents(const Db& db, std::int64_t patient_id);

}  // namespace talvoran::patients
