#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/patients/document_files.h"
#include "features/patients/patient_document_row.h"

namespace talvoran::patients {

struct SavePatientDocumentInput {
    /// None, 0 or less adds a new document.
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::string doc_type;
    std::string name;
    std::string description;
    std::string date;
    std::string file_name;
    /// Base64 or a data URL; none or blank keeps the stored content.
    std::optional<std::string> content_base64;

    void describe(Fields& f) {
        f.record("SavePatientDocumentInput");
        f.optional("id", id);
        f.required("patientId", patient_id);
        f.required("docType", doc_type);
        f.required("name", name);
        f.required("description", description);
        f.required("date", date);
        f.required("fileName", file_name);
        f.optional("contentBase64", content_base64);
    }
};

/// `read` is the document as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
PatientDocumentRow save_patient_document(Call& call, SavePatientDocumentInput input,
                                         const std::optional<SavePatientDocumentInput>& read);
/// Answers true; a document gone already, or another patient's, is refused.
bool delete_patient_document(Call& call, std::int64_t document_id, std::int64_t patient_id);
PatientDocumentContent get_patient_document_content(Call& call, std::int64_t document_id);
/// The folder in the user's temporary folder that holds the opened documents until the program ends.
inline constexpr std::string_view opened_documents_folder = "TalvoranAIS_Dokumenty";

/// Writes the content into the user's private temporary folder and opens it with the desktop's program for it. The
/// copy is removed when the program ends.
std::string open_patient_document_os(Call& call, std::int64_t document_id);

/// "dok_<id>_<name>" with the characters that no file name may hold replaced, at most 255 bytes long.
std::string temporary_document_name(std::int64_t document_id, std::string_view file_name);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& document_compared_fields();

}  // namespace talvoran::patients
