/*
 * Goes through a card's documents and stores the bytes of those that have only a path; one failure
 * does not stop the rest.
 */
#include "features/clinical_card/document_contents.h"

#include "core/document_names.h"
#include "core/text.h"
#include "features/patients/document_files.h"
#include "platform/files.h"

namespace talvoran::clinical_card {

bool fill_missing_document_contents(const Db& db, const std::vector<patients::PatientDocumentRow>& documents) {
    bool filled = false;
    patients::ExportedDocuments exported;  // lists each export folder once per load
    for (const auto& document : documents) {
        if (document.has_binary || document.file_path.empty()) continue;
        const auto file = exported.find(document.file_path);
        if (!file) continue;
        const auto bytes = platform::try_read_file(*file);
        if (!bytes || bytes->empty()) continue;
        // failure_of gives nothing on success, so `filled` turns true at the first content kept
        // and stays so.
        filled |= !failure_of([&] { patients::keep_found_content(db, document.id, document.file_path, *bytes); });
    }
    return filled;
}

}  // namespace talvoran::clinical_card
