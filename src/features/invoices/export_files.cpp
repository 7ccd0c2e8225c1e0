/*
 * Writes a billing text to disk in the encoding asked for, and opens the folder of a written file
 * on the desktop. A save checks that the batch or invoice still exists, settles folder and name,
 * may ask the user for a path, and creates the folder. It then checks the record again inside a
 * transaction that stays open until the file is written. That order keeps the question to the user
 * outside the transaction and the file inside it. A file that names no record goes the same way
 * without the database.
 */
#include "features/invoices/export_files.h"

#include <vector>

#include "core/failure.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/billing/export_encoding.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"

namespace talvoran::invoices {
namespace {

constexpr std::string_view default_title = "Uložit datový soubor pro zdravotní pojišťovnu (KDAVKA / FDAVKA)";
constexpr std::string_view default_filter =
    "Dávky a faktury ZP (KDAVKA.*;FDAVKA.*)|KDAVKA.*;FDAVKA.*;*.111;*.201;*.205;*.207;*.209;*.211;*.213|"
    "Všechny soubory (*.*)|*.*";

// For replies and messages: the conversion may lose bytes, so file operations keep working with
// the fs::path itself.
std::string as_text(const fs::path& path) {
    return bytes_to_text_lossy(path.string());
}

// A variable that is unset, empty or not valid UTF-8 counts as missing, so the caller goes on to
// its next choice.
std::optional<fs::path> variable_folder(const char* name) {
    const auto value = platform::environment_variable(name);
    if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
    return fs::path(*value);
}

std::optional<fs::path> profile_folder() {
    if (auto profile = variable_folder("USERPROFILE")) return profile;
    return variable_folder("HOME");
}

// Takes the profile's Documents folder, else the profile itself, else the billing export folder,
// so there is a starting folder even where no profile variable is set.
fs::path documents_folder() {
    if (const auto profile = profile_folder()) {
        if (platform::is_folder(*profile / "Documents")) return *profile / "Documents";
        if (platform::is_folder(*profile)) return *profile;
    }
    return billing::billing_export_folder();
}

/// "Description|a;b|…" pairs as the dialog shows them: "Description (a b)".
std::vector<std::string> dialog_filters(std::string_view filter) {
    std::vector<std::string> filters;
    const auto parts = split(filter, '|');
    // Parts are read two at a time, description then patterns; a last part without a partner is
    // dropped. "Text|*.111;*.201" gives "Text (*.111 *.201)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::vector<std::string> patterns;
        for (const std::string_view pattern : split(parts[i + 1], ';')) {
            const std::string trimmed = trim(pattern);
            // As a plain glob "*.*" asks for a dot in the name, so it becomes "*", which also
            // takes names without one.
            if (!trimmed.empty()) patterns.push_back(trimmed == "*.*" ? "*" : trimmed);
        }
        filters.push_back(trim(parts[i]) + " (" + join(patterns, " ") + ")");
    }
    return filters;
}

struct ChosenEncoding {
    std::string label;
    // A plain function pointer, which is enough for the billing encoders and for a lambda without
    // captures.
    std::string (*encode)(std::string_view);
};

// Case and outer blanks do not matter: " win1250 " gives Windows-1250. A missing name and an
// unknown one both end as CP852, so the label in the result tells the caller what was really used.
ChosenEncoding encoding_of(const std::optional<std::string>& name) {
    const std::string upper = to_upper(trim(name.value_or("CP852")));
    if (upper == "UTF8" || upper == "UTF-8") return {"UTF-8", [](std::string_view text) { return std::string(text); }};
    if (upper == "CP1250" || upper == "WIN1250" || upper == "WINDOWS-1250")
        return {"Windows-1250", billing::encode_cp1250};
    return {"CP852", billing::encode_cp852};
}

// Both messages say that no file was written, which holds because each check runs before
// write_file.
constexpr std::string_view batch_gone =
    "Dávka už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal.";
constexpr std::string_view invoice_gone =
    "Faktura už v databázi není (mezitím ji smazala jiná stanice); žádný soubor se nezapsal.";

/// Refuses where the file's batch or invoice is gone; in a transaction, holds it until the file is written, so that
/// another station's delete waits for the file rather than leaving a file of a record that no longer exists.
void hold_record_of(const Db& db, const SaveBillingExportInput& input) {
    // The share lock lasts as long as the surrounding transaction, so the first call, made outside
    // one, is a plain check. When both ids are given, a missing batch is reported before a missing
    // invoice.
    if (input.batch_id && !db.exists("SELECT id FROM davky WHERE id = ? LOCK IN SHARE MODE", *input.batch_id)) {
        fail_as(RefusalKind::deleted_elsewhere, batch_gone);
    }
    if (input.invoice_id && !db.exists("SELECT id FROM faktury WHERE id = ? LOCK IN SHARE MODE", *input.invoice_id)) {
        fail_as(RefusalKind::deleted_elsewhere, invoice_gone);
    }
}

}  // namespace

SaveBillingExportResult save_billing_export_file(Call& call, const SaveBillingExportInput& input) {
    const bool of_record = input.batch_id || input.invoice_id;
    // Without a batch or invoice id the database is not asked for at all, and both record checks
    // and the transaction are skipped.
    const std::optional<Db> db =
        of_record ? std::optional(call.db().on_failure("Chyba při čtení záznamu souboru: ")) : std::nullopt;
    // Nobody is asked where to save a file of a record that is gone.
    if (db) hold_record_of(*db, input);
    // A name that is empty after cleaning gets a default, so that the target is a file and not the
    // bare folder.
    std::string name = sanitize_file_name(trim(input.filename));
    if (name.empty()) name = "KDAVKA.111";
    fs::path folder;
    // A target folder that is given wins. Without one, a dialog title leads to the documents
    // folder, and a call with neither goes to the billing export folder. The title decides this,
    // not use_dialog.
    if (auto target = trim_non_empty(input.target_dir.value_or(""))) {
        folder = fs::path(*target);
    } else if (!is_blank(input.dialog_title.value_or(""))) {
        folder = documents_folder();
    } else {
        folder = billing::billing_export_folder();
    }
    const ChosenEncoding encoding = encoding_of(input.encoding);

    fs::path target = folder / name;
    if (input.use_dialog) {
        const auto chosen = call.window().ask_for_path(
            {.kind = platform::FileDialog::save_file,
             .title = trim_or(input.dialog_title.value_or(""), default_title),
             .start = target,
             .filters = dialog_filters(trim_or(input.dialog_filter.value_or(""), default_filter))});
        // Closing the dialog is an ordinary result, not a failure: saved is false, the path is
        // empty, and folder and name are those suggested. No folder has been created by then.
        if (!chosen || chosen->empty()) return {false, "", as_text(folder), name, encoding.label};
        target = *chosen;
    }

    // Taken from the target and not from folder, because the user may have gone elsewhere in the
    // dialog.
    const fs::path parent = target.parent_path();
    if (!parent.empty()) {
        try {
            platform::create_folders(parent);
        } catch (const std::exception& cause) {
            fail_again(cause, "Nelze vytvořit cílovou složku {}: {}", as_text(parent), cause.what());
        }
    }
    // The record is read again in the transaction that writes its file.
    std::optional<Transaction> transaction;
    // Opened only after the dialog is closed, so that no row stays locked while the user decides.
    // The record can disappear during that wait, which is why it is checked a second time.
    if (db) {
        transaction.emplace(*db);
        hold_record_of(*db, input);
    }
    // Encoding runs inside the try as well, so a failure there is reported as a failure to write
    // this file, and the commit is not reached.
    try {
        platform::write_file(target, encoding.encode(input.content));
    } catch (const std::exception& cause) {
        fail_again(cause, "Chyba při zápisu souboru {}: {}", as_text(target), cause.what());
    }
    // Ends the lock on the record; committing before the write would let a delete in between the
    // check and the file.
    if (transaction) transaction->commit();
    const fs::path written_name = target.filename();
    // Folder and name are reported from the final target, so a name changed in the dialog reaches
    // the caller.
    return {true, as_text(target), as_text(parent.empty() ? folder : parent),
            written_name.empty() ? name : as_text(written_name), encoding.label};
}

bool reveal_export_file_in_explorer(Call&, const std::string& file_path) {
    const std::string path = trim(file_path);
    if (path.empty()) fail("Cesta k souboru je prázdná.");
    // There is no selecting a file in a folder here: the desktop opens the folder that holds it.
    const fs::path given = fs::absolute(fs::path(path));
    std::string_view failure = "Nelze otevřít Průzkumník Windows: ";
    // The export folder is the fallback. An existing file opens its own folder; a file that is
    // gone still opens its folder if that exists, with a different failure text.
    fs::path folder = billing::billing_export_folder();
    if (platform::is_file(given)) {
        folder = given.parent_path();
    } else if (platform::is_folder(given.parent_path())) {
        folder = given.parent_path();
        failure = "Nelze otevřít složku v Průzkumníku: ";
    }
    try {
        platform::open_with_desktop(fs::absolute(folder).string());
    } catch (const std::exception& cause) {
        fail_again(cause, "{}{}", failure, cause.what());
    }
    return true;
}

}  // namespace talvoran::invoices
