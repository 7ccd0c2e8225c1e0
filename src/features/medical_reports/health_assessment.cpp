/*
 * Loads and saves a patient's finding for the ZS assessment, and keeps the shared list of offices
 * it can be addressed to. One column table drives the finding's description, its select and its
 * update, so the three stay in step. The address list is created and filled on first use, then
 * either merged with other stations' changes or replaced whole, depending on whether the caller
 * sends what it had read. Writers of that list take the same named lock before they open their
 * transaction.
 */
#include "features/medical_reports/health_assessment.h"

#include <fmt/core.h>

#include <array>
#include <optional>
#include <set>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/compared_list.h"
#include "db/compared_save.h"
#include "db/named_lock.h"
#include "db/params.h"
#include "db/record_gone.h"
#include "db/transaction.h"
#include "platform/files.h"

namespace talvoran::medical_reports {
namespace {

// Ties a form key to its database column. `is_date` decides both directions: the select formats
// the column as an ISO date, and the save normalizes the text as a date instead of trimming it.
struct Column {
    std::string_view key;
    std::string_view column;
    bool is_date = false;
};

// The finding's fields in reply order; each is read under its key in snake case.
constexpr std::array<Column, 17> finding_columns{{
    {"contactAddress", "kontaktni_adresa"},
    {"posouzeniZsAdresa", "posouzeni_zs_adresa"},
    {"posouzeniZsProhlidka", "posouzeni_zs_prohlidka"},
    {"posouzeniZsOaNo", "posouzeni_zs_oa_no"},
    {"posouzeniZsVyzadano", "posouzeni_zs_vyzadano", true},
    {"posouzeniZsLhuta", "posouzeni_zs_lhuta", true},
    {"posouzeniZsSubj", "posouzeni_zs_subj"},
    {"posouzeniZsSobestacnost", "posouzeni_zs_sobestacnost"},
    {"posouzeniZsPomocSobestacnost", "posouzeni_zs_pomoc_sobestacnost"},
    {"posouzeniZsPomocPece", "posouzeni_zs_pomoc_pece"},
    {"posouzeniZsOsetrovani", "posouzeni_zs_osetrovani"},
    {"posouzeniZsKlinickyNalez", "posouzeni_zs_klinicky_nalez"},
    {"posouzeniZsSoucasnaTerapie", "posouzeni_zs_soucasna_terapie"},
    {"posouzeniZsDg", "posouzeni_zs_dg"},
    {"posouzeniZsFunkcniPostizeni", "posouzeni_zs_funkcni_postizeni"},
    {"posouzeniZsPrilohy", "posouzeni_zs_prilohy"},
    {"posouzeniZsJmenoLekare", "posouzeni_zs_jmeno_lekare"},
}};

// The pointers stand in the order of `finding_columns`, and callers pair the two by index alone.
// Swapping two entries still compiles but puts one field's text in another's column. A new field
// needs an entry in both arrays and a larger size in both; an entry left out here would be a null
// pointer. The pointers are good only while `d` lives.
std::array<std::string*, 17> members_of(PosouzeniZsData& d) {
    return {&d.contact_address,
            &d.posouzeni_zs_adresa,
            &d.posouzeni_zs_prohlidka,
            &d.posouzeni_zs_oa_no,
            &d.posouzeni_zs_vyzadano,
            &d.posouzeni_zs_lhuta,
            &d.posouzeni_zs_subj,
            &d.posouzeni_zs_sobestacnost,
            &d.posouzeni_zs_pomoc_sobestacnost,
            &d.posouzeni_zs_pomoc_pece,
            &d.posouzeni_zs_osetrovani,
            &d.posouzeni_zs_klinicky_nalez,
            &d.posouzeni_zs_soucasna_terapie,
            &d.posouzeni_zs_dg,
            &d.posouzeni_zs_funkcni_postizeni,
            &d.posouzeni_zs_prilohy,
            &d.posouzeni_zs_jmeno_lekare};
}

// Serves both the reply and the save's input. With `as_input` the fields are declared through
// `defaulted`, otherwise through `field`.
void describe_finding(Fields& f, PosouzeniZsData& data, bool as_input) {
    const auto members = members_of(data);
    for (std::size_t i = 0; i < finding_columns.size(); ++i) {
        if (as_input) {
            f.defaulted(finding_columns[i].key, *members[i]);
        } else {
            f.field(finding_columns[i].key, *members[i]);
        }
    }
}

// Builds the select from the column table, with NULL read as an empty text. For
// `posouzeni_zs_lhuta` the part is COALESCE(DATE_FORMAT(posouzeni_zs_lhuta, '%Y-%m-%d'), '') AS
// posouzeni_zs_lhuta.
std::string finding_select() {
    std::vector<std::string> parts;
    for (const auto& c : finding_columns) {
        // The other columns already bear the snake case of their key; `kontaktni_adresa` does not,
        // so it is renamed to `contact_address`.
        const std::string alias(c.key == "contactAddress" ? "contact_address" : c.column);
        parts.push_back(c.is_date ? fmt::format("COALESCE(DATE_FORMAT({}, '%Y-%m-%d'), '') AS {}", c.column, alias)
                                  : fmt::format("COALESCE({}, '') AS {}", c.column, alias));
    }
    return fmt::format("SELECT {} FROM pacienti WHERE id = ?", join(parts, ", "));
}

/// The finding as the form reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_finding_fields() {
    // Built once, at the first call, from the select that also loads the form, so a save compares
    // the same text that the station was shown.
    static const std::vector<ComparedField> fields =
        compared_fields_of(finding_select(), Fields::of<SavePatientPosouzeniZsInput>(),
                           {
                               {"posouzeniZsAdresa", "Příslušná OSSZ (adresát)"},
                               {"posouzeniZsVyzadano", "Vyžádáno dne"},
                               {"posouzeniZsLhuta", "Lhůta do"},
                               {"posouzeniZsJmenoLekare", "Jméno lékaře"},
                               {"contactAddress", "Kontaktní adresa pacienta"},
                               {"posouzeniZsProhlidka", "Druh prohlídky"},
                               {"posouzeniZsOaNo", "Osobní anamnéza a nynější onemocnění"},
                               {"posouzeniZsSubj", "Subjektivní potíže"},
                               {"posouzeniZsSobestacnost", "Soběstačnost"},
                               {"posouzeniZsPomocSobestacnost", "Pomoc při soběstačnosti"},
                               {"posouzeniZsPomocPece", "Pomoc při péči"},
                               {"posouzeniZsOsetrovani", "Ošetřování"},
                               {"posouzeniZsKlinickyNalez", "Klinický nález"},
                               {"posouzeniZsSoucasnaTerapie", "Současná terapie"},
                               {"posouzeniZsDg", "Diagnózy"},
                               {"posouzeniZsFunkcniPostizeni", "Funkční postižení"},
                               {"posouzeniZsPrilohy", "Přílohy"},
                           });
    return fields;
}

// The id is cast because the column is BIGINT UNSIGNED while the item holds a signed number. Equal
// `poradi` values fall back to the id, which keeps the order stable.
constexpr std::string_view addresses_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(popis, '') AS popis, COALESCE(adresa, '') AS adresa, poradi "
    "FROM adresy_posouzeni_zs ORDER BY poradi ASC, id ASC";

// Name of the lock that the default filling and both ways of saving share; a different name in one
// of them would let it run beside the others.
constexpr std::string_view addresses_lock = "adresy_posouzeni_zs";

/// The text between the next `open` and the following `close` after `at`, moving `at` past it.
std::optional<std::string_view> next_between(std::string_view text, std::size_t& at, std::string_view open,
                                             std::string_view close) {
    // `at` moves only when both marks are found, so a failed search leaves it where it was. In
    // "<COL>a</COL>" from 0, the close is found at 6, the result is "a" and `at` becomes 12. The
    // result is a view into `text` and must not outlive it.
    const auto start = text.find(open, at);
    if (start == std::string_view::npos) return std::nullopt;
    const auto end = text.find(close, start + open.size());
    if (end == std::string_view::npos) return std::nullopt;
    at = end + close.size();
    return text.substr(start + open.size(), end - start - open.size());
}

// The pair is replaced first; otherwise each "\r\n" would turn into two line breaks.
std::string one_line_breaks(std::string_view text) {
    return replace_all(replace_all(text, "\r\n", "\n"), "\r", "\n");
}

// The order of the rows becomes `poradi`, counted from 1. The caller holds the lock and the
// transaction.
void insert_defaults(const Db& db, const std::vector<std::pair<std::string, std::string>>& rows) {
    int order = 0;
    for (const auto& [popis, adresa] : rows) {
        db.execute("INSERT INTO adresy_posouzeni_zs (popis, adresa, poradi) VALUES (?, ?, ?)", popis, adresa, ++order);
    }
}

}  // namespace

void PosouzeniZsData::describe(Fields& f) {
    f.record("PosouzeniZsData");
    describe_finding(f, *this, false);
}

void AdresaPosouzeniZsItem::describe(Fields& f) {
    f.record("AdresaPosouzeniZsItem");
    f.defaulted("id", id);
    f.required("popis", popis);
    f.required("adresa", adresa);
    f.defaulted("poradi", poradi);
}

void PosouzeniZsResult::describe(Fields& f) {
    f.field("data", data);
    f.field("addresses", addresses);
}

// The finding's fields are described beside `patientId`, not nested under a key of their own.
void SavePatientPosouzeniZsInput::describe(Fields& f) {
    f.record("SavePatientPosouzeniZsInput");
    f.required("patientId", patient_id);
    describe_finding(f, fields, true);
}

// Scans the text for marks rather than parsing it as XML, and stops at the first row that has no
// closing mark. The first column is taken as the name, the second as the address, and further
// columns are ignored.
std::vector<std::pair<std::string, std::string>> read_assessment_address_export(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t at = 0;
    // The mark is left open so that a row tag with attributes matches too. The rest of that tag
    // stays at the head of `row`, where the search for columns passes over it.
    while (const auto row = next_between(text, at, "<ROW", "</ROW>")) {
        std::vector<std::string> values;
        std::size_t column_at = 0;
        while (const auto column = next_between(*row, column_at, "<COL>", "</COL>")) {
            std::size_t data_at = 0;
            const auto data = next_between(*column, data_at, "<DATA>", "</DATA>");
            // A column without data still adds an empty value, so the address does not slide into
            // the name's place. References are decoded only after the marks are cut out, so a
            // decoded "<" cannot be taken for a tag.
            values.push_back(data ? decode_xml_references(*data) : "");
        }
        if (values.empty()) continue;
        std::string popis = trim(values[0]);
        std::string adresa = values.size() > 1 ? trim(one_line_breaks(values[1])) : "";
        // Skips a row with neither name nor address. A row with just one of them is kept.
        if (popis.empty() && (values.size() == 1 || adresa.empty())) continue;
        rows.emplace_back(std::move(popis), std::move(adresa));
    }
    return rows;
}

void ensure_assessment_addresses_table(const Db& db) {
    // Creating the table and filling it are caught separately, so a failure here does not stop the
    // callers, who go on to their own query.
    failure_of([&] {
        db.ensure_once(
            "adresy_posouzeni_zs",
            {"CREATE TABLE IF NOT EXISTS `adresy_posouzeni_zs` (`id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
             "`popis` VARCHAR(150) NOT NULL COMMENT 'Název / popis příslušné OSSZ (Popis z "
             "Adresy_posouzeni_zs.xml)', `adresa` TEXT NOT NULL COMMENT 'Víceřádková adresa příslušné OSSZ "
             "pro záhlaví sestavy (Adresa z Adresy_posouzeni_zs.xml)', `poradi` INT NOT NULL DEFAULT 1 "
             "COMMENT 'Pořadí zobrazení v číselníku', PRIMARY KEY (`id`), KEY "
             "`idx_adresy_posouzeni_zs_popis` (`popis`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
             "COLLATE=utf8mb4_czech_ci"});
    });
    failure_of([&] {
        // A quick look without the lock, since on most calls the list is already filled. A list
        // that was saved empty counts as unfilled and gets its defaults again.
        if (db.one<std::int64_t>("SELECT COUNT(*) FROM adresy_posouzeni_zs") > 0) return;
        // Two workstations that find the list empty at once would fill it twice.
        const NamedLock lock(db, std::string(addresses_lock));
        // Declared after the lock, so it is destroyed first: the transaction ends before another
        // station can take the lock.
        Transaction transaction(db);
        // Counted again under the lock, because another station may have filled the list after the
        // first count.
        if (db.one<std::int64_t>("SELECT COUNT(*) FROM adresy_posouzeni_zs FOR UPDATE") > 0) return;
        std::vector<std::pair<std::string, std::string>> rows;
        for (const fs::path& place :
             {fs::path("export") / "Adresy_posouzeni_zs.xml", fs::path("..") / "export" / "Adresy_posouzeni_zs.xml"}) {
            std::error_code error;
            // The paths are relative to the working directory, and the first file that exists
            // decides. If it cannot be read or is not valid UTF-8, the second place is not tried
            // and the built-in offices are used. The error code keeps the check itself from
            // throwing.
            if (!fs::exists(place, error)) continue;
            const auto text = platform::try_read_file(place);
            if (text && is_valid_utf8(*text)) rows = read_assessment_address_export(*text);
            break;
        }
        if (rows.empty()) {
            rows = {{"OSSZ Chrudim", "OSSZ Chrudim\n53755 Chrudim"}, {"OSSZ Jihlava", "OSSZ Jihlava\n58601 Jihlava"}};
        }
        insert_defaults(db, rows);
        transaction.commit();
    });
}

namespace {

/// An address that the list read and another station deleted meanwhile is not written anew: the save is refused,
/// naming it, before anything is written.
void refuse_addresses_deleted_elsewhere(const Db& db, const std::vector<AdresaPosouzeniZsItem>& items) {
    // Only ids above 0 name a stored row; an item without one is new and cannot have been deleted
    // elsewhere.
    std::vector<std::int64_t> read_ids;
    for (const AdresaPosouzeniZsItem& item : items)
        if (item.id > 0) read_ids.push_back(item.id);
    // An empty list would give "IN ()", which is not valid SQL.
    if (read_ids.empty()) return;
    // FOR UPDATE holds the found rows until the transaction ends, so none can vanish between this
    // check and the rewrite. The caller must therefore have a transaction open.
    const auto stored = db.all<std::int64_t>(
        fmt::format("SELECT CAST(id AS SIGNED) FROM adresy_posouzeni_zs WHERE id IN ({}) FOR UPDATE",
                    placeholders(read_ids.size())),
        read_ids);
    const std::set<std::int64_t> present(stored.begin(), stored.end());
    // Goes through the items again, not the ids, since the message needs each name as the station
    // sent it.
    std::vector<std::string> gone;
    for (const AdresaPosouzeniZsItem& item : items)
        if (item.id > 0 && !present.contains(item.id)) gone.push_back(fmt::format("„{}“", trim(item.popis)));
    if (gone.empty()) return;
    fail_as(RefusalKind::deleted_elsewhere,
            naming_record(fmt::format("{} {}", gone.size() == 1 ? "Adresáta" : "Adresáty", join(gone, ", ")),
                          deleted_elsewhere));
}

/// An address as the list stores it: trimmed, and named by its first line where it has no name.
AdresaPosouzeniZsItem as_stored(const AdresaPosouzeniZsItem& item) {
    // `poradi` is left at 0, because the save takes the order from the position in the list.
    AdresaPosouzeniZsItem stored{.id = item.id, .popis = trim(item.popis), .adresa = trim(item.adresa)};
    // With no line break, `find` gives npos and the whole address becomes the name. "OSSZ
    // Jihlava\n58601 Jihlava" gives "OSSZ Jihlava".
    if (stored.popis.empty()) stored.popis = trim(stored.adresa.substr(0, stored.adresa.find('\n')));
    return stored;
}

/// Writes the addresses that this station changed from its read, each in its own row: one that another station
/// changed, added or removed meanwhile stays so, unless this station changed the same one.
void save_addresses_as_changed(const Db& db, const std::vector<AdresaPosouzeniZsItem>& items,
                               const std::vector<AdresaPosouzeniZsItem>& read, const ComparedLines& addresses) {
    // Both lists go through `as_stored`, so mere blanks around a text do not count as a change. A
    // blank item is left out of `sent` but not out of `was`, so clearing both texts of an address
    // reaches the merge as its removal.
    std::vector<AdresaPosouzeniZsItem> sent, was;
    for (const AdresaPosouzeniZsItem& item : items)
        if (!trim_view(item.popis).empty() || !trim_view(item.adresa).empty()) sent.push_back(as_stored(item));
    for (const AdresaPosouzeniZsItem& item : read) was.push_back(as_stored(item));
    const ComparedList<AdresaPosouzeniZsItem> list{
        .key = [](const AdresaPosouzeniZsItem& item) { return std::optional(item.id); },
        .name = [](const AdresaPosouzeniZsItem& item) { return item.popis; },
        .words = {.member = "Adresu", .at_member = "U adresy", .from = "ze seznamu", .list = "items"}};
    // Read inside the caller's lock and transaction, so the merge works on rows that no other save
    // of the list is changing.
    const auto stored = read_declared(db, addresses, {}, list);
    const auto merged = merge_compared(sent, was, stored, list.as_declared(addresses));
    // Collects the ids of merged members that already have a row; added ones have none to protect
    // from the delete below.
    std::set<std::int64_t> kept;
    for (const auto& each : merged)
        if (each.origin != MergedMember::Origin::added) kept.insert(each.member.id);
    // A stored row that the merge did not keep is deleted.
    for (const ListMember& address : stored)
        if (!kept.contains(*address.key)) db.execute("DELETE FROM adresy_posouzeni_zs WHERE id = ?", *address.key);
    // The place in the merged list becomes `poradi`, so kept rows are updated even where their
    // texts are unchanged. Merged ids 7 and 3 get 1 and 2.
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const AdresaPosouzeniZsItem& item = merged[i].member;
        const auto order = static_cast<std::int64_t>(i + 1);
        if (merged[i].origin == MergedMember::Origin::added) {
            // An added address is inserted under the key that the merge carries for it, not under
            // `item.id`.
            db.execute("INSERT INTO adresy_posouzeni_zs (id, popis, adresa, poradi) VALUES (?, ?, ?, ?)", merged[i].key,
                       item.popis, item.adresa, order);
        } else {
            db.execute("UPDATE adresy_posouzeni_zs SET popis = ?, adresa = ?, poradi = ? WHERE id = ?", item.popis,
                       item.adresa, order, item.id);
        }
    }
}

}  // namespace

// Returns the patient's finding together with the list of offices. The list is made ready first,
// so that a first call already offers the defaults.
PosouzeniZsResult get_patient_posouzeni_zs(Call& call, std::int64_t patient_id) {
    const Db db = call.db();
    ensure_assessment_addresses_table(db);
    PosouzeniZsResult result;
    static const std::string select = finding_select();
    // Without a patient the addressees alone are asked for.
    if (patient_id >= 1) {
        auto found =
            db.on_failure("Chyba při načítání dat pro posouzení ZS: ").first<PosouzeniZsData>(select, patient_id);
        // An empty form would pass for the finding of a patient who is there.
        if (!found) fail_gone("Pacienta mezitím smazala jiná stanice; nález pro posouzení ZS se nenačetl.");
        result.data = std::move(*found);
    }
    // A failure to load the offices leaves that list empty and still returns the finding, whereas
    // a failure to load the finding itself is reported.
    failure_of([&] { result.addresses = db.all<AdresaPosouzeniZsItem>(addresses_select); });
    return result;
}

// With `read`, the station's changes are merged into the stored list; without it, the stored list
// is replaced by `items`. Both ways return the list as stored afterwards, with its new ids and
// order.
std::vector<AdresaPosouzeniZsItem> save_adresy_posouzeni_zs(
    Call& call, const std::vector<AdresaPosouzeniZsItem>& items,
    const std::optional<std::vector<AdresaPosouzeniZsItem>>& read) {
    const Db db = call.db();
    ensure_assessment_addresses_table(db);
    if (read) {
        const NamedLock lock(db, std::string(addresses_lock));
        Transaction transaction(db);
        save_addresses_as_changed(db.on_failure("Chyba při ukládání adresy OSSZ: "), items, *read,
                                  call.declared("items"));
        transaction.commit();
        // Read after the commit but before the lock is released, as the locals are destroyed only
        // once the result is built.
        return db.on_failure("Chyba při načítání adres OSSZ: ").all<AdresaPosouzeniZsItem>(addresses_select);
    }
    {
        // All of the new list or the old one: a failed insert must not leave it emptied or halved.
        const NamedLock lock(db, std::string(addresses_lock));
        Transaction transaction(db);
        // Must run before the DELETE, which would leave no row to check against.
        refuse_addresses_deleted_elsewhere(db.on_failure("Chyba při aktualizaci adres OSSZ: "), items);
        db.on_failure("Chyba při aktualizaci adres OSSZ: ").execute("DELETE FROM adresy_posouzeni_zs");
        const Db inserts = db.on_failure("Chyba při ukládání adresy OSSZ: ");
        // Each address keeps its id, so that a list read before this save still names it.
        std::set<std::int64_t> kept_ids;
        // `poradi` follows the position in `items`, so a skipped blank leaves a gap: a name, a
        // blank and a name are stored as 1 and 3.
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string popis = trim(items[i].popis);
            const std::string adresa = trim(items[i].adresa);
            if (popis.empty() && adresa.empty()) continue;
            if (popis.empty()) popis = trim(adresa.substr(0, adresa.find('\n')));
            std::optional<std::int64_t> id;
            // An id is reused once. A repeated id, or one that is not above 0, stays empty and the
            // column's AUTO_INCREMENT gives a new one: ids 5, 5, 0 keep 5 for the first item only.
            if (items[i].id > 0 && kept_ids.insert(items[i].id).second) id = items[i].id;
            inserts.execute("INSERT INTO adresy_posouzeni_zs (id, popis, adresa, poradi) VALUES (?, ?, ?, ?)", id,
                            popis, adresa, static_cast<std::int64_t>(i + 1));
        }
        transaction.commit();
    }
    return db.on_failure("Chyba při načítání adres OSSZ: ").all<AdresaPosouzeniZsItem>(addresses_select);
}

// Turns the finding into column assignments, checks that the patient exists, then lets the
// comparison with `read` and the stored row govern the update.
void save_patient_posouzeni_zs(Call& call, const SavePatientPosouzeniZsInput& input,
                               const std::optional<SavePatientPosouzeniZsInput>& read) {
    const Db db = call.db().on_failure("Chyba při ukládání Lékařského nálezu pro posouzení ZS: ");
    // Copied because `members_of` needs a finding it may change, while the input is const.
    PosouzeniZsData data = input.fields;
    const auto members = members_of(data);
    Assignments values;
    for (std::size_t i = 0; i < finding_columns.size(); ++i) {
        const std::string& text = *members[i];
        if (finding_columns[i].is_date) {
            values.push_back({finding_columns[i].column, normalize_date_iso(text)});
        } else {
            values.push_back({finding_columns[i].column, trim_non_empty(text)});
        }
    }
    // Asked before the update, so that a patient deleted meanwhile is refused by that reason.
    if (!db.exists("SELECT 1 FROM pacienti WHERE id = ?", input.patient_id))
        fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
    StoredComparison(input, read, compared_finding_fields())
        .update(db, "pacienti", values, "id = ?", {input.patient_id});
}

// Lets the command table declare the same fields that the save compares.
const std::vector<ComparedField>& finding_compared_fields() {
    return compared_finding_fields();
}

const std::vector<ComparedField>& address_compared_fields() {
    // The expressions match those of `addresses_select`, so a NULL compares as the empty text that
    // the station read.
    static const std::vector<ComparedField> fields = {
        {"popis", "Název", "COALESCE(popis, '')"},
        {"adresa", "Adresa", "COALESCE(adresa, '')"},
    };
    return fields;
}

}  // namespace talvoran::medical_reports
