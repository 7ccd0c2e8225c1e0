#pragma once

#include <string>

#include "commands/call.h"
#include "platform/folders.h"

// After the export is loaded: what the rest of the system expects of the data that the older program did not keep
// the same way. None of these can fail the import; a step that fails is passed over and the next one runs.
namespace talvoran::legacy_import {

/// The default administrator, birth numbers with their slash, the document files, the one-time billing repairs, the
/// public and vaccine codebooks and the diagnosis names. Gives the text about the public codebooks that ends the
/// import's summary, beginning with a blank. The call's connection is let go first, so that the repairs run on one of
/// the ordinary session.
std::string repair_imported_data(Call& call, const fs::path& export_folder);

/// Fills the documents that have no content from the files of the export's documents folder, each committed on its
/// own, so that one too large for the server cannot take others with it.
void load_document_files(const Db& db, const fs::path& export_folder, const fs::path& documents_folder);

}  // namespace talvoran::legacy_import
