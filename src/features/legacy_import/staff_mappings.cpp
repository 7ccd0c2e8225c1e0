/*
 * Describes how three tables are filled from the export: workplaces, user accounts, and the links
 * between the two. Each mapping pairs columns with small functions that take one export row and
 * give one value. The helpers above the mappings cover what plain text and integer columns can't:
 * card types, certificates, passwords and the list of workplaces. The link rows look accounts up
 * by name in the database, so the accounts must be written before the first link row is built.
 * Both steps take the name from the same helper, which keeps the lookup in line with what was
 * stored.
 */
#include <array>
#include <tuple>
#include <utility>

#include "core/text.h"
#include "crypto/passwords.h"
#include "db/stored_secrets.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// Used twice for each service password: as the cut in UTF-16 units and as the length handed to
// `seal_secret`. The two must stay the same number.
constexpr std::size_t longest_password = 255;

// Looks only for something other than blanks. A lone "?" counts as present here, although
// `text_value` reads it as NULL.
bool has(const ExportRow& row, std::string_view field) {
    return !trim_view(row.get(field)).empty();
}

/// The card that a user's patients open with: the older program's wording, by its beginning.
std::string card_type(std::string_view given) {
    // The first prefix that fits wins. `fold_case` levels letter case but keeps accents, so "Ocni"
    // and "Domaci" need entries of their own beside "Oční" and "Domácí". "Praktický" needs one
    // too, because it parts from "Praktik" at the seventh letter.
    static const std::array<std::pair<std::string_view, std::string_view>, 13> prefixes = {{
        {"Diabetolog", "Diabetolog"},
        {"Gynekolog", "Gynekolog"},
        {"Oční", "Oční"},
        {"Ocni", "Oční"},
        {"Internist", "Internista"},
        {"Interna", "Internista"},
        {"Ortoped", "Ortoped"},
        {"Stomatolog", "Stomatolog"},
        {"Praktik", "Praktik"},
        {"Praktický", "Praktik"},
        {"Domácí", "Domácí péče"},
        {"Domaci", "Domácí péče"},
        {"Psychiatr", "Psychiatr"},
    }};
    // Folded on both sides, so "ORTOPEDIE" becomes "ortopedie", begins with "ortoped" and gives
    // "Ortoped".
    const std::string folded = fold_case(trim(given));
    for (const auto& [prefix, type] : prefixes) {
        if (folded.starts_with(fold_case(prefix))) return std::string(type);
    }
    // Reached by an empty field as well as by wording that no prefix fits.
    return "Ortoped";
}

/// The older program keeps a certificate's name in one field and its content in another, but not always in the same
/// one: a text too long for a name is the content.
bool swapped(const ExportRow& row, std::string_view name_field) {
    // Exactly 255 characters still pass as a name, which is also the length that
    // `certificate_name` cuts to.
    return char_count(trim_view(row.get(name_field))) > 255;
}

// Must ask `swapped` about the same name field as `certificate_content` does. The two then pick
// opposite fields: with 300 characters in the name field, this column takes the content field and
// the other one takes the name field.
ColumnValue certificate_name(std::string_view name_field, std::string_view content_field) {
    // The lambda copies the views, not their characters, so the field names must outlive the
    // mapping. String literals do.
    return [=](const ExportRow& row, ImportContext&) {
        return Param(text_value(row.get(swapped(row, name_field) ? content_field : name_field), 255));
    };
}

// The mirror image of `certificate_name`. No limit is passed, since content cut short would be
// useless as a certificate.
ColumnValue certificate_content(std::string_view name_field, std::string_view content_field) {
    return [=](const ExportRow& row, ImportContext&) {
        return Param(text_value(row.get(swapped(row, name_field) ? name_field : content_field)));
    };
}

/// A password of an outside service, sealed as the account screens store it.
ColumnValue service_password(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        // Trimmed, freed of control characters and cut before sealing, because none of that can be
        // done to the sealed form afterwards.
        const Value password = text_value(row.get(field), longest_password);
        // An empty field or "?" leaves here, so no sealed value is made for a password that does
        // not exist.
        if (!password) return Param();
        return Param(seal_secret(*context.db, *password, longest_password));
    };
}

/// The login password, hashed: the export keeps it in the clear.
Param login_password(const ExportRow& row, ImportContext&) {
    // Hashed without a length limit, but after the trimming of `text_value`: "abc" with a blank
    // behind it gives the hash of "abc". An absent password is stored as empty text, not as the
    // hash of an empty one.
    const Value password = text_value(row.get("Heslo"));
    return password ? Param(hash_user_password(*password)) : Param("");
}

// Both the `username` column and the lookup in `workplace_links` call this. The cut to 80 units
// and the fallback have to be the same in both, or a long name would be stored in one form and
// searched for in another.
std::string user_name(const ExportRow& row) {
    return text_or(row.get("Uživatel"), "user", 80);
}

/// The links to the workplaces that the user makes batches for, beside the default one.
std::vector<Params> workplace_links(const ExportRow& row, ImportContext& context) {
    // The accounts are all written by now: their ids are read once, not once a user.
    auto [accounts, first_use] = context.id_maps.try_emplace("uzivatele by name");
    // `try_emplace` reports true only when it has just made the entry, so the query runs for the
    // first user and later rows reuse the filled map. Asking for this map before the accounts are
    // written would freeze an incomplete list.
    if (first_use) {
        for (const auto& [name, id] : context.db->all<std::tuple<std::string, std::int64_t>>(
                 "SELECT username, CAST(id AS SIGNED) FROM uzivatele"))
            accounts->second.set(name, id);
    }
    const auto user = accounts->second.find(user_name(row));
    // Without an account id there is nothing to link, so the row adds nothing.
    if (!user) return {};
    // Read with the same fallback as the `pracoviste_id` column. It comes out in the same plain
    // form as the pieces below, so comparing texts is enough: "01" and "1" both become "1".
    const Value default_workplace = integer_value(row.get("Pracoviště"), "1");
    // Each entry holds its values in the order of the mapping's columns: user, workplace, whether
    // it is the default.
    std::vector<Params> links;
    std::string_view rest = row.get("Výběr pracovišť pro dávky");
    while (!rest.empty()) {
        // Any one separator ends a piece, so two in a row give an empty piece between them. "1,
        // 2;3" is split into "1", "", "2" and "3".
        const std::size_t end = rest.find_first_of("\r\n,; \t");
        const std::string_view piece = rest.substr(0, end);
        // After the last piece `end` is `npos`; the remainder is then set empty, which ends the
        // loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Drops empty and unreadable pieces. What remains is a whole number of at most two
        // thousand million in size, so `std::stoll` cannot fail on it.
        if (const Value workplace = integer_value(piece))
            links.push_back({*user, std::stoll(*workplace), *workplace == default_workplace});
    }
    return links;
}

}  // namespace

std::vector<TableMapping> staff_mappings() {
    std::vector<TableMapping> mappings;
    // Workplaces and accounts are updated in place: their ids are referred to everywhere, and they carry settings
    // of the cash desk and the services that the export knows nothing of.
    mappings.push_back({
        .file = "Pracoviste.xml",
        .table = "pracoviste",
        .schema = {"ALTER TABLE `pracoviste` ADD COLUMN IF NOT EXISTS `ulice` VARCHAR(150) NULL, ADD COLUMN IF NOT "
                   "EXISTS `psc` VARCHAR(10) NULL, ADD COLUMN IF NOT EXISTS `obec` VARCHAR(100) NULL, ADD COLUMN IF "
                   "NOT EXISTS `telefon` VARCHAR(50) NULL, ADD COLUMN IF NOT EXISTS `id_pracoviste_ext` VARCHAR(50) "
                   "NULL"},
        .emptied = false,
        .update_in_place = true,
        .columns = {{"id", integer("Číslo pracoviště", "1")},
                    {"legacy_uid", text("Přeneseno", 64)},
                    {"icz", text_else("IČZ", "00000000", 8)},
                    {"icp", text_else("IČP", "00000000", 8)},
                    {"pcz", text("XXXT03", 10)},
                    {"ico", text("IČO", 15)},
                    {"odbornost_kod", text_else("Odbornost", "001", 3)},
                    {"odbornost_preskripce", text("Odbornost pro preskripci", 3)},
                    {"nazev", text_else("Název", "Ambulance", 150)},
                    {"typ_pracoviste", text_else("Typ", "Ambulance", 50)},
                    {"variabilni_symbol", text("VS", 20)},
                    {"jmenovka_pracoviste", text("Jmenovka pracoviště")},
                    {"ulice", text("XXXD1", 150)},
                    {"psc", text("XXXD2", 10)},
                    {"obec", text("XXXD3", 100)},
                    {"telefon", text("XXXI1", 50)},
                    {"id_pracoviste_ext", text("XXXN05", 50)}},
    });
    // A row without a user name is left out, since the link rows find accounts by that name. Each
    // certificate's pair of fields feeds two columns, and both must be given the fields in the
    // same order. The workplace list is kept here as text and read again, piece by piece, for the
    // links.
    mappings.push_back({
        .file = "Uzivatele.xml",
        .table = "uzivatele",
        .schema = {"ALTER TABLE `uzivatele` ADD COLUMN IF NOT EXISTS `vyber_pojistoven_davky` TEXT NULL, ADD COLUMN IF "
                   "NOT EXISTS `vyber_typu_davek` TEXT NULL, ADD COLUMN IF NOT EXISTS `vyber_typu_pojisteni_davky` "
                   "TEXT NULL, ADD COLUMN IF NOT EXISTS `vyber_pracovist_davky` TEXT NULL, ADD COLUMN IF NOT EXISTS "
                   "`informovany_souhlas` TEXT NULL, ADD COLUMN IF NOT EXISTS `parametry_tisku` TEXT NULL, ADD COLUMN "
                   "IF NOT EXISTS `rychla_sestava` VARCHAR(150) NULL, ADD COLUMN IF NOT EXISTS `horni_zalozka` "
                   "VARCHAR(60) NULL, ADD COLUMN IF NOT EXISTS `dolni_zalozka` VARCHAR(60) NULL, ADD COLUMN IF NOT "
                   "EXISTS `maximalizovat_okno` BOOLEAN NOT NULL DEFAULT FALSE, ADD COLUMN IF NOT EXISTS "
                   "`sort_poradi` VARCHAR(60) NULL"},
        .emptied = false,
        .update_in_place = true,
        .columns = {{"legacy_id", legacy_id("ID")},
                    {"username", [](const ExportRow& row, ImportContext&) { return Param(user_name(row)); }},
                    {"password_hash", login_password},
                    {"cele_jmeno", text_else_field("Celé jméno uživatele", "Uživatel", 150)},
                    {"kategorie_role", text_else("Kategorie", "Lékař", 50)},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"vychozi_typ_karty",
                     [](const ExportRow& row, ImportContext&) { return Param(card_type(row.get("Karta"))); }},
                    {"telefon", text("Telefon", 50)},
                    {"email", text("Email", 150)},
                    {"prava", text("Práva")},
                    {"pracovnik_pro_cesty", text("Pracovník pro cesty", 30)},
                    {"erp_rezim", text_else("Erp Režim", "Vypnuto", 20)},
                    {"erp_kod_pracoviste", text("Erp Kód pracoviště", 50)},
                    {"erp_kod_lekare", text("Erp Kód lékaře", 50)},
                    {"erp_heslo_uctu", service_password("Erp Heslo účtu")},
                    {"erp_nazev_ca", certificate_name("Erp Název CA", "XXXT13")},
                    {"erp_heslo_ca", service_password("Erp Heslo CA")},
                    {"erp_cert_ca_data", certificate_content("Erp Název CA", "XXXT13")},
                    {"erp_nazev_ssl", certificate_name("Erp Název SSL", "XXXT16")},
                    {"erp_heslo_ssl", service_password("Erp Heslo SSL")},
                    {"erp_cert_ssl_data", certificate_content("Erp Název SSL", "XXXT16")},
                    {"sukl_kraj_kod", text("XXXT18", 10)},
                    {"nahled_receptu", flag("Náhled receptu", true)},
                    {"epn_rezim", text_else("Epn Režim", "Vypnuto", 20)},
                    {"epn_icpe", text("Epn IČPE", 40)},
                    {"epn_kod_ssz", text("Epn KodSSZ", 10)},
                    {"vyber_pojistoven_davky", text("Výběr pojišťoven pro dávky")},
                    {"vyber_typu_davek", text("Výběr typů dávek pro dávky")},
                    {"vyber_typu_pojisteni_davky", text("Výběr typů pojištění pro dávky")},
                    {"vyber_pracovist_davky", text("Výběr pracovišť pro dávky")},
                    {"informovany_souhlas", text("Informovaný souhlas")},
                    {"parametry_tisku", text("Parametry")},
                    {"rychla_sestava", text("Rychlá sestava", 150)},
                    {"horni_zalozka", text("Horní záložka", 60)},
                    {"dolni_zalozka", text("Dolní záložka", 60)},
                    {"maximalizovat_okno", flag("Maximalizovat okno")},
                    {"sort_poradi", text("Sort", 60)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return has(row, "Uživatel"); },
        .skipped = because("účet bez uživatelského jména: nepřevzat"),
        .named_by = {"Celé jméno"},
    });
    // Every account is linked to its default workplace, then to those it makes batches for.
    mappings.push_back({
        .file = "Uzivatele.xml",
        .table = "uzivatele_pracoviste",
        .schema = {"CREATE TABLE IF NOT EXISTS `uzivatele_pracoviste` (`uzivatel_id` BIGINT UNSIGNED NOT NULL, "
                   "`pracoviste_id` INT UNSIGNED NOT NULL, `je_vychozi` BOOLEAN NOT NULL DEFAULT FALSE, PRIMARY KEY "
                   "(`uzivatel_id`, `pracoviste_id`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
                   "COLLATE=utf8mb4_czech_ci"},
        .emptied = false,
        .verb = "INSERT IGNORE INTO",
        .before_rows = {"INSERT IGNORE INTO `uzivatele_pracoviste` (`uzivatel_id`, `pracoviste_id`, `je_vychozi`) "
                        "SELECT `id`, `pracoviste_id`, TRUE FROM `uzivatele` WHERE `pracoviste_id` IS NOT NULL"},
        .columns = {{"uzivatel_id", {}}, {"pracoviste_id", {}}, {"je_vychozi", {}}},
        .keep = [](const ExportRow& row,
                   const ImportContext&) { return has(row, "Uživatel") && has(row, "Výběr pracovišť pro dávky"); },
        .rows_of = workplace_links,
    });
    // The links stand last because their `before_rows` statement and `workplace_links` both read
    // `uzivatele`. With default workplace 1 and the list "1,2", the statement writes workplace 1
    // as the default. The row for 1 then repeats the primary key and is ignored, and 2 is added as
    // not default.
    return mappings;
}

}  // namespace talvoran::legacy_import
