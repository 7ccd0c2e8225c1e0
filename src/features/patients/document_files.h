#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "platform/folders.h"
#include "records/record.h"

// Documents taken over from the predecessor arrive as a stored path only; their files lie in the folders that its
// export wrote, named as the export named them.
namespace talvoran::patients {

/// The folders that a document's file is looked for in, relative to the working folder.
std::vector<fs::path> document_export_folders();

/// Finds the files of documents in the export folders, listing each folder at most once.
class ExportedDocuments {
public:
    /// A stored path with a folder names the file itself only where its real path lies in an export folder;
    /// otherwise its name is looked up there as a bare name is: the whole name first, then the name without the
    /// export's "S<number>_" when a single file of the folder has it and carries no other number than the stored one.
    std::optional<fs::path> find(std::string_view stored_path);

private:
    const std::vector<std::string>& names_in(const fs::path& folder);

    std::map<fs::path, std::vector<std::string>> listed_;
};

inline std::optional<fs::path> resolve_document_export_folder(std::string_view stored_path) {
    return ExportedDocuments().find(stored_path);
}

std::string mime_type_for_extension(std::string_view file_name, std::string_view type);

/// A document's content as the interface shows or downloads it.
struct PatientDocumentContent {
    std::int64_t id = 0;
    std::string name;
    std::string file_name;
    std::string doc_type;
    std::string mime_type;
    std::uint64_t file_size = 0;
    std::string content_base64;

    void describe(Fields& f) {
        f.record("PatientDocumentContent");
        f.field("id", id);
        f.field("name", name);
        f.field("fileName", file_name);
        f.field("docType", doc_type);
        f.field("mimeType", mime_type);
        f.field("fileSize", file_size);
        f.field("contentBase64", content_base64);
    }
};

struct LoadedDocument {
    std::string name;
    std::string file_name;
    std::string doc_type;
    std::string bytes;
};

/// Stores the content found for a document that had none under `stored_path`. Content that another workstation
/// uploaded since the path was read stays, and so does a path it changed.
void keep_found_content(const Db& db, std::int64_t document_id, std::string_view stored_path, std::string_view bytes);

/// The content from the database, or from the exported file, which is then stored with the document. Fails with
/// `gone` where the document is not there.
LoadedDocument load_patient_document(const Db& db, std::int64_t document_id, std::string_view gone);

}  // namespace talvoran::patients
