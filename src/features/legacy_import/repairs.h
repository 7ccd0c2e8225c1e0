#pragma once

#include <optional>
#include <string>

#include "commands/call.h"
#include "platform/folders.h"

// After the export is loaded: what the rest of the system expects of the data that the older program did not keep
// the same way. None of these fails the import by itself; a step that fails is passed over and the next one runs.
namespace talvoran::legacy_import {

/// Within the load's transaction, on its connection: the default administrator and the password that the
/// installation's one keeps (`kept`, its hash from before the load), birth numbers with their slash, the document
/// files and the one-time billing repairs, which the next connect runs again. Gives the sentence of the summary that
/// says which password the administrator has. Only a failure that ends the transaction fails it.
std::string complete_load(const Db& db, const fs::path& export_folder, const std::optional<std::string>& kept);

/// After the load is committed: the public and vaccine codebooks, which are asked of outside services, and the
/// diagnosis names that follow them. Gives the text about the public codebooks that ends the import's summary,
/// beginning with a blank. The call's connection is let go first, so that these run on one of the ordinary session.
std::string refresh_codebooks(Call& call);

/// What `refresh_codebooks` does without the outside services, for a take-over whose program died before it.
void mend_codebooks_offline(const Db& db);

/// Fills the documents that have no content from the files of the export's documents folder. A document that the
/// server cannot take (too large for its packet, refused) stays without its file and takes no other with it.
void load_document_files(const Db& db, const fs::path& export_folder, const fs::path& documents_folder);

}  // namespace talvoran::legacy_import
