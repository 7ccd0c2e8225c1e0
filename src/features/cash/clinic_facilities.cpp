/*
 * Lists the practice's workplaces and saves one of them, together with the sales registration
 * settings that the workplaces of one operator have in common. A save takes the numbering lock,
 * opens a transaction, checks the stored row against what the station had read, settles which
 * certificate applies, writes the row and copies the shared settings to the operator's other rows.
 * The list never returns a certificate or its password, so a blank field in a save means "keep
 * what is stored", and removing them takes a marker of its own.
 */
#include "features/cash/clinic_facilities.h"

#include <tuple>

#include <fmt/format.h>

#include "core/text.h"
#include "db/compared_save.h"
#include "db/named_lock.h"
#include "db/stored_secrets.h"
#include "db/transaction.h"
#include "features/cash/eet_settings.h"

namespace talvoran::cash {
namespace {

// The limit handed to `protect_secret` for a typed certificate password.
constexpr std::size_t longest_password = 120;
// Sent in place of the certificate's text, it makes the save store a blank name, certificate and
// password.
constexpr const char* clear_marker = "__CLEAR__";

// The three certificate columns as they stand in the row. The password is kept in its stored form,
// so it can be copied to another row without going through `protect_secret` again.
struct StoredCertificate {
    std::string name;
    std::string base64;
    std::string password;

    // A name or a password alone is enough to count as a certificate of one's own, and then the
    // operator's is not taken over.
    bool is_empty() const { return name.empty() && base64.empty() && password.empty(); }
};

// `condition` becomes part of the SQL, so it must be text built in this code, with its values in
// `params`. Where several rows match, the lowest id wins, and FOR UPDATE locks it for the rest of
// the transaction. No matching row gives an empty optional, while NULL columns come back as empty
// strings.
std::optional<StoredCertificate> stored_certificate(const Db& db, std::string_view condition, const Params& params) {
    using Columns = std::tuple<std::string, std::string, std::string>;
    std::optional<StoredCertificate> found;
    db.each_row(fmt::format("SELECT COALESCE(eet_cert_nazev, ''), COALESCE(eet_cert_base64, ''), "
                            "COALESCE(eet_cert_heslo, '') FROM pracoviste WHERE {} ORDER BY id LIMIT 1 FOR UPDATE",
                            condition),
                params, [&](const Row& row) {
                    const auto [name, base64, password] = row.as<Columns>();
                    found = StoredCertificate{name, base64, password};
                });
    return found;
}

/// The workplaces of one operator: the same IČO, or without one the same ICZ.
std::pair<std::string, Params> same_operator(const std::string& ico, const std::string& icz, std::int64_t id) {
    // The saved workplace itself is left out by `id <> ?`. The parameters must keep the order of
    // the question marks: first the id, then the IČO or IČZ.
    if (!ico.empty()) return {"id <> ? AND TRIM(ico) = ?", {id, ico}};
    // Only rows that have no IČO themselves can match by IČZ: a workplace with the same IČZ but an
    // IČO of its own belongs to another operator. With both values blank this would match by an
    // empty IČZ, so the save uses the condition only when one of them is filled.
    return {"id <> ? AND TRIM(COALESCE(ico, '')) = '' AND TRIM(icz) = ?", {id, icz}};
}

/// A workplace as the list reads it; a reply holds no certificate or password, only whether they are stored.
constexpr std::string_view facility_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(icz, '') AS icz, COALESCE(icp, '') AS icp, COALESCE(pcz, '') "
    "AS pcz, COALESCE(ico, '') AS ico, COALESCE(odbornost_kod, '') AS specialty_code, "
    "COALESCE(odbornost_preskripce, '') AS specialty_prescription, COALESCE(nazev, '') AS name, "
    "COALESCE(typ_pracoviste, 'Ambulance') AS facility_type, COALESCE(variabilni_symbol, '') AS "
    "variable_symbol, COALESCE(jmenovka_pracoviste, '') AS stamp_text, COALESCE(zahrnout_do_kapitace, 0) "
    "AS include_in_capitation, COALESCE(eet_aktivni, 0) AS eet_enabled, "
    "COALESCE(NULLIF(TRIM(eet_rezim), ''), 'PLAYGROUND') AS eet_mode, COALESCE(eet_dic_poplatnika, '') AS "
    "eet_dic_poplatnika, COALESCE(NULLIF(TRIM(eet_id_provozovny), ''), '11') AS eet_id_provozovny, "
    "COALESCE(NULLIF(TRIM(eet_id_pokladny), ''), CONCAT('AMBULANCE-', id)) AS eet_id_pokladny, "
    "COALESCE(eet_cert_nazev, '') AS eet_cert_name, CHAR_LENGTH(COALESCE(eet_cert_base64, '')) > 0 AS "
    "eet_cert_present, '' AS eet_cert_base64, '' AS eet_cert_password, CHAR_LENGTH(COALESCE(eet_cert_heslo, "
    "'')) > 0 AS eet_cert_password_set, COALESCE(ucetni_hlavicka, '') AS accounting_header FROM pracoviste ";

/// The workplace as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_facility_fields() {
    // Built once, on the first call. The keys are the names that `ClinicFacility::describe` gives,
    // so a field renamed there must be renamed here too. The certificate's text, its password and
    // the two flags about them have no label, since the list returns the first two blank whatever
    // is stored.
    static const std::vector<ComparedField> fields =
        compared_fields_of(facility_select, Fields::of<ClinicFacility>(),
                           {{"name", "Název"},
                            {"icz", "IČZ"},
                            {"icp", "IČP"},
                            {"pcz", "PČZ"},
                            {"ico", "IČO"},
                            {"specialtyCode", "Odbornost"},
                            {"specialtyPrescription", "Odbornost preskripce"},
                            {"facilityType", "Typ pracoviště"},
                            {"variableSymbol", "Variabilní symbol"},
                            {"stampText", "Razítko (jmenovka pracoviště)"},
                            {"includeInCapitation", "Zahrnout do kapitace"},
                            {"eetEnabled", "Evidovat tržby v EET"},
                            {"eetMode", "Režim EET"},
                            {"eetDicPoplatnika", "DIČ poplatníka"},
                            {"eetIdProvozovny", "Provozovna"},
                            {"eetIdPokladny", "Pokladna"},
                            {"eetCertName", "Název certifikátu"},
                            {"accountingHeader", "Účetní hlavička dokladů"}});
    return fields;
}

}  // namespace

std::vector<ClinicFacility> get_clinic_facilities(Call& call) {
    const Db db = call.db();
    return db.on_failure("Chyba při načítání pracovišť: ")
        .all<ClinicFacility>(std::string(facility_select) + " ORDER BY id");
}

// An id above 0 changes a stored workplace; any other id adds a new one.
void save_clinic_facility(Call& call, ClinicFacility item, const std::optional<ClinicFacility>& read) {
    const Db db = call.db();
    ensure_secret_key(db);
    const Db saving = db.on_failure("Chyba při ukládání pracoviště: ");
    const std::string ico = trim(item.ico);
    const std::string icz = trim(item.icz);
    const std::string typed_certificate = trim(item.eet_cert_base64);
    // A new workplace takes its number under the lock, so that two saves do not write one over the other.
    const NamedLock numbering(db, "clinic_facility_numbering");
    // Opened after the lock and so ended before it: a new workplace is already committed when the
    // next save can read the highest number.
    Transaction transaction(db);
    // An empty table gives 1, a highest id of 7 gives 8.
    const std::int64_t id =
        item.id > 0 ? item.id
                    : saving.one<std::int64_t>("SELECT CAST(COALESCE(MAX(id), 0) + 1 AS SIGNED) FROM pracoviste");
    // A new workplace has no stored row to compare. For a given id the row must exist, because the
    // INSERT below would otherwise create a deleted workplace again under its old number.
    if (item.id > 0) {
        StoredComparison(item, read, compared_facility_fields())
            .check_locked(saving, "FROM pracoviste WHERE id = ?", {id});
        // Only a stored workplace has its id: one deleted meanwhile stays deleted, whatever the caller sent.
        if (!saving.exists("SELECT 1 FROM pracoviste WHERE id = ? FOR UPDATE", id))
            fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    }
    // Stays blank when the marker was sent, and these blanks are then written to this workplace
    // and to the operator's others.
    StoredCertificate certificate;
    if (typed_certificate != clear_marker) {
        // A new workplace has no row yet and starts from an empty certificate.
        StoredCertificate stored = stored_certificate(saving, "id = ?", {id}).value_or(StoredCertificate{});
        const auto [condition, params] = same_operator(ico, icz, id);
        // A workplace without a certificate of its own takes its operator's, instead of wiping theirs.
        if (stored.is_empty() && typed_certificate.empty() && (!ico.empty() || !icz.empty()))
            stored = stored_certificate(saving, condition + " AND COALESCE(eet_cert_base64, '') <> ''", params)
                         .value_or(StoredCertificate{});
        // Each part falls back by itself: a typed certificate replaces the stored one, and a
        // password typed without a certificate changes only the password.
        certificate.base64 = typed_certificate.empty() ? stored.base64 : typed_certificate;
        certificate.name = trim_or(item.eet_cert_name, stored.name);
        // Only a newly typed password is put through `protect_secret`; a stored one is already in
        // its stored form.
        certificate.password = is_blank(item.eet_cert_password)
                                   ? stored.password
                                   : protect_secret(saving, trim(item.eet_cert_password), longest_password);
    }
    // Production has to be named outright; a blank or unknown mode registers in the playground.
    const std::string mode = equals_ignore_case(trim(item.eet_mode), "prod") ? "PROD" : "PLAYGROUND";
    const std::string header = trim(item.accounting_header);
    // One statement serves both a new and a stored workplace, as the id decides between INSERT and
    // UPDATE. The values follow the column list one by one, so a new column has to be added to the
    // list, the question marks, the update part and the values alike.
    saving.execute(
        "INSERT INTO pracoviste (id, icz, icp, pcz, ico, odbornost_kod, odbornost_preskripce, nazev, typ_pracoviste, "
        "variabilni_symbol, jmenovka_pracoviste, zahrnout_do_kapitace, eet_aktivni, eet_rezim, eet_dic_poplatnika, "
        "eet_id_provozovny, eet_id_pokladny, eet_cert_nazev, eet_cert_base64, eet_cert_heslo, ucetni_hlavicka) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE icz = "
        "VALUES(icz), icp = VALUES(icp), pcz = VALUES(pcz), ico = VALUES(ico), odbornost_kod = VALUES(odbornost_kod), "
        "odbornost_preskripce = VALUES(odbornost_preskripce), nazev = VALUES(nazev), typ_pracoviste = "
        "VALUES(typ_pracoviste), variabilni_symbol = VALUES(variabilni_symbol), jmenovka_pracoviste = "
        "VALUES(jmenovka_pracoviste), zahrnout_do_kapitace = VALUES(zahrnout_do_kapitace), eet_aktivni = "
        "VALUES(eet_aktivni), eet_rezim = VALUES(eet_rezim), eet_dic_poplatnika = VALUES(eet_dic_poplatnika), "
        "eet_id_provozovny = VALUES(eet_id_provozovny), eet_id_pokladny = VALUES(eet_id_pokladny), eet_cert_nazev = "
        "VALUES(eet_cert_nazev), eet_cert_base64 = VALUES(eet_cert_base64), eet_cert_heslo = VALUES(eet_cert_heslo), "
        "ucetni_hlavicka = VALUES(ucetni_hlavicka)",
        id, icz, trim(item.icp), trim(item.pcz), ico, trim(item.specialty_code), trim(item.specialty_prescription),
        trim(item.name), trim_or(item.facility_type, "Ambulance"), trim(item.variable_symbol), trim(item.stamp_text),
        item.include_in_capitation, item.eet_enabled, mode, trim(item.eet_dic_poplatnika),
        trim_or(item.eet_id_provozovny, "11"), trim_or(item.eet_id_pokladny, fmt::format("PRAC-{}", id)),
        certificate.name, certificate.base64, certificate.password, header);
    // Without an IČO and an IČZ the operator is unknown, so nothing is shared. Otherwise switching
    // the registration on, or clearing the certificate, here does the same in all the operator's
    // workplaces. The premises and till numbers are not copied: they belong to each workplace.
    if (!ico.empty() || !icz.empty()) {
        const auto [condition, params] = same_operator(ico, icz, id);
        // The seven values of SET come first and the condition's own are appended, in the order in
        // which the question marks stand in the statement.
        Params all{item.eet_enabled,     mode,  trim(item.eet_dic_poplatnika), certificate.name, certificate.base64,
                   certificate.password, header};
        all.insert(all.end(), params.begin(), params.end());
        // The parameters are a list put together at run time; an UPDATE returns no rows, so the
        // row callback is empty.
        saving.each_row(fmt::format("UPDATE pracoviste SET eet_aktivni = ?, eet_rezim = ?, eet_dic_poplatnika = ?, "
                                    "eet_cert_nazev = ?, eet_cert_base64 = ?, eet_cert_heslo = ?, ucetni_hlavicka = ? "
                                    "WHERE {}",
                                    condition),
                        all, {});
    }
    // The workplace and the copies in the operator's other rows become visible together.
    transaction.commit();
}

const std::vector<ComparedField>& facility_compared_fields() {
    // The certificate is never read back: the form sends its fields as typed in both, and they are written as sent.
    static const std::vector<ComparedField> fields = [] {
        std::vector<ComparedField> read_back;
        // The prefix takes out the certificate's name, which the save itself still compares.
        for (const auto& field : compared_facility_fields())
            if (!field.key.starts_with("eetCert")) read_back.push_back(field);
        return read_back;
    }();
    return fields;
}

}  // namespace talvoran::cash
