/*
 * Declares, as data for the import engine, how the older program's patients and the records that
 * hang on them become rows. Scans of the diagnoses, visits and outpatient procedures run first and
 * leave in the shared ImportContext what a patient or diagnosis row needs from other files. The
 * patients come next: as each row is made, its new id goes into the "pacienti" map, and a relative
 * named in the record is held back for the contacts. The mappings that follow find their patient
 * through that map, so they have to be written after the patients. Small helpers above the
 * mappings settle alternative field names, birth numbers, diagnosis numbering and document
 * extensions.
 */
#include <fmt/format.h>

#include <utility>

#include "core/dates.h"
#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// Gives the key under which the scans store facts about a patient and under which the rows look
// them up. Both sides have to go through it: "Ab1 " in one file and "ab1" in another then meet
// under one key, while a lookup with the raw text would miss.
std::string key_of(std::string_view legacy_id) {
    return fold_case(trim(legacy_id));
}

/// The first of the fields whose value is not blank, trimmed.
std::string first_filled(const ExportRow& row, std::initializer_list<std::string_view> names) {
    // The order of the names is their priority, so a caller puts the preferred field first.
    for (const std::string_view name : names) {
        // A field of blanks alone counts as unfilled and the search goes on to the next name,
        // which is why the value is trimmed before the test and not after it.
        if (auto value = trim(row.get(name)); !value.empty()) return value;
    }
    // With all the fields blank the result is empty text, not an error; is_standing_diagnosis
    // relies on that to tell a record without a code.
    return {};
}

/// A patient by the older program's id, taken from the first of the fields that has one.
ColumnValue patient_by_any(std::initializer_list<std::string_view> fields) {
    // The names are copied into a vector because the array behind an initializer_list is gone once
    // this function returns, while the lambda lives on in the mapping. The views in the vector
    // still point at the text that the caller passed, so callers have to pass string literals or
    // other text that outlives the mapping.
    return [fields = std::vector<std::string_view>(fields)](const ExportRow& row, ImportContext& context) {
        // Looked up with find because indexing would add an empty map to the context. Without a
        // map of patients the column is NULL.
        const auto patients = context.id_maps.find("pacienti");
        if (patients == context.id_maps.end()) return Param();
        for (const std::string_view field : fields) {
            // The first field with a value decides. When its id is not in the map, the row gets no
            // patient, and the remaining fields are not tried: with "Id pacienta" unknown, a known
            // "IdPacienta" in the same record does not help.
            if (const auto id = row.get(field); !id.empty()) return Param(patients->second.find(id));
        }
        // Reached when none of the fields has a value.
        return Param();
    };
}

/// A birth number of digits and separators gets its slash after the date part. One with any other character is kept
/// as written and named among the omissions: its digits alone would make another person's number.
std::string birth_number(const ExportRow& row, ImportContext& context) {
    // The name of the field is kept, not just its value, so that an omission noted below names the
    // field that the number really came from. "RČ10" is read only when "RČ" is blank.
    const std::string_view field = trim_view(row.get("RČ")).empty() ? "RČ10" : "RČ";
    const std::string number = trim(row.get(field));
    // A number that already has a slash is taken as it stands, without a look at its other
    // characters or its length, and gives no omission.
    if (number.find('/') != std::string::npos) return number;
    // Digits are gathered while spaces, tabs, dots and hyphens are passed over. The test goes byte
    // by byte, so a dash or space from outside ASCII counts as a foreign character.
    std::string digits;
    bool foreign = false;
    for (const char c : number) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ' ' && c != '\t' && c != '.' && c != '-')
            foreign = true;
    }
    if (foreign) {
        // The example has to lead a person back to the record, so it gives the number as written
        // and then the name and id as far as they are known: with both, the brackets hold "surname
        // first name, Id 12"; with the id alone, "Id 12"; with neither, there are no brackets. The
        // outer trim removes the space left over when one part of the name is blank.
        const std::string patient =
            trim(fmt::format("{} {}", trim_view(row.get("Příjmení")), trim_view(row.get("Jméno"))));
        const auto id = trim_view(row.get("Id"));
        std::string example = "„" + number + "“";
        if (!patient.empty() || !id.empty())
            example += fmt::format(" ({}{}{})", patient, !patient.empty() && !id.empty() ? ", " : "",
                                   id.empty() ? "" : "Id " + std::string(id));
        // The note does not stop the record: the patient is still imported, with the number as
        // written. Since each call may add to the count, the function should run once for a row.
        context.omissions.note(context.file, field,
                               "rodné číslo obsahuje jiné znaky než číslice a oddělovače: převzato, jak je zapsáno",
                               example);
        return number;
    }
    // A slash is put in only where there are 9 or 10 digits. Any other count, none included, comes
    // back as written with its separators, because the place of the slash would then be a guess.
    if (digits.size() != 9 && digits.size() != 10) return number;
    // The first six digits go before the slash and the other three or four after it: "850101 1234"
    // becomes "850101/1234", and "850101.123" becomes "850101/123".
    return digits.substr(0, 6) + "/" + digits.substr(6);
}

// Gives "Z" for "Ž" in either letter case. Other text passes through trimmed, blank included, and
// the column's own limit of 1 then cuts it.
std::string sex(const ExportRow& row) {
    const std::string sex = trim(row.get("Pohlaví"));
    return sex == "Ž" || sex == "ž" ? "Z" : sex;
}

/// "1 - svobodný" and "1-svobodný" keep only their code.
std::string marital_status(const ExportRow& row) {
    // The length test comes first because it also guards status[1]: with three characters there
    // are at least two bytes to read. It leaves short values whole, so "1" and "1-" stay as they
    // are. "12 - x" stays whole too, since its second character is neither a space nor a hyphen.
    const std::string status = trim(row.get("Rodinný stav"));
    const bool coded =
        char_count(status) >= 3 && status[0] >= '0' && status[0] <= '9' && (status[1] == ' ' || status[1] == '-');
    return coded ? status.substr(0, 1) : status;
}

// Decides which diagnoses become rows, both for the scan that numbers them and for the mapping
// that writes them. The two have to agree on each record: if one counted a record that the other
// refused, the numbers after it would shift and the primary mark would land on another diagnosis.
bool is_standing_diagnosis(const ExportRow& row) {
    return row.get_any({"Do", "Datum do"}).empty() && !first_filled(row, {"Kód", "Diagnóza", "Dg"}).empty();
}

// Read both when the scan stores a patient's primary diagnosis and when a row asks for it, so that
// the two see the same patient for the same record.
std::string_view diagnosis_patient(const ExportRow& row) {
    return row.get_any({"Id pacienta", "IdPacienta"});
}

/// Finds each patient's primary diagnosis: the first marked so, else the first of all.
FileScan primary_diagnoses() {
    // Reads the diagnoses once before any patient or diagnosis is written, because whether a row
    // is primary may depend on a later record: the first diagnosis of a patient loses its place if
    // a marked one follows.
    return {"Diagnozy.xml", [](const ExportRow& row, ImportContext& context) {
                // Records that will not become rows leave before the counter moves, which keeps
                // the count in step with the row numbers of the written table.
                if (!is_standing_diagnosis(row)) return;
                // Numbered as the diagnoses will be written, so that the rows need no ids of their own to match.
                const std::int64_t row_number = ++context.patients.standing_diagnoses;
                // The counter has already moved on here, so a record that is passed over for want
                // of a patient or a code still uses up its number, as its row will when it is
                // written.
                const std::string patient = key_of(diagnosis_patient(row));
                const std::string code = first_filled(row, {"Kód", "Diagnóza"});
                if (patient.empty() || code.empty()) return;
                context.diagnoses.add(code, row.get("Název"));
                // The type is compared without regard to letter case or surrounding blanks, so
                // "Hlavní " marks a primary diagnosis too.
                const bool marked = fold_case(trim(row.get("Typ"))) == "hlavní";
                // A new patient gets an empty entry here, and the next line fills it in at once.
                // For a patient already known, the entry is left alone and first is false.
                auto [found, first] = context.patients.primary_diagnoses.try_emplace(patient);
                // A marked diagnosis replaces an unmarked one, but not another marked one. If a
                // patient's diagnoses are rows 4 (unmarked), 7 (marked) and 9 (marked), row 4 is
                // entered first, 7 takes its place and 9 changes nothing, so 7 is primary.
                if (first || (marked && !found->second.marked_primary)) found->second = {row_number, marked};
            }};
}

// Keeps each patient's latest day in a map that is shared by all files scanned this way, so the
// result is the latest over the visits and the procedures together, whichever file is read first.
// The flag makes the scan gather secondary diagnosis codes as well.
FileScan latest_visits(std::string_view file, bool harvests_diagnoses) {
    return {file, [harvests_diagnoses](const ExportRow& row, ImportContext& context) {
                // Comes before the checks on patient and day, so a code is gathered even from a
                // record that cannot count as a visit.
                if (harvests_diagnoses) context.diagnoses.add(row.get("Vedlejší diagnóza"));
                const std::string patient = key_of(row.get("Id pacienta"));
                const auto day = parse_date(row.get("Datum"));
                // A record without a patient or a readable date says nothing about a latest visit
                // and is passed over without an omission.
                if (patient.empty() || !day) return;
                auto [found, first] = context.patients.latest_visits.try_emplace(patient, *day);
                // The days are compared as text. This gives the order of dates because they have
                // the form "YYYY-MM-DD" with leading zeros: "2023-09-30" sorts before
                // "2023-10-01".
                if (!first && *day > found->second) found->second = *day;
            }};
}

/// The relative that a patient's own record names, for the contacts.
Params relative(const ExportRow& row, std::int64_t patient_id) {
    // The values have no names here; they match the columns of the "pacient_kontakty" mapping by
    // position. A column added, removed or moved there needs the same change in this list, or the
    // values land in the wrong columns. The first value is NULL because a relative has no
    // identifier of its own in the older program; the other NULL stands in the place of the
    // e-mail, and "Aktivní" in that of the status.
    return {Param(),
            Param(patient_id),
            Param(text_or(trim(row.get("Příbuzný Příjmení")), "", 100)),
            Param(text_value(row.get("Příbuzný Jméno"), 100)),
            Param(text_value(row.get("Příbuzný Vztah"), 50)),
            Param(text_value(row.get("Příbuzný Ulice"), 150)),
            Param(text_value(row.get("Příbuzný Obec"), 100)),
            Param(text_value(row.get("Příbuzný PSČ"), 10)),
            Param(text_value(row.get("Příbuzný Spojení"), 50)),
            Param(),
            Param("Aktivní")};
}

// The codes are text with two digits and are matched as such, so "01" finds its icon while "1"
// does not.
constexpr std::pair<std::string_view, std::string_view> dental_icons[] = {
    {"01", "caries"},       {"02", "filling"},     {"03", "unerupted"},     {"04", "to_extract"}, {"05", "extracted"},
    {"06", "crown"},        {"07", "inlay"},       {"08", "post_inlay"},    {"09", "denture"},    {"10", "healthy"},
    {"11", "veneer_crown"}, {"12", "cast_pontic"}, {"13", "veneer_pontic"}, {"14", "gangrene"},
};

// The result points at text that lasts as long as the program, so it stays valid after the key is
// gone. A code outside the table gives "custom", never empty text.
std::string_view dental_icon(std::string_view key) {
    for (const auto& [code, icon] : dental_icons) {
        if (code == key) return icon;
    }
    return "custom";
}

// The one place that decides which field holds the path. The stored path, the check for an
// extension and the type derived from it all start here and so speak of the same file.
std::string document_path(const ExportRow& row) {
    return first_filled(row, {"XXXT03", "C_Soubor"});
}

/// The extension of the document's file, which the document is dropped without.
std::string document_extension(const ExportRow& row) {
    // Works on the last part of the path only, so that a dot in a folder's name is not taken for
    // the start of an extension: "scans.old/letter" has none. Both kinds of slash separate
    // folders.
    const std::string path = document_path(row);
    const std::size_t separator = path.find_last_of("/\\");
    const std::string name =
        separator == std::string::npos || separator + 1 == path.size() ? path : trim(path.substr(separator + 1));
    const std::size_t dot = name.find_last_of('.');
    // A name whose only dot is its first character, such as ".profile", counts as having no
    // extension, the same as a name without a dot.
    if (dot == std::string::npos || dot == 0) return {};
    // Takes what follows the last dot: "report.tar.gz" gives "gz". A name that ends in a dot gives
    // empty text, and the document is then refused like one without a dot.
    return trim(name.substr(dot + 1));
}

// Receipts and driving-licence assessments are not in the export, so they stay; they follow their patients to the
// new ids by birth number, and point at none when not exactly one imported patient has it.
const std::vector<std::string_view> previous_patients = {
    "DROP TEMPORARY TABLE IF EXISTS `import_puvodni_pacienti`",
    "CREATE TEMPORARY TABLE `import_puvodni_pacienti` (`id` BIGINT UNSIGNED NOT NULL PRIMARY KEY, `rc` VARCHAR(12) "
    "NOT NULL) ENGINE=InnoDB",
    "INSERT INTO `import_puvodni_pacienti` (`id`, `rc`) SELECT `id`, COALESCE(`rc_bez_lomitka`, '') FROM `pacienti` "
    "WHERE `id` IN (SELECT `pacient_id` FROM `pokladni_doklady`) OR `id` IN (SELECT `pacient_id` FROM "
    "`npez_posudky_zadanky`)"};
// Needs the new patients in place and the copy of the old ones made before the emptying. A receipt
// of old patient 57 is led through the copied birth number to the new patient with that number,
// say 3. The result is 0 when the old patient was not copied, had no number, or when no new
// patient or more than one has it. MIN does not choose between patients, since HAVING admits only
// groups of one. The copy is a temporary table, visible to its own connection alone, so these
// statements have to run on the connection that made it; it is dropped last because both updates
// read it.
const std::vector<std::string_view> patients_followed = {
    "UPDATE `pokladni_doklady` d LEFT JOIN `import_puvodni_pacienti` o ON o.`id` = d.`pacient_id` LEFT JOIN (SELECT "
    "`rc_bez_lomitka` AS `rc`, MIN(`id`) AS `id` FROM `pacienti` WHERE `rc_bez_lomitka` <> '' GROUP BY "
    "`rc_bez_lomitka` HAVING COUNT(*) = 1) n ON n.`rc` = o.`rc` SET d.`pacient_id` = COALESCE(n.`id`, 0)",
    "UPDATE `npez_posudky_zadanky` d LEFT JOIN `import_puvodni_pacienti` o ON o.`id` = d.`pacient_id` LEFT JOIN "
    "(SELECT `rc_bez_lomitka` AS `rc`, MIN(`id`) AS `id` FROM `pacienti` WHERE `rc_bez_lomitka` <> '' GROUP BY "
    "`rc_bez_lomitka` HAVING COUNT(*) = 1) n ON n.`rc` = o.`rc` SET d.`pacient_id` = COALESCE(n.`id`, 0)",
    "DROP TEMPORARY TABLE `import_puvodni_pacienti`"};

// Writes the patients and fills the map through which the other records find them. The new ids are
// the row numbers, not values handed out by the database, so the map can be filled without asking
// it. The schema statement can be repeated on later imports, because IF NOT EXISTS passes over the
// columns already there.
TableMapping patients() {
    return {
        .file = "Pacienti.xml",
        .table = "pacienti",
        .schema =
            {"ALTER TABLE `pacienti` ADD COLUMN IF NOT EXISTS `parodontopatie` TEXT NULL, ADD COLUMN IF NOT EXISTS"
             " `onkologie` TEXT NULL, ADD COLUMN IF NOT EXISTS `cil_dp` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`osetrovatelsky_plan` TEXT NULL, ADD COLUMN IF NOT EXISTS `minule_zpravy` LONGTEXT NULL, ADD COLUMN "
             "IF NOT EXISTS `plan_pece` TEXT NULL, ADD COLUMN IF NOT EXISTS `vzkazy` TEXT NULL, ADD COLUMN IF NOT "
             "EXISTS `rodina` TEXT NULL, ADD COLUMN IF NOT EXISTS `hospitalizace` VARCHAR(50) NULL, ADD COLUMN IF "
             "NOT EXISTS `pokoj` VARCHAR(30) NULL, ADD COLUMN IF NOT EXISTS `luzko` VARCHAR(30) NULL, ADD COLUMN "
             "IF NOT EXISTS `umisteni` VARCHAR(100) NULL, ADD COLUMN IF NOT EXISTS `pribuzny_typ_spojeni` "
             "VARCHAR(50) NULL, ADD COLUMN IF NOT EXISTS `posledni_cislo_pn` VARCHAR(50) NULL, ADD COLUMN IF NOT "
             "EXISTS `posouzeni_zs_adresa` TEXT NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_prohlidka` TEXT NULL,"
             " ADD COLUMN IF NOT EXISTS `posouzeni_zs_oa_no` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`posouzeni_zs_vyzadano` DATE NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_lhuta` DATE NULL, ADD "
             "COLUMN IF NOT EXISTS `posouzeni_zs_subj` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`posouzeni_zs_sobestacnost` TEXT NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_pomoc_sobestacnost` "
             "TEXT NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_pomoc_pece` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`posouzeni_zs_osetrovani` TEXT NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_klinicky_nalez` TEXT "
             "NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_soucasna_terapie` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`posouzeni_zs_dg` TEXT NULL, ADD COLUMN IF NOT EXISTS `posouzeni_zs_funkcni_postizeni` TEXT NULL, "
             "ADD COLUMN IF NOT EXISTS `posouzeni_zs_prilohy` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`posouzeni_zs_jmeno_lekare` VARCHAR(150) NULL, ADD COLUMN IF NOT EXISTS `prohlidka_mrtveho_navrh` "
             "TEXT NULL, ADD COLUMN IF NOT EXISTS `prohlidka_mrtveho_jmeno_lekare` VARCHAR(150) NULL, ADD COLUMN "
             "IF NOT EXISTS `prohlidka_mrtveho_nesnimatelne_nahrady` TEXT NULL, ADD COLUMN IF NOT EXISTS "
             "`lpz_odeslano_uzis` DATE NULL, ADD COLUMN IF NOT EXISTS `lpz_oprava` VARCHAR(50) NULL"},
        .before = previous_patients,
        .after = patients_followed,
        .scans = {primary_diagnoses(), latest_visits("Navstevy.xml", false),
                  latest_visits("Ambulantni_vykony.xml", true)},
        .columns =
            {
                {"id", row_number()},
                {"legacy_id", legacy_id("Id")},
                {"legacy_idnew", integer("Idnew")},
                {"legacy_delphi_id", integer("XXXN03")},
                {"rodne_cislo",
                 [](const ExportRow& row, ImportContext& context) {
                     // A missing number is stored as empty text, not NULL, and the text is cut to
                     // 20. This is the one call of birth_number for a row, so an odd number is
                     // counted once among the omissions.
                     return Param(text_or(birth_number(row, context), "", 20));
                 }},
                {"rid", text("XXXT05", 20)},
                {"titul_pred", text("Titul", 30)},
                {"jmeno", text_else("Jméno", "", 100)},
                {"prijmeni", text_else("Příjmení", "", 100)},
                {"titul_za", text("Titul za", 30)},
                {"rodne_prijmeni", text("Rodné příjmení", 100)},
                {"datum_narozeni", date("Narození")},
                {"pohlavi", [](const ExportRow& row, ImportContext&) { return Param(text_value(sex(row), 1)); }},
                {"pojistovna_kod",
                 [](const ExportRow& row, ImportContext&) {
                     // The code is preferred to the other field, and a record with neither gets
                     // "111", so the column is not left empty.
                     return Param(text_or(first_filled(row, {"Kód pojišťovny", "Pojišťovna"}), "111", 4));
                 }},
                {"typ_pojisteni", text_else("TypPojištěnce", "1", 2)},
                {"pracoviste_id", integer("Id pracoviště", "1")},
                {"ulice", text("Ulice", 150)},
                {"obec", text("Obec", 100)},
                {"psc", text("PSČ", 10)},
                {"cislo_obce_zuj", text("Číslo obce", 15)},
                {"kontaktni_adresa", text("XXXT01", 255)},
                {"statni_prislusnost", text("Státní příslušnost", 10)},
                {"narodnost", text("Národnost", 30)},
                {"telefon", text("Telefon pacienta", 50)},
                {"email", text("Email pacienta", 150)},
                {"notifikace_erecept", text("Notifikace", 20)},
                {"cislo_op", text("Číslo OP", 30)},
                {"cislo_pasu", text("XXXT06", 30)},
                {"alergie", text("Alergie")},
                {"krevni_skupina", text("Krev", 15)},
                {"vyska_cm", number("vyska", std::nullopt, "9999.9", 1)},
                {"vaha_kg", number("vaha", std::nullopt, "9999.9", 1)},
                {"bmi", number("XXXN02", std::nullopt, "999.9", 1)},
                {"oa_ambulantni", text("OA ambulantní")},
                {"ra_ambulantni", text("RA ambulantní")},
                {"sa_ambulantni", text("SA ambulantní")},
                {"fa_ambulantni", text("FA ambulantní")},
                {"vz_ambulantni", text("VZ ambulantní")},
                {"vd_ambulantni", text("VD ambulantní")},
                {"pzn_ambulantni", text("PZN ambulantní")},
                {"sex_ambulantni", text("Sex ambulantní")},
                {"hospitalizace_ambulantni", text("Hospitalizace ambulantní")},
                {"nynejsi_onemocneni", text("NO")},
                {"status_praesens", text("SP")},
                {"epikriza_ambulantni", text("Epikríza ambulantní")},
                {"operace", text("Operace")},
                {"dispenzarni_skupina", text("Dispenzární skupina", 50)},
                {"datum_tetanus", date("Tetanus")},
                {"pole_1",
                 [](const ExportRow& row, ImportContext&) {
                     // The export may write this field's name with or without the space, and both
                     // are accepted; the same holds for the five fields after it.
                     return Param(text_value(row.get_any({"Pole 1", "Pole1"}), 255));
                 }},
                {"pole_2",
                 [](const ExportRow& row, ImportContext&) {
                     return Param(text_value(row.get_any({"Pole 2", "Pole2"}), 255));
                 }},
                {"pole_3",
                 [](const ExportRow& row, ImportContext&) {
                     return Param(text_value(row.get_any({"Pole 3", "Pole3"}), 255));
                 }},
                {"pole_4",
                 [](const ExportRow& row, ImportContext&) {
                     return Param(text_value(row.get_any({"Pole 4", "Pole4"}), 255));
                 }},
                {"pole_5",
                 [](const ExportRow& row, ImportContext&) {
                     return Param(text_value(row.get_any({"Pole 5", "Pole5"}), 255));
                 }},
                {"pole_6",
                 [](const ExportRow& row, ImportContext&) {
                     return Param(text_value(row.get_any({"Pole 6", "Pole6"}), 255));
                 }},
                {"menses", text("Menses", 100)},
                {"porody", text("Porody")},
                {"potraty", text("Potraty")},
                {"upt", text("UPT", 100)},
                {"diabet_anamneza", text("DA")},
                {"diabet_terapie", text("TH Dia", 100)},
                {"diabet_typ", text("Typ Dia", 50)},
                {"diabet_ocni_pozadi", date("Oční pozadí")},
                {"hygiena_dutiny_ustni", text("Hygiena dutiny ústní")},
                {"orthoanomalie", text("Orthoanomálie")},
                {"parodontopatie", text("Parodontopatie")},
                {"onkologie", text("Onkologie")},
                {"dp_od", date("DP od")},
                {"dp_do", date("DP do")},
                {"cil_dp", text("Cíl DP")},
                {"osetrovatelsky_plan", text("Ošetřovatelský plán")},
                {"datum_registrace",
                 [](const ExportRow& row, ImportContext&) {
                     // The registration date may stand under either of these names.
                     return Param(date_value(row.get_any({"Datum registrace", "Registrace"})));
                 }},
                {"datum_ukonceni_registrace", date("Datum ukončení registrace")},
                {"nepravidelna_pece", flag("Nepravidelná péče")},
                {"prakticky_lekar_jmeno", text("Praktický lékař")},
                {"prakticky_lekar_telefon", text("Praktický lékař Telefon", 50)},
                {"prakticky_lekar_mobil", text("Praktický lékař Mobil", 50)},
                {"rodinny_stav_kod",
                 [](const ExportRow& row, ImportContext&) { return Param(text_value(marital_status(row), 10)); }},
                {"kzam_kod", text("Klasifikace zaměstnání", 15)},
                {"povolani", text("Zaměstnání", 150)},
                {"zamestnavatel_id", integer("Zaměstnavatel ID")},
                {"zamestnavatel_nazev", text("Zaměstnavatel", 150)},
                {"zamestnavatel_ulice", text("Zaměstnavatel Ulice", 150)},
                {"zamestnavatel_cp", text("Zaměstnavatel Číslo popisné", 20)},
                {"zamestnavatel_co", text("Zaměstnavatel Číslo orientační", 20)},
                {"zamestnavatel_obec", text("Zaměstnavatel Obec", 100)},
                {"zamestnavatel_psc", text("Zaměstnavatel PSČ", 10)},
                {"zamestnavatel_stat", text("Zaměstnavatel Kód státu", 10)},
                {"zamestnavatel_dodatek", text("Zaměstnavatel Dodatek", 100)},
                {"v_cekarne", flag("Čekárna")},
                {"cekarna_pracoviste_id", integer("Čekárna Pracoviště")},
                {"aktivni_stav",
                 [](const ExportRow& row, ImportContext&) {
                     // Only "ne", in any letter case, makes a patient inactive. A blank field or
                     // any other value counts as active.
                     return Param(fold_case(trim(row.get("Aktivní"))) == "ne" ? "Neaktivní" : "Aktivní");
                 }},
                {"posledni_navsteva",
                 [](const ExportRow& row, ImportContext& context) {
                     // Filled by the scans that this mapping lists, which are read before its
                     // file. The id has to go through key_of because the scans stored it that way.
                     // A patient without a dated visit or procedure gets NULL.
                     const auto& visits = context.patients.latest_visits;
                     const auto found = visits.find(key_of(row.get("Id")));
                     return found == visits.end() ? Param() : Param(found->second);
                 }},
                {"poznamka_seznam", text("XXXT08", 255)},
                {"poznamky", text("Poznámky")},
                {"cekarna_timestamp", date_time("Čekárna Timestamp")},
                {"minule_zpravy", text("Minulé zprávy")},
                {"plan_pece", text("Plán péče")},
                {"vzkazy", text("Vzkazy")},
                {"rodina", text("Rodina")},
                {"hospitalizace", text("Hospitalizace", 50)},
                {"pokoj", text("Pokoj", 30)},
                {"luzko", text("Lůžko", 30)},
                {"umisteni", text("Umístění", 100)},
                {"pribuzny_typ_spojeni", text("Příbuzný Typ spojení", 50)},
                {"posledni_cislo_pn", text("XXXT20", 50)},
                {"posouzeni_zs_adresa", text("Posouzení ZS Adresa")},
                {"posouzeni_zs_prohlidka", text("Posouzení ZS Prohlídka")},
                {"posouzeni_zs_oa_no", text("Posouzení ZS OA NO")},
                {"posouzeni_zs_vyzadano", date("Posouzení ZS Vyžádáno")},
                {"posouzeni_zs_lhuta", date("Posouzení ZS Lhůta")},
                {"posouzeni_zs_subj", text("Posouzení ZS Subj")},
                {"posouzeni_zs_sobestacnost", text("Posouzení ZS Soběstačnost")},
                {"posouzeni_zs_pomoc_sobestacnost", text("Posouzení ZS Pomoc při soběstačnosti")},
                {"posouzeni_zs_pomoc_pece", text("Posouzení ZS Pomoc při péči")},
                {"posouzeni_zs_osetrovani", text("Posouzení ZS Ošetřování")},
                {"posouzeni_zs_klinicky_nalez", text("Posouzení ZS Klinický nález")},
                {"posouzeni_zs_soucasna_terapie", text("Posouzení ZS Současná terapie")},
                {"posouzeni_zs_dg", text("Posouzení ZS Dg")},
                {"posouzeni_zs_funkcni_postizeni", text("Posouzení ZS Funkční postižení")},
                {"posouzeni_zs_prilohy", text("Posouzení ZS Přílohy")},
                {"posouzeni_zs_jmeno_lekare", text("Posouzení ZS Jméno lékaře", 150)},
                {"prohlidka_mrtveho_navrh", text("List o prohlídce mrtvého Návrh prohlížejícího lékaře")},
                {"prohlidka_mrtveho_jmeno_lekare", text("Prohlídka mrtvého Jméno lékaře", 150)},
                {"prohlidka_mrtveho_nesnimatelne_nahrady", text("Prohlídka mrtvého Nesnímatelné náhrady")},
                {"lpz_odeslano_uzis", date("LPZ Odesláno na ÚZIS")},
                {"lpz_oprava", text("LPZ Oprava", 50)},
            },
        .made =
            [](const ExportRow& row, ImportContext& context) {
                // Must be the same number that the "id" column got from row_number(), since later
                // tables store it as their reference to this patient.
                context.id_maps["pacienti"].set(row.get("Id"), context.row_number);
                // The relative cannot be written yet, because the contacts are a later table, so
                // the row waits in the context under that table's name. A record without the
                // relative's surname gives no contact, even if other fields about the relative are
                // filled.
                if (!trim_view(row.get("Příbuzný Příjmení")).empty())
                    context.held_rows["pacient_kontakty"].push_back(relative(row, context.row_number));
            },
    };
}

/// The diabetes record of a patient of the export.
TableMapping diabetes() {
    // Adds to patients already written instead of making rows, so the table must not be emptied
    // here and the mapping has to come after the patients. With "UPDATE" the first column picks
    // the row to change, so "id" has to stay first in the list.
    return {
        .file = "Diabet.xml",
        .table = "pacienti",
        .emptied = false,
        .verb = "UPDATE",
        .columns =
            {
                {"id", reference("pacienti", "Id pacienta")},
                {"dia_rok_vzniku", integer("Rok vzniku")},
                {"dia_zarazeni", date("Zařazení")},
                {"dia_nove_diagnostikovan", flag("Nově diagnostikován")},
                {"dia_vyrazeni", date("Vyřazení")},
                {"dia_zemrel", flag("Zemřel")},
                {"dia_typ_1", flag("Typ I")},
                {"dia_typ_2", flag("Typ II")},
                {"dia_typ_sekundarni", flag("Typ sekundární")},
                {"dia_typ_gestacni", flag("Typ gestační")},
                {"dia_typ_pgt", flag("Typ PGT")},
                {"dia_lecba_dietou", flag("Léčba dietou")},
                {"dia_lecba_pad", flag("Léčba PAD")},
                {"dia_lecba_pad_derivaty", flag("Léčba PAD deriváty")},
                {"dia_lecba_pad_biguanidy", flag("Léčba PAD biguanidy")},
                {"dia_lecba_pad_kombinovana", flag("Léčba PAD kombinovaná")},
                {"dia_inzuliny_depotni", flag("Inzulíny depotní")},
                {"dia_inzuliny_mono", flag("Inzulíny mono")},
                {"dia_inzuliny_hm", flag("Inzulíny HM")},
                {"dia_inzuliny_kombinovane", flag("Inzulíny kombinované")},
                {"dia_aplikace_injekce", flag("Aplikace injekce")},
                {"dia_aplikace_pero", flag("Aplikace ruční dávkovač")},
                {"dia_aplikace_pumpa", flag("Aplikace pumpa")},
                {"dia_aplikace_1_2x", flag("Aplikace 1 až 2x denně")},
                {"dia_aplikace_3x_vice", flag("Aplikace 3x denně a více")},
                {"dia_kompl_nefropatie", flag("Komplikace Nefropatie")},
                {"dia_kompl_nefropatie_insuf", flag("Komplikace Nefropatie insuf")},
                {"dia_kompl_retinopatie", flag("Komplikace Retinopatie")},
                {"dia_kompl_retinopatie_prolif", flag("Komplikace Retinopatie proliferativní")},
                {"dia_kompl_slepota", flag("Komplikace slepota")},
                {"dia_kompl_noha", flag("Komplikace Noha")},
                {"dia_kompl_noha_amputace", flag("Komplikace Noha aputace")},
                {"dia_kompl_tuky", flag("Komplikace Tuky")},
            },
        .keep =
            [](const ExportRow& row, const ImportContext& context) {
                // A record whose patient is not in the map has no row to update, so it is refused
                // here and named among the omissions by its patient id.
                const auto patients = context.id_maps.find("pacienti");
                return patients != context.id_maps.end() && patients->second.find(row.get("Id pacienta"));
            },
        .skipped = because("údaje pacienta, kterého export nemá: nepřevzaty"),
        .named_by = {"Id pacienta"},
    };
}

}  // namespace

// Lists the mappings in the order in which they depend on each other: the patients come first
// because they fill the id map and hold back rows for the contacts. Move a mapping that names a
// patient before them and its references become NULL.
std::vector<TableMapping> patient_mappings() {
    std::vector<TableMapping> mappings;
    // Also brings in the scans whose results the diagnoses further down use, so the diagnoses
    // cannot do without this mapping before them.
    mappings.push_back(patients());
    mappings.push_back(diabetes());
    // After the relatives that the patients' own records name.
    mappings.push_back({
        .file = "Kontakty.xml",
        .table = "pacient_kontakty",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"prijmeni", text_else("Příjmení", "", 100)},
                    {"jmeno", text("Jméno", 100)},
                    {"vztah", text("Vztah", 50)},
                    {"ulice", text("Ulice", 150)},
                    {"obec", text("Obec", 100)},
                    {"psc", text("PSČ", 10)},
                    {"telefon", text("Telefon", 50)},
                    {"email", text("Mail", 150)},
                    {"status", text("Status", 50)}},
    });
    // Depends on the scan of the same file made for the patients: the two number the standing
    // diagnoses alike, which is how a row learns that it is its patient's primary one.
    mappings.push_back({
        .file = "Diagnozy.xml",
        .table = "pacient_diagnozy",
        .schema = {"ALTER TABLE `pacient_diagnozy` ADD COLUMN IF NOT EXISTS `skupina` VARCHAR(20) NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", patient_by_any({"Id pacienta", "IdPacienta"})},
                    {"pracoviste_id", integer("Pracoviště", "1")},
                    {"kod_mkn10",
                     [](const ExportRow& row, ImportContext&) {
                         // These are the three fields that is_standing_diagnosis tests, so a
                         // record that gets this far has a code in one of them. The code is cut to
                         // 10.
                         return Param(text_or(first_filled(row, {"Kód", "Diagnóza", "Dg"}), "", 10));
                     }},
                    {"nazev_diagnozy", text("Název", 255)},
                    {"typ_diagnozy",
                     [](const ExportRow& row, ImportContext& context) {
                         // The row is primary when its own number is the one that the scan stored
                         // for its patient: with 7 stored, row 7 becomes "Hlavní" and the
                         // patient's other rows "Vedlejší". As one number is stored for each
                         // patient, a patient gets at most one primary diagnosis.
                         const auto& primaries = context.patients.primary_diagnoses;
                         const auto found = primaries.find(key_of(diagnosis_patient(row)));
                         const bool primary = found != primaries.end() && found->second.row == context.row_number;
                         return Param(primary ? "Hlavní" : "Vedlejší");
                     }},
                    {"poznamka",
                     [](const ExportRow& row, ImportContext&) {
                         // The second field is used only when the note itself is blank.
                         return Param(text_value(first_filled(row, {"Poznámka", "XXXT1"}), 255));
                     }},
                    {"skupina", text("Skupina", 20)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return is_standing_diagnosis(row); },
        // The list holds the diagnoses that stand; an ended one has no place in it.
        .skipped = [](const ExportRow& row) -> std::string_view {
            // Called for refused records, and a record is refused either for an end date or for
            // want of a code. An empty end date therefore leaves the missing code as the reason; a
            // record with both faults is reported as ended.
            return row.get_any({"Do", "Datum do"}).empty() ? "diagnóza bez kódu: nepřevzata"
                                                           : "ukončená diagnóza (vyplněné „Do“): seznam trvalých "
                                                             "diagnóz vede jen platné, nepřevzata";
        },
        .named_by = {"Kód", "Diagnóza", "Dg", "Do", "Datum do", "Id pacienta"},
        .made =
            [](const ExportRow& row, ImportContext& context) {
                // Runs for rows that were made, so an ended diagnosis adds no code here. The code
                // comes from the same three fields as the stored one.
                context.diagnoses.add(first_filled(row, {"Kód", "Diagnóza", "Dg"}), row.get("Název"));
            },
    });
    // No condition is set, so each record gives a row; one whose patient is not in the map gets
    // NULL for the patient and is not named among the omissions.
    mappings.push_back({
        .file = "Registrace.xml",
        .table = "registrace_kapitace",
        .columns = {{"pacient_id", reference("pacienti", "Id pacienta")},
                    {"pracoviste_id", integer("Číslo pracoviště", "1")},
                    {"datum_registrace", date("Datum registrace")},
                    {"datum_ukonceni_registrace", date("Datum ukončení registrace")},
                    {"dpob", text("DPOB", 4)},
                    {"drok", integer("DROK")},
                    {"dcid", integer("DCID")}},
    });
    // The ids are given by row number, as for the patients, so that the new id of each pregnancy
    // is known while its row is made.
    mappings.push_back({
        .file = "SeznamGravidit.xml",
        .table = "seznam_gravidit",
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("Id")},
                    {"pacient_id", patient_by_any({"Id pacienta", "IdPacienta"})},
                    {"poradi", integer("Pořadí", "1")},
                    {"zahajeni", date("Zahájení")},
                    {"ukonceni", date("Ukončení")},
                    {"zpusob_ukonceni", text("Způsob ukončení", 100)},
                    {"predchozi_tehotenstvi", text("Předchozí těhotenství")},
                    {"kolpo", text("KOLPO")},
                    {"cyto", text("CYTO")},
                    {"ko", date("KO")},
                    {"htk", number("Htk", std::nullopt, "999999.99", 2)},
                    {"hb", number("Hb", std::nullopt, "999999.99", 2)},
                    {"leu", number("Leu", std::nullopt, "999999.99", 2)},
                    {"anamneza", text("Anamnéza")},
                    {"interni_vysetreni", text("Interní vyšetření")},
                    {"panev_1", number("Pánev 1", std::nullopt, "999999.99", 2)},
                    {"panev_2", number("Pánev 2", std::nullopt, "999999.99", 2)},
                    {"panev_3", number("Pánev 3", std::nullopt, "999999.99", 2)},
                    {"panev_4", number("Pánev 4", std::nullopt, "999999.99", 2)},
                    {"vyska", number("Výška", std::nullopt, "9999.99", 2)},
                    {"hmotnost", number("Hmotnost", std::nullopt, "9999.99", 2)},
                    {"popis", text("Popis", 255)},
                    {"max_gravi", integer("Max Gravi")},
                    {"tp", date("TP")},
                    {"preneseno", text("Přeneseno", 100)}},
        .made =
            [](const ExportRow& row, ImportContext& context) {
                // The map stays in the context after this table is done, so a record read later
                // can find the pregnancy by its old identifier. The number has to be the one in
                // the "id" column.
                context.id_maps["seznam_gravidit"].set(row.get("Id"), context.row_number);
            },
    });
    // The practice's own marks stay beside those of the export.
    mappings.push_back({
        .file = "Stom_znacky.xml",
        .fallback_file = "Stom_znacka.xml",
        .table = "stom_znacky",
        .emptied = false,
        .verb = "REPLACE INTO",
        .columns = {{"klic", text_else("Key", "", 10)},
                    {"znak", text_else("Znak", "", 16)},
                    {"nazev", text_else("Název", "", 100)},
                    {"ikona",
                     [](const ExportRow& row, ImportContext&) {
                         // The trimmed key is a temporary, but the icon's name does not point into
                         // it, so it can be used after the key is gone. A key without an icon of
                         // its own gets "custom".
                         return Param(text_or(dental_icon(trim(row.get("Key"))), "custom", 40));
                     }},
                    {"poradi",
                     [](const ExportRow& row, ImportContext& context) {
                         // A numeric key gives the mark its place: "07" gives 7. A key that is not
                         // a number, or is zero or negative, falls back on the row number, so such
                         // a mark in the third row gets 3.
                         const auto key = integer_value(trim(row.get("Key")));
                         const std::int64_t position = key ? std::stoll(*key) : 0;
                         return Param(position > 0 ? position : context.row_number);
                     }},
                    {"preneseno", text("Přeneseno", 20)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return !trim_view(row.get("Key")).empty(); },
        .skipped = because("značka bez klíče: nepřevzata"),
    });
    // The table is emptied first, so REPLACE matters between the records of the file itself: where
    // two share a unique key, the later takes the place of the earlier instead of stopping the
    // import with an error.
    mappings.push_back({
        .file = "Zubni_kriz.xml",
        .table = "zubni_kriz",
        .verb = "REPLACE INTO",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", patient_by_any({"Id pacienta", "IdPacienta"})},
                    {"kriz", integer("Kříž", "1")},
                    {"line", integer("Line", "1")},
                    {"za8", text("ZA8", 16)},
                    {"za7", text("ZA7", 16)},
                    {"za6", text("ZA6", 16)},
                    {"za5", text("ZA5", 16)},
                    {"za4", text("ZA4", 16)},
                    {"za3", text("ZA3", 16)},
                    {"za2", text("ZA2", 16)},
                    {"za1", text("ZA1", 16)},
                    {"zb1", text("ZB1", 16)},
                    {"zb2", text("ZB2", 16)},
                    {"zb3", text("ZB3", 16)},
                    {"zb4", text("ZB4", 16)},
                    {"zb5", text("ZB5", 16)},
                    {"zb6", text("ZB6", 16)},
                    {"zb7", text("ZB7", 16)},
                    {"zb8", text("ZB8", 16)},
                    {"preneseno", text("Přeneseno", 100)}},
    });
    // An export without texts keeps the practice's own.
    mappings.push_back({
        .file = "Texty.xml",
        .fallback_file = "Text.xml",
        .table = "texty",
        .emptied = false,
        .emptied_for_rows = true,
        .verb = "REPLACE INTO",
        .columns = {{"nazev",
                     [](const ExportRow& row, ImportContext& context) {
                         // A text without a name is called by its row number, such as "text_5" for
                         // row 5, so that several unnamed texts do not end up with the same name.
                         const std::string name = trim(row.get("Název"));
                         return Param(
                             text_or(name.empty() ? "text_" + std::to_string(context.row_number) : name, "", 100));
                     }},
                    {"obsah",
                     [](const ExportRow& row, ImportContext&) {
                         return Param(text_or(row.get_any({"Obsah", "XXXT6"})));
                     }},
                    {"kde", text("Kde")},
                    {"preneseno", text("Přeneseno", 50)},
                    {"poradi", row_number()}},
        .keep =
            [](const ExportRow& row, const ImportContext&) {
                // Either a name or a content is enough; a text without a name is given one above.
                // A refused record gives no row, so a file with nothing but such records leaves
                // the practice's own texts in place.
                return !trim_view(row.get("Název")).empty() || !row.get_any({"Obsah", "XXXT6"}).empty();
            },
        .skipped = because("text bez názvu i obsahu: nepřevzat"),
    });
    // The files themselves are loaded after the rows.
    mappings.push_back({
        .file = "Dokumenty.xml",
        .table = "dokumenty",
        .schema = {"ALTER TABLE `dokumenty` ADD COLUMN IF NOT EXISTS `pracoviste_id` INT UNSIGNED NULL"},
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", patient_by_any({"IdPacienta", "Id pacienta"})},
                    {"typ_dokumentu",
                     [](const ExportRow& row, ImportContext&) {
                         // Without a stated type the extension serves, in capitals: "scan.pdf"
                         // gives "PDF". Documents without an extension are refused by the
                         // mapping's condition, so there is always one to fall back on.
                         const std::string kind = trim(row.get("Typ"));
                         return Param(text_value(kind.empty() ? to_upper(document_extension(row)) : kind, 50));
                     }},
                    {"nazev", text_else("Nazev", "Dokument", 255)},
                    {"popis", text("Popis")},
                    {"datum_dokumentu", date("Datum")},
                    {"cesta_k_souboru",
                     [](const ExportRow& row, ImportContext&) { return Param(text_value(document_path(row), 500)); }},
                    {"obsah_binarni", fixed(std::nullopt)},
                    {"pracoviste_id", integer("XXXT02", "1")},
                    {"porizeno",
                     [](const ExportRow& row, ImportContext&) {
                         // A document without a readable date of creation gets the time of the
                         // import, so the column is not left empty.
                         return Param(date_time_value(row.get("Porizeni")).value_or(local_now().sql()));
                     }},
                    {"posledni_zmena",
                     [](const ExportRow& row, ImportContext&) {
                         // Tries the date of the last change, then the date of creation, then the
                         // present time. A document that was created on a known day but has no
                         // recorded change is thus dated by its creation and not by the import.
                         auto changed = date_time_value(row.get("PosledniZmena"));
                         if (!changed) changed = date_time_value(row.get("Porizeni"));
                         return Param(changed.value_or(local_now().sql()));
                     }}},
        .keep = [](const ExportRow& row, const ImportContext&) { return !document_extension(row).empty(); },
        .skipped = because("dokument, jehož soubor nemá příponu: nepřevzat"),
        .named_by = {"Nazev", "XXXT03", "C_Soubor", "Id"},
    });
    // The birth number is looked for once the rows are in, and only for entries whose patient is
    // still NULL, so a patient named by the record is not overwritten. The whole description has
    // to be the number, with or without its slash: "850101/1234" matches a patient stored as
    // 8501011234, but the same number with a word beside it does not. Entries whose start date
    // cannot be read are refused, as they would have no day to stand on.
    mappings.push_back({
        .file = "Kalendar.xml",
        .table = "kalendar_udalosti",
        .schema = {"ALTER TABLE `kalendar_udalosti` ADD COLUMN IF NOT EXISTS `uzivatel_legacy_id` VARCHAR(64) NULL"},
        // An entry that names no patient may hold a birth number in its description. An empty one names nobody.
        .after = {"UPDATE `kalendar_udalosti` k INNER JOIN `pacienti` p ON p.`rc_bez_lomitka` = "
                  "REPLACE(TRIM(k.`popis`), '/', '') SET k.`pacient_id` = p.`id` WHERE k.`pacient_id` IS NULL AND "
                  "TRIM(k.`popis`) <> '' AND p.`rc_bez_lomitka` <> ''"},
        .columns = {{"legacy_id", legacy_id("_id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"datum_od", date("DateStart")},
                    {"cas_od", time("TimeStart")},
                    {"datum_do", date("DateEnd")},
                    {"cas_do", time("TimeEnd")},
                    {"predmet", text_else("Summary", "Objednání", 255)},
                    {"popis", text("Description")},
                    {"splneno", flag("XXXT1")},
                    {"uzivatel_legacy_id", text("Id uživatele", 64)}},
        .keep = [](const ExportRow& row, const ImportContext&) { return parse_date(row.get("DateStart")).has_value(); },
        .skipped = because("událost bez platného data začátku: nepřevzata"),
        .named_by = {"Summary", "DateStart"},
    });
    // Each record becomes a row, also when its patient is not in the map; the patient is then
    // NULL. The category is the same for all the rows, as it is fixed and not read from the
    // export.
    mappings.push_back({
        .file = "Laborky.xml",
        .table = "laborator_vysledky",
        .columns = {{"legacy_id", legacy_id("Id")},
                    {"pacient_id", reference("pacienti", "Id pacienta")},
                    {"kategorie", fixed("OBECNE")},
                    {"datum", date("Datum")},
                    {"cas", time("Čas")},
                    {"vysledek_text", text("Výsledek")}},
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
