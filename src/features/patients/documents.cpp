#include "features/patients/documents.h"

#include "core/dates.h"
#include "core/document_names.h"
#include "core/encodings.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/record_gone.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temporary_copies.h"

namespace talvoran::patients {
namespace {

constexpr std::size_t longest_file_name = 255;

/// At most `size` bytes, not cutting a character in two.
std::string_view first_bytes(std::string_view text, std::size_t size) {
    if (text.size() <= size) return text;
    std::string_view rest = text;
    std::size_t kept = 0;
    while (!rest.empty()) {
        std::string_view next = rest;
        take_char(next);
        const std::size_t length = rest.size() - next.size();
        if (kept + length > size) break;
        kept += length;
        rest = next;
    }
    return text.substr(0, kept);
}

/// The document as the card reads it, under the form's names, for a save to compare; the file by the name that it
/// was stored under, so that content replaced elsewhere is not replaced again unseen.
const std::vector<ComparedField>& compared_document_fields() {
    static const std::vector<ComparedField> fields = [] {
        auto found =
            compared_fields_of(patient_document_select, Fields::of<PatientDocumentRow>(),
                               {{"docType", "Typ"}, {"name", "Název"}, {"description", "Popis"}, {"date", "Datum"}});
        found.push_back({"fileName", "Soubor", "COALESCE(cesta_k_souboru, '')"});
        return found;
    }();
    return fields;
}

/// The type that a save stores: the typed one in capitals, else the file's extension.
std::string stored_type(std::string_view typed, std::string_view file_name) {
    if (!is_blank(typed)) return to_upper(trim_view(typed));
    const auto dot = file_name.rfind('.');
    return dot == std::string::npos ? "" : to_upper(file_name.substr(dot + 1));
}

/// The values as the save stores them, the type in capitals and the texts trimmed: what a station kept of its own
/// save, as typed, is what was stored from it, and no change of another station.
SavePatientDocumentInput as_written(SavePatientDocumentInput input) {
    input.doc_type = stored_type(input.doc_type, last_path_part(trim(input.file_name)));
    input.name = trim(input.name);
    input.description = trim(input.description);
    return input;
}

}  // namespace

std::vector<PatientDocumentRow> load_patient_documents(const Db& db, std::int64_t patient_id) {
    return db.all<PatientDocumentRow>(
        fmt::format("{} WHERE pacient_id = ? ORDER BY datum_dokumentu DESC, id DESC", patient_document_select),
        patient_id);
}

PatientDocumentRow save_patient_document(Call& call, SavePatientDocumentInput input,
                                         const std::optional<SavePatientDocumentInput>& read) {
    const Db db = call.db();
    const bool is_change = input.id.value_or(0) > 0;
    const std::string typed_file = trim(input.file_name);
    // Only a name is kept from what the interface sends, so that no later load reads a file of its choosing. The
    // path that an imported document already has comes back unchanged.
    const bool keeps_stored_path =
        is_change && !typed_file.empty() &&
        db.exists("SELECT 1 FROM dokumenty WHERE id = ? AND pacient_id = ? AND cesta_k_souboru = ?", *input.id,
                  input.patient_id, typed_file);
    const std::string file_name = keeps_stored_path ? typed_file : trim(last_path_part(typed_file));
    const std::string type = stored_type(input.doc_type, file_name);
    const std::string name = trim_or(input.name, file_name.empty() ? "Dokument" : file_name);
    const std::string date = normalize_date_iso(input.date).value_or(local_today().iso());
    std::optional<std::string> content;
    if (input.content_base64 && !is_blank(*input.content_base64)) {
        content = decode_data_url_base64(*input.content_base64);
        input.content_base64.reset();
    }
    const auto stored = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
    const std::optional<Blob> bytes = content ? std::optional(Blob{*content}) : std::nullopt;

    std::int64_t id = 0;
    if (is_change) {
        id = *input.id;
        const StoredComparison compared(as_written(input), read ? std::optional(as_written(*read)) : std::nullopt,
                                        compared_document_fields());
        Params values = params_of(stored(type), name, trim_non_empty(input.description), date, stored(file_name));
        if (content) values.push_back(*bytes);
        values.insert(values.end(), {id, input.patient_id});
        compared.add_params(values);
        const auto written =
            db.on_failure(content ? "Chyba při aktualizaci dokumentu: " : "Chyba při aktualizaci metadat dokumentu: ")
                .execute(fmt::format("UPDATE dokumenty SET typ_dokumentu = ?, nazev = ?, popis = ?, "
                                     "datum_dokumentu = ?, cesta_k_souboru = ?{} "
                                     "WHERE id = ? AND pacient_id = ?{}",
                                     content ? ", obsah_binarni = ?" : "", compared.condition()),
                         values);
        if (written.rows == 0) {
            const std::string_view row = "FROM dokumenty WHERE id = ? AND pacient_id = ?";
            if (db.exists(fmt::format("SELECT 1 {}", row), id, input.patient_id))
                compared.refuse(db, row, {id, input.patient_id});
            // Another patient's document is neither changed nor answered.
            db.on_failure("Chyba při ukládání dokumentu: ").fail_unmatched("dokumenty", id, "dokument");
        }
    } else {
        Transaction transaction(db);
        lock_patient(db, input.patient_id);
        id = db.on_failure("Chyba při ukládání nového dokumentu: ")
                 .execute(
                     "INSERT INTO dokumenty (pacient_id, typ_dokumentu, nazev, popis, datum_dokumentu, "
                     "cesta_k_souboru, obsah_binarni) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     input.patient_id, stored(type), name, trim_non_empty(input.description), date, stored(file_name),
                     bytes)
                 .insert_id;
        transaction.commit();
    }
    return db.on_failure("Chyba při čtení uloženého dokumentu: ")
        .one<PatientDocumentRow>(fmt::format("{} WHERE id = ?", patient_document_select), id);
}

bool delete_patient_document(Call& call, std::int64_t document_id, std::int64_t patient_id) {
    const Db db = call.db().on_failure("Chyba při mazání dokumentu: ");
    // One gone already, or another patient's, is said, never answered as deleted.
    if (db.execute("DELETE FROM dokumenty WHERE id = ? AND pacient_id = ?", document_id, patient_id).rows == 0)
        db.fail_unmatched_delete("dokumenty", document_id, "dokument");
    return true;
}

PatientDocumentContent get_patient_document_content(Call& call, std::int64_t document_id) {
    LoadedDocument document = load_patient_document(call.db(), document_id, "Dokument nebyl v databázi nalezen.");
    return {
        .id = document_id,
        .name = std::move(document.name),
        .file_name = document.file_name,
        .doc_type = document.doc_type,
        .mime_type = mime_type_for_extension(document.file_name, document.doc_type),
        .file_size = document.bytes.size(),
        .content_base64 = encode_base64(document.bytes),
    };
}

std::string temporary_document_name(std::int64_t document_id, std::string_view file_name) {
    const std::string name = fmt::format("dok_{}_{}", document_id, sanitize_file_name(file_name));
    if (name.size() <= longest_file_name) return name;
    const auto dot = name.rfind('.');
    const std::string_view extension =
        dot == std::string::npos || name.size() - dot >= longest_file_name ? "" : std::string_view(name).substr(dot);
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(first_bytes(stem, longest_file_name - extension.size())) + std::string(extension);
}

std::string open_patient_document_os(Call& call, std::int64_t document_id) {
    const LoadedDocument document =
        load_patient_document(call.db(), document_id, naming_record("Dokument", deleted_before_file));
    call.release_db();
    const fs::path folder = on_failure("Nelze vytvořit dočasnou složku pro dokumenty: ",
                                       [] { return platform::claimed_temp_dir(opened_documents_folder); });
    const fs::path file = folder / temporary_document_name(document_id, document.file_name);
    // The desktop's program reads it after this call; nothing says when it is done, so it stays until the end.
    platform::remove_at_exit(file);
    on_failure("Nelze uložit dočasný soubor dokumentu: ", [&] { platform::write_file(file, document.bytes); });
    on_failure("Nelze otevřít dokument v systémovém programu: ", [&] { platform::open_with_desktop(file.string()); });
    return file.string();
}

const std::vector<ComparedField>& document_compared_fields() {
    return compared_document_fields();
}

}  // namespace talvoran::patients
