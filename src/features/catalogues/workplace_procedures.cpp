/*
 * Keeps each workplace's list of permitted procedures and applies the practice's policy on them to
 * codebook search and to checking entered codes. Every command first ensures the table and the
 * policy row, then works by workplace and trimmed code. The policy is one of three modes, and it
 * matters only for a workplace that has rules. Search passes over a failed policy read and goes on
 * unrestricted by it, while validation fails instead. Validation only reports; refusing a code is
 * left to its caller.
 */
#include "features/catalogues/workplace_procedures.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"
#include "db/column_shape.h"
#include "db/compared_save.h"
#include "db/transaction.h"

namespace talvoran::catalogues {
namespace {

// IGNORE leaves a setting that is already stored as it is.
constexpr std::string_view policy_row =
    "INSERT IGNORE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES ('vykony_kontrola_pracoviste', "
    "'VAROVAT', 'VARCHAR', 'Kontrola povolených výkonů na pracovišti: VAROVAT (upozornění a červené zvýraznění jako "
    "v Talvoran3), POUZE_POVOLENE (jen výkony pracoviště), VYP (vypnuto)')";

// NULLIF turns a blank part into NULL, which CONCAT_WS skips together with its separator: "A" and
// "B" give "A / B", "A" and blank give "A". The query that uses it must name the codebook `v`.
constexpr std::string_view restriction_of_codebook =
    "TRIM(BOTH ' / ' FROM CONCAT_WS(' / ', NULLIF(TRIM(COALESCE(v.omezeni_mistem, '')), ''), "
    "NULLIF(TRIM(COALESCE(v.omezeni_odbornosti, '')), '')))";

// Codebook codes are stored trimmed, so the bare key of `cis_vykony` can serve the join.
const std::string procedure_select = fmt::format(
    "SELECT CAST(pv.pracoviste_id AS SIGNED) AS workplace_id, TRIM(pv.kod_vykonu) AS code, "
    "COALESCE(v.nazev, '') AS official_name, CAST(COALESCE(v.body, 0) AS SIGNED) AS points, "
    "COALESCE(v.odbornost_autorska, '') AS specialty, {} AS restriction, COALESCE(pv.poznamka, '') AS note, "
    "CAST(CASE WHEN v.kod IS NOT NULL THEN 1 ELSE 0 END AS SIGNED) AS in_cis_vykony "
    "FROM `pracoviste_vykony` pv LEFT JOIN `cis_vykony` v ON v.kod = TRIM(pv.kod_vykonu) ",
    restriction_of_codebook);

// Ends with a comma because each search adds its own `badge` column. A price of 1234.5 reads
// "1234,50 Kč", and one of 0 or NULL is left empty.
const std::string search_columns = fmt::format(
    "SELECT v.kod AS code, v.nazev AS name, COALESCE(v.odbornost_autorska, '') AS col1, "
    "CONCAT(COALESCE(v.body, 0), ' b.') AS col2, "
    "CASE WHEN COALESCE(v.pma_kc, 0) > 0 "
    "THEN CONCAT(REPLACE(CAST(CAST(v.pma_kc AS DECIMAL(12, 2)) AS CHAR), '.', ','), ' Kč') ELSE '' END AS col3, "
    "CONCAT(COALESCE(v.trvani_vykonu_min, 0), ' min') AS col4, {} AS col5, ",
    restriction_of_codebook);

// The workplace's codes are read once, not joined row by row through TRIM.
constexpr std::string_view workplace_codes =
    "(SELECT DISTINCT TRIM(kod_vykonu) AS kod FROM `pracoviste_vykony` WHERE pracoviste_id = ?) pv ON pv.kod = v.kod ";

// Takes four parameters: the text and three times the text between percent signs. Empty text lets
// every row through.
constexpr std::string_view search_filter =
    "WHERE (? = '' OR v.kod LIKE ? OR v.nazev LIKE ? OR v.odbornost_autorska LIKE ?) ";

// Lets a failure out; the search wraps it to get 0, the validation does not.
std::int64_t rule_count(const Db& db, std::int64_t workplace_id) {
    return db.one<std::int64_t>("SELECT COUNT(*) FROM `pracoviste_vykony` WHERE `pracoviste_id` = ?", workplace_id);
}

// Empty when there is no such row; a row with a NULL value gives 'VAROVAT'.
std::optional<std::string> stored_policy(const Db& db) {
    return db.first<std::string>(
        "SELECT COALESCE(hodnota, 'VAROVAT') FROM `parametry` WHERE `klic` = 'vykony_kontrola_pracoviste' LIMIT 1");
}

/// A statement whose failure the search passes over.
template <class Step, class T>
T or_else(Step&& step, T fallback) {
    // Stays empty if the step throws, which is when the fallback is given.
    std::optional<T> value;
    failure_of([&] { value = step(); });
    return value.value_or(std::move(fallback));
}

void ensure_table_and_policy(const Db& db) {
    // CREATE passes over a table that exists, so the ALTER is what gives an older one its note
    // column.
    db.ensure_once("workplace_procedures",
                   {"CREATE TABLE IF NOT EXISTS `pracoviste_vykony` (`pracoviste_id` INT UNSIGNED NOT NULL, "
                    "`kod_vykonu` VARCHAR(10) NOT NULL, `poznamka` VARCHAR(255) NULL, "
                    "PRIMARY KEY (`pracoviste_id`, `kod_vykonu`)) "
                    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_czech_ci",
                    "ALTER TABLE `pracoviste_vykony` ADD COLUMN IF NOT EXISTS `poznamka` VARCHAR(255) NULL"});
    db.run_once("workplace_procedures code column", [&] {
        modify_column_unless_so(db, "pracoviste_vykony", "kod_vykonu", "varchar(10)", false, "VARCHAR(10) NOT NULL");
    });
    // Stands outside the two once-only steps, so it is tried on each call and puts back a policy
    // row that was deleted.
    db.try_execute(policy_row);
}

}  // namespace

void ensure_workplace_procedures_table(const Db& db) {
    // Whatever fails here, the command's own statements say so.
    failure_of([&] { ensure_table_and_policy(db); });
}

// Reduces the stored text to the three modes the rest compares with: " off " gives "VYP", while a
// missing or unknown value gives "VAROVAT", so a misspelt setting warns instead of blocking.
std::string policy_mode_of(const std::optional<std::string>& stored) {
    if (!stored) return "VAROVAT";
    const std::string mode = to_upper(trim_view(*stored));
    if (mode == "0" || mode == "NE" || mode == "VYP" || mode == "OFF") return "VYP";
    if (mode == "POUZE_POVOLENE") return "POUZE_POVOLENE";
    return "VAROVAT";
}

// Without a workplace id the first placeholder is NULL and the lists of all workplaces come back;
// that is why the id is bound twice.
std::vector<WorkplaceProcedure> get_workplace_procedures(Call& call, std::optional<std::int64_t> workplace_id) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    auto procedures = db.on_failure("Chyba načtení povolených výkonů pracoviště: ")
                          .all<WorkplaceProcedure>(procedure_select +
                                                       "WHERE (? IS NULL OR pv.pracoviste_id = ?) "
                                                       "ORDER BY pv.pracoviste_id ASC, pv.kod_vykonu ASC",
                                                   workplace_id, workplace_id);
    // The table has no id of its own, so rows are numbered 1, 2, 3 by their place in this answer.
    // The number changes with the filter and with the rows stored; a row is addressed by workplace
    // and code.
    std::int64_t position = 0;
    for (WorkplaceProcedure& procedure : procedures) procedure.id = ++position;
    return procedures;
}

// Inserts the pair or changes the note of the one stored. The steps inside the transaction are in
// a fixed order: lock the workplace, compare the note with what the station read, then write.
WorkplaceProcedure save_workplace_procedure(Call& call, const SaveWorkplaceProcedureInput& input,
                                            const std::optional<SaveWorkplaceProcedureInput>& read) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    // Cut to the column's width before anything uses it, so that the comparison, the write and the
    // reading back all mean the same key.
    const std::string code = truncate_chars(trim(input.code), 10);
    if (code.empty()) fail("Kód výkonu nesmí být prázdný.");
    if (input.workplace_id <= 0) fail("Neplatné pracoviště.");
    // A cut at 255 characters can leave a space at the end, hence the second trim.
    const auto note = trim_non_empty(truncate_chars(trim(input.note), 255));
    const Db save = db.on_failure("Chyba uložení povoleného výkonu: ");
    // Written whole by its key: the note is compared with the row locked, as the list reads it.
    Transaction transaction(save);
    save.lock_owner("pracoviste", input.workplace_id, workplace_deleted_elsewhere);
    StoredComparison(input, read, {{"note", "Poznámka", "COALESCE(poznamka, '')"}})
        .check_locked(save, "FROM `pracoviste_vykony` WHERE `pracoviste_id` = ? AND TRIM(`kod_vykonu`) = ?",
                      {input.workplace_id, code});
    // The key is workplace and code, so saving a pair again updates its note instead of failing as
    // a duplicate.
    save.execute(
        "INSERT INTO `pracoviste_vykony` (`pracoviste_id`, `kod_vykonu`, `poznamka`) VALUES (?, ?, ?) "
        "ON DUPLICATE KEY UPDATE `poznamka` = VALUES(`poznamka`)",
        input.workplace_id, code, note);
    transaction.commit();
    // Read back after the commit to add the codebook's name, points and restriction. No id is
    // numbered here, unlike in the list.
    return db.on_failure("Chyba načtení uloženého výkonu pracoviště: ")
        .one<WorkplaceProcedure>(procedure_select + "WHERE pv.pracoviste_id = ? AND TRIM(pv.kod_vykonu) = ? LIMIT 1",
                                 input.workplace_id, code);
}

// The stored code is trimmed in the condition as well, so a row is found by the code that the list
// shows.
void delete_workplace_procedure(Call& call, std::int64_t workplace_id, const std::string& code) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    db.on_failure("Chyba smazání povoleného výkonu: ")
        .delete_shown("DELETE FROM `pracoviste_vykony` WHERE `pracoviste_id` = ? AND TRIM(`kod_vykonu`) = ?",
                      workplace_id, trim(code));
}

// Offers codebook rows for a typed text, with a badge that tells how each stands to the
// workplace's list. Mode and number of rules choose one of three queries.
CodebookSearchResult search_visit_procedures_codebook(Call& call, std::int64_t workplace_id, const std::string& query,
                                                      std::optional<std::int64_t> limit) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    // If either read fails, the search still answers: no policy means "VAROVAT", and no count
    // means 0 rules, which leads to the unrestricted query.
    const std::string mode = policy_mode_of(or_else([&] { return stored_policy(db); }, std::optional<std::string>()));
    const std::int64_t rules = or_else([&] { return rule_count(db, workplace_id); }, std::int64_t{0});

    const std::string text = trim(query);
    const std::string contains = "%" + text + "%";
    const std::string prefix = text + "%";
    // No limit gives 20 rows; 0 gives 1 and 500 gives 100.
    const std::int64_t row_limit = std::clamp<std::int64_t>(limit.value_or(20), 1, 100);

    // Seven headings for the code, the name and `col1` to `col5`, in the order of the select.
    CodebookSearchResult result{
        .codebook_key = "cis_vykony",
        .columns = {"Kód", "Název výkonu", "Odbornost", "Body", "Cena (PMA)", "Trvání", "Místo / Omezení"}};
    // A lambda, so that the codebook is counted only in the branches that report its size.
    const auto codebook_size = [&] {
        return or_else([&] { return db.one<std::int64_t>("SELECT COUNT(*) FROM `cis_vykony`"); }, std::int64_t{0});
    };
    // An exact code comes first, then codes that start with the text, then the other matches by
    // code. For "09" a code 09543 stands before 01023 that matched by name.
    constexpr std::string_view by_match = "(v.kod = ?) DESC, (v.kod LIKE ?) DESC, v.kod ASC LIMIT ?";
    // Strict mode: the inner join leaves only codes on the workplace's list. The total is the
    // number of its rules, not of the matches. Parameters follow the placeholders in the text: the
    // join's workplace, four for the filter, three for order and limit.
    if (mode == "POUZE_POVOLENE" && rules > 0) {
        result.total_count = rules;
        result.rows = db.on_failure("Chyba vyhledávání povolených výkonů: ")
                          .all<CodebookSearchRow>(
                              fmt::format("{}'POVOLENO' AS badge FROM `cis_vykony` v INNER JOIN {}{}ORDER BY {}",
                                          search_columns, workplace_codes, search_filter, by_match),
                              workplace_id, text, contains, contains, contains, text, prefix, row_limit);
    } else if (mode == "VAROVAT" && rules > 0) {
        result.total_count = codebook_size();
        result.rows =
            db.on_failure("Chyba vyhledávání výkonů: ")
                .all<CodebookSearchRow>(
                    fmt::format("{}CASE WHEN pv.kod IS NOT NULL THEN 'POVOLENO' ELSE 'MIMO_PRAC' END AS badge "
                                "FROM `cis_vykony` v LEFT JOIN {}{}ORDER BY (pv.kod IS NOT NULL) DESC, {}",
                                search_columns, workplace_codes, search_filter, by_match),
                    workplace_id, text, contains, contains, contains, text, prefix, row_limit);
    } else {
        result.total_count = codebook_size();
        result.rows = db.on_failure("Chyba vyhledávání výkonů: ")
                          .all<CodebookSearchRow>(fmt::format("{}'VOLNE' AS badge FROM `cis_vykony` v {}ORDER BY {}",
                                                              search_columns, search_filter, by_match),
                                                  text, contains, contains, contains, text, prefix, row_limit);
    }
    return result;
}

// Answers one item for each distinct code, in the order entered. Without rules no code is marked
// as allowed, so the caller must read `workplace_has_rules` and the mode before it takes that as a
// breach.
WorkplaceProceduresValidation validate_workplace_procedures(Call& call, std::int64_t workplace_id,
                                                            const std::vector<std::string>& codes) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    // A failed statement must not read as "no rules": that would switch a strict policy off unseen.
    const Db checked = db.on_failure("Chyba vyhledávání výkonů: ");
    WorkplaceProceduresValidation validation{.policy_mode = policy_mode_of(stored_policy(checked))};
    validation.allowed_count = rule_count(checked, workplace_id);
    validation.workplace_has_rules = validation.allowed_count > 0;
    std::set<std::string> allowed;
    for (std::string& code : checked.all<std::string>(
             "SELECT TRIM(kod_vykonu) FROM `pracoviste_vykony` WHERE `pracoviste_id` = ?", workplace_id)) {
        allowed.insert(std::move(code));
    }

    // A vector and not a set, to keep the order of entry: "B", " A ", "B" becomes "B", "A".
    std::vector<std::string> entered;
    for (const std::string& code : codes) {
        std::string trimmed = trim(code);
        if (!trimmed.empty() && std::find(entered.begin(), entered.end(), trimmed) == entered.end()) {
            entered.push_back(std::move(trimmed));
        }
    }
    // The policy and the count are filled in already. Going on would build a query with an empty
    // subselect.
    if (entered.empty()) return validation;

    // All codes in one statement, each matched under the codebook's collation as a lookup of its own would be.
    std::string wanted;
    Params params;
    for (std::size_t i = 0; i < entered.size(); ++i) {
        // Only the first SELECT names the columns, as a UNION takes them from there. Two codes
        // bind 0, first code, 1, second code.
        wanted += i == 0 ? "SELECT ? AS i, CONVERT(? USING utf8mb4) COLLATE utf8mb4_czech_ci AS kod"
                         : " UNION ALL SELECT ?, CONVERT(? USING utf8mb4) COLLATE utf8mb4_czech_ci";
        params.emplace_back(static_cast<std::int64_t>(i));
        params.emplace_back(entered[i]);
    }
    // Made in full before the query, so a code that the codebook lacks keeps its item, with
    // `in_cis_vykony` not set.
    validation.items.resize(entered.size());
    for (std::size_t i = 0; i < entered.size(); ++i) {
        validation.items[i].code = entered[i];
        validation.items[i].allowed_on_workplace = allowed.contains(entered[i]);
    }
    // The join promises no order and leaves out unknown codes, so each row brings back the index
    // `i` of the item it belongs to.
    checked.each_row(
        fmt::format("SELECT CAST(w.i AS SIGNED), COALESCE(v.nazev, ''), CAST(COALESCE(v.body, 0) AS SIGNED), "
                    "COALESCE(v.odbornost_autorska, '') FROM ({}) w INNER JOIN `cis_vykony` v ON v.kod = w.kod",
                    wanted),
        params, [&](const Row& row) {
            const auto [i, name, points, specialty] =
                row.as<std::tuple<std::int64_t, std::string, std::int64_t, std::string>>();
            WorkplaceProcedureCheck& item = validation.items.at(static_cast<std::size_t>(i));
            // The collation can match one entered code with more than one codebook row; the first
            // to arrive is kept.
            if (item.in_cis_vykony) return;
            item.in_cis_vykony = true;
            item.official_name = name;
            item.points = points;
            item.specialty = specialty;
        });
    return validation;
}

}  // namespace talvoran::catalogues
