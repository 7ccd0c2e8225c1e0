/*
 * Thin handlers connect the command table to the codebook functions. A handler draws the database
 * from the Call where it needs one, passes the arguments on and returns what the function gives;
 * the import alone joins two steps. The handlers stay private to the file, and add_commands is the
 * one way to reach them.
 */
#include "features/codebooks/commands.h"

#include "features/codebooks/codebook_publishing.h"
#include "features/codebooks/codebook_search.h"
#include "features/codebooks/codebook_sync.h"
#include "features/codebooks/codebook_versions.h"
#include "features/codebooks/diagnosis_names.h"
#include "features/codebooks/legacy_diagnoses.h"
#include "features/codebooks/publish_config.h"

namespace talvoran::codebooks {
namespace {

std::vector<CodebookVersion> get_external_codebook_versions(Call& call) {
    return list_external_codebook_versions(call.db());
}

void update_codebook_version(Call& call, const UpdateCodebookVersionInput& input) {
    update_external_codebook_version(call.db(), input);
}

std::string import_jdg4_xml(Call& call) {
    const Db db = call.db();
    std::string summary = import_legacy_diagnoses(db);
    // Runs after the import, so that names are copied from the diagnosis codebook as the import
    // leaves it. A failure in here is swallowed, so the summary still reaches the caller.
    mend_diagnosis_names(db);
    return summary;
}

ExternalCodebookSyncResult sync_codebooks(Call& call, const std::optional<std::string>& source) {
    return sync_external_codebooks(call.db(), source);
}

FtpPublishStatus get_ftp_publish_status(Call&) {
    return ftp_publish_status();
}

CodebookSearchResult search_codebook(Call& call, const std::string& codebook_key, const std::string& query,
                                     std::int64_t limit) {
    return search_external_codebook(call.db(), codebook_key, query, limit);
}

FtpPublishResult publish_codebooks(Call& call, const std::optional<bool>& force_all) {
    std::optional<Db> db;
    // Publishing also runs without a database: db then stays empty, and call.db() is not asked
    // for.
    if (call.has_database()) db = call.db();
    return publish_codebooks_to_ftp(db, force_all.value_or(false));
}

}  // namespace

void add_commands(CommandTable& table) {
    // Argument names in braces follow the order of the handler's parameters after Call.
    table.add("get_external_codebook_versions", get_external_codebook_versions).no_stored_record();
    table.add("update_external_codebook_version", update_codebook_version, {"input"}).no_stored_record();
    table.add("import_jdg4_xml", import_jdg4_xml).no_stored_record();
    table.add("sync_external_codebooks", sync_codebooks, {"source"}).no_stored_record();
    table.add("get_ftp_publish_status", get_ftp_publish_status).no_stored_record();
    table.add("publish_codebooks_to_ftp", publish_codebooks, {"forceAll"}).no_stored_record();
    table.add("search_external_codebook", search_codebook, {"codebookKey", "query", "limit"}).no_stored_record();
}

}  // namespace talvoran::codebooks
