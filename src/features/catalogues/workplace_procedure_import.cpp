/*
 * Fills `pracoviste_vykony` in bulk, either from the procedures one workplace has reported or from
 * a FileMaker XML export that covers many workplaces. Both ways ensure the table, reduce their
 * source to pairs of workplace and code, and hand these to one batched insert inside a
 * transaction. The parser turns the export into plain field names and rows first, so that columns
 * are then found by title and cells by position. Rows that can't be used are counted in the
 * result, while a source that can't be used at all ends the command with a Czech message.
 */
#include "features/catalogues/workplace_procedure_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_set>

#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/transaction.h"
#include "features/catalogues/workplace_procedures.h"
#include "formats/filemaker_export.h"

namespace talvoran::catalogues {
namespace {

// One row of the list, by the table's two key columns.
struct Pair {
    std::int64_t workplace_id;
    std::string code;

    // Orders by workplace and then by code, which is what lets a std::set find repeated pairs.
    friend auto operator<=>(const Pair&, const Pair&) = default;
};

struct Workplace {
    std::int64_t id;
    std::string icp;
    std::string icz;
    std::string name;
};

// Each pair binds two parameters, so a full statement has 1000. With 1200 pairs the statements
// take 500, 500 and 200.
constexpr std::size_t pairs_per_statement = 500;

/// Inserts the pairs that are not stored yet and gives how many. A failing batch is repeated row by row, so that the
/// error can name its code; the rows before that one stay.
std::int64_t insert_pairs(const Db& db, const std::vector<Pair>& pairs,
                          const std::function<std::string(const Pair&)>& describe_failure) {
    // IGNORE passes over a pair whose key is already stored, and such a pair doesn't add to the
    // row count.
    constexpr std::string_view insert =
        "INSERT IGNORE INTO `pracoviste_vykony` (`pracoviste_id`, `kod_vykonu`) VALUES ";
    std::int64_t inserted = 0;
    // An empty vector runs no statement and gives 0.
    for (std::size_t start = 0; start < pairs.size(); start += pairs_per_statement) {
        const std::size_t end = std::min(pairs.size(), start + pairs_per_statement);
        Params params;
        std::string values;
        for (std::size_t i = start; i < end; ++i) {
            // Placeholders and parameters grow together in the same order: two pairs give "(?, ?),
            // (?, ?)" with id, code, id, code.
            values += i == start ? "(?, ?)" : ", (?, ?)";
            params.emplace_back(pairs[i].workplace_id);
            params.emplace_back(pairs[i].code);
        }
        // Kept apart from the total, so that a failed batch adds nothing before its rows are
        // repeated one by one.
        std::int64_t batch = 0;
        const auto batch_failure =
            failure_of([&] { batch = db.execute(fmt::format("{}{}", insert, values), params).rows; });
        if (!batch_failure) {
            inserted += batch;
            continue;
        }
        for (std::size_t i = start; i < end; ++i) {
            inserted += db.on_failure(describe_failure(pairs[i]))
                            .execute(fmt::format("{}(?, ?)", insert), pairs[i].workplace_id, pairs[i].code)
                            .rows;
        }
    }
    return inserted;
}

// For counts that are not worth failing over: a statement that fails reads as 0. The id is bound
// only when given, so the SQL must have a placeholder exactly in that case.
std::int64_t count_or_zero(const Db& db, std::string_view sql, const std::optional<std::int64_t>& workplace_id) {
    std::int64_t count = 0;
    failure_of([&] { count = workplace_id ? db.one<std::int64_t>(sql, *workplace_id) : db.one<std::int64_t>(sql); });
    return count;
}

// Brings column titles to one spelling: " Kód výkonu " becomes "kod vykonu". The title tests below
// compare with folded text and would miss a raw title.
std::string folded_title(std::string_view name) {
    return fold_czech_diacritics(to_lower(trim_view(name)));
}

bool is_code_title(const std::string& title) {
    return title == "kod" || title == "vykon" || title == "kod vykonu" || title == "kod_vykonu";
}

bool is_workplace_title(const std::string& title) {
    return title == "prac" || title == "prac." || title == "pracoviste" || title == "pracoviste id" ||
           title == "pracoviste_id" || title == "cislo pracoviste";
}

// An id match wins over the rest, even when the same digits are another workplace's ICP. After
// that the first workplace that fits by ICP, ICZ or name is taken; the import reads them by id, so
// of two that share an ICZ the lower id gets the row.
std::optional<std::int64_t> matching_workplace(const std::vector<Workplace>& workplaces, const std::string& cell) {
    // An ICP or ICZ is digits too, so a number that is no workplace's id goes on to the other tests.
    if (const auto id = parse_integer(cell)) {
        const auto found =
            std::find_if(workplaces.begin(), workplaces.end(), [&](const auto& w) { return w.id == *id; });
        if (found != workplaces.end()) return found->id;
    }
    // Only the name ignores case; ICP and ICZ must equal the cell exactly.
    const std::string lowered = to_lower(cell);
    for (const Workplace& workplace : workplaces) {
        const std::string icp = trim(workplace.icp);
        const std::string icz = trim(workplace.icz);
        const std::string name = trim(workplace.name);
        // The tests for empty text keep a workplace without an ICP, ICZ or name from matching by
        // that field.
        if ((!icp.empty() && icp == cell) || (!icz.empty() && icz == cell) ||
            (!name.empty() && to_lower(name) == lowered)) {
            return workplace.id;
        }
    }
    return std::nullopt;
}

}  // namespace

// Goes through the text once from front to back and tells a missing block from one that is never
// closed, as each has its own message. The rows get their own strings, so the result doesn't
// depend on `xml` after the return.
WorkplaceProceduresExport parse_workplace_procedures_xml(std::string_view xml) {
    std::size_t after_metadata = 0;
    const auto metadata = filemaker::next_element(xml, "METADATA", after_metadata);
    if (find_ignoring_case(xml, "<METADATA") == std::string_view::npos) {
        fail("Soubor neobsahuje blok <METADATA> (neplatný export FileMaker FMPXMLRESULT).");
    }
    if (!metadata) fail("Soubor nemá uzavřený blok </METADATA>.");
    WorkplaceProceduresExport parsed;
    std::size_t from = 0;
    while (const auto field = filemaker::next_element(metadata->content, "FIELD", from)) {
        // A field without a NAME still takes its place as an empty string. Cells are found by the
        // index of their field, so leaving it out would shift the columns after it.
        parsed.field_names.push_back(
            decode_xml_references(filemaker::attribute(field->start_tag, "NAME").value_or("")));
    }
    if (parsed.field_names.empty()) fail("V hlavičce <METADATA> nebyla nalezena žádná pole (<FIELD>).");
    // The rows are those that follow the fields that name them.
    if (find_ignoring_case(xml, "<RESULTSET", after_metadata) == std::string_view::npos) {
        fail("Soubor neobsahuje blok <RESULTSET>.");
    }
    std::size_t after_resultset = after_metadata;
    const auto resultset = filemaker::next_element(xml, "RESULTSET", after_resultset);
    if (!resultset) fail("Soubor nemá uzavřený blok </RESULTSET>.");
    // Cells are kept in file order and not padded: a row may be shorter than the field list, and
    // whoever reads it must check the index.
    filemaker::for_each_row(resultset->content, [&](const std::vector<std::string_view>& cells) {
        auto& row = parsed.rows.emplace_back();
        for (const std::string_view cell : cells) row.push_back(decode_xml_references(cell));
    });
    return parsed;
}

// Adds codes to one workplace's list and removes none. Finding nothing to add is no failure here,
// unlike in the XML import: the result then simply reports 0 inserted.
PopulateWorkplaceProceduresResult populate_workplace_procedures_from_history(Call& call, std::int64_t workplace_id,
                                                                             std::optional<std::int64_t> years_back) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    // No value means 3 years; 0 becomes 1 and 25 becomes 10. The result carries the number really
    // used.
    PopulateWorkplaceProceduresResult result{.years_back = std::clamp<std::int64_t>(years_back.value_or(3), 1, 10)};
    // A year counts as 365 days, so 3 years reach back 1095 days and leap days are not made up
    // for.
    const std::string since = local_today().plus_days(-365 * static_cast<int>(result.years_back)).iso();

    // With an empty codebook each code in the history would count as obsolete. A count that fails
    // reads as 0 and ends here too.
    if (count_or_zero(db, "SELECT COUNT(*) FROM `cis_vykony`", std::nullopt) == 0) {
        fail("Číselník VZP Výkony (cis_vykony) je prázdný. Nejprve prosím aktualizujte externí číselníky.");
    }
    std::string icp;
    std::string icz;
    // If this read fails or finds no row, both stay empty and the query's `? <> ''` tests switch
    // off the matching by ICP and ICZ.
    failure_of([&] {
        if (const auto found = db.first<std::tuple<std::string, std::string>>(
                "SELECT COALESCE(icp, ''), COALESCE(icz, '') FROM `pracoviste` WHERE `id` = ? LIMIT 1", workplace_id)) {
            icp = trim(std::get<0>(*found));
            icz = trim(std::get<1>(*found));
        }
    });

    // UNION merges the visits' codes with those of the batches, so a code found in both comes
    // once. Visits are matched by workplace id; batches by that id as text, by ICP or by ICZ,
    // which is why `icp` and `icz` are each bound twice. The second column tells whether the
    // codebook has the code.
    const auto history = db.on_failure("Chyba načtení historie vykázaných výkonů: ")
                             .all<std::tuple<std::string, std::int64_t>>(
                                 "SELECT h.kod, CAST(CASE WHEN cv.kod IS NOT NULL THEN 1 ELSE 0 END AS SIGNED) "
                                 "FROM (SELECT DISTINCT TRIM(av.kod_vykonu) AS kod FROM `ambulantni_vykony` av "
                                 "WHERE av.pracoviste_id = ? AND av.datum >= ? AND av.kod_vykonu IS NOT NULL "
                                 "AND TRIM(av.kod_vykonu) <> '' "
                                 "UNION "
                                 "SELECT DISTINCT TRIM(dv.kod_vykonu) AS kod FROM `davka_vykony` dv "
                                 "INNER JOIN `davky` d ON d.id = dv.davka_id "
                                 "WHERE dv.datum_vykonu >= ? AND dv.kod_vykonu IS NOT NULL "
                                 "AND TRIM(dv.kod_vykonu) <> '' AND ("
                                 "TRIM(COALESCE(d.pracoviste_kod, '')) = ? "
                                 "OR (? <> '' AND TRIM(COALESCE(d.pracoviste_kod, '')) = ?) "
                                 "OR (? <> '' AND TRIM(COALESCE(d.icz, '')) = ?))"
                                 ") h LEFT JOIN `cis_vykony` cv ON cv.kod = h.kod ORDER BY h.kod ASC",
                                 workplace_id, since, since, std::to_string(workplace_id), icp, icp, icz, icz);
    std::vector<Pair> pairs;
    for (const auto& [code, in_codebook] : history) {
        if (in_codebook == 0) {
            ++result.skipped_obsolete_count;
            continue;
        }
        // Ten characters is the width of `kod_vykonu`.
        std::string cut = truncate_chars(trim(code), 10);
        if (!cut.empty()) pairs.push_back({workplace_id, std::move(cut)});
    }
    Transaction transaction(db);
    // Taken before the inserts and within their transaction, so that the list is not filled for a
    // workplace that is gone.
    db.lock_owner("pracoviste", workplace_id, workplace_deleted_elsewhere);
    result.inserted_count = insert_pairs(
        db, pairs, [](const Pair& pair) { return fmt::format("Chyba doplnění výkonu {} z historie: ", pair.code); });
    transaction.commit();
    // Counts the whole list, with rows stored earlier. It runs after the commit and a failure
    // gives 0, so it can't undo the import.
    result.total_count =
        count_or_zero(db, "SELECT COUNT(*) FROM `pracoviste_vykony` WHERE `pracoviste_id` = ?", workplace_id);
    return result;
}

// Parsing, column search and matching all come before the transaction, so a file that can't be
// used changes no list.
ImportWorkplaceProceduresResult import_workplace_procedures_xml(Call& call, const std::string& xml_content,
                                                                std::optional<bool> replace_existing,
                                                                std::optional<bool> ignore_obsolete) {
    const Db db = call.db(procedures_not_connected);
    ensure_workplace_procedures_table(db);
    const WorkplaceProceduresExport parsed = parse_workplace_procedures_xml(xml_content);

    std::optional<std::size_t> code_column;
    std::optional<std::size_t> workplace_column;
    // The first title that fits wins for each column; a later one of the same meaning is ignored.
    for (std::size_t i = 0; i < parsed.field_names.size(); ++i) {
        const std::string title = folded_title(parsed.field_names[i]);
        if (!code_column && is_code_title(title)) code_column = i;
        if (!workplace_column && is_workplace_title(title)) workplace_column = i;
    }
    // Shows at most the first six names, to keep the message short for an export with many fields.
    const auto found_fields = [&] {
        const auto shown = std::min<std::size_t>(parsed.field_names.size(), 6);
        return join({parsed.field_names.begin(), parsed.field_names.begin() + static_cast<std::ptrdiff_t>(shown)},
                    ", ");
    };
    if (!code_column) fail("V XML nebyl nalezen sloupec 'Kód výkonu' (nalezená pole: {}).", found_fields());
    if (!workplace_column) fail("V XML nebyl nalezen sloupec 'Pracoviště' (nalezená pole: {}).", found_fields());

    std::vector<Workplace> workplaces;
    for (auto& [id, icp, icz, name] :
         db.on_failure("Chyba načtení pracovišť: ")
             .all<std::tuple<std::int64_t, std::string, std::string, std::string>>(
                 "SELECT CAST(id AS SIGNED), COALESCE(icp, ''), COALESCE(icz, ''), COALESCE(nazev, '') "
                 "FROM `pracoviste` ORDER BY id ASC")) {
        workplaces.push_back({id, std::move(icp), std::move(icz), std::move(name)});
    }
    // Stays empty when the filter is not asked for, when the read fails or when the codebook has
    // no codes. In each case the check below lets every code pass.
    std::unordered_set<std::string> codebook;
    if (ignore_obsolete.value_or(false)) {
        failure_of([&] {
            for (std::string& code : db.all<std::string>("SELECT TRIM(kod) FROM `cis_vykony` WHERE kod IS NOT NULL"))
                codebook.insert(std::move(code));
        });
    }

    ImportWorkplaceProceduresResult result;
    // `kept` finds repeats and `pairs` keeps the order of the file for the insert; `matched`
    // counts workplaces once each.
    std::set<Pair> kept;
    std::vector<Pair> pairs;
    std::set<std::int64_t> matched;
    for (const auto& row : parsed.rows) {
        // A row too short to reach the code column is treated like one with an empty code.
        const std::string code = *code_column < row.size() ? trim(row[*code_column]) : std::string();
        if (*workplace_column >= row.size()) {
            ++result.skipped_count;
            continue;
        }
        const std::string cell = trim(row[*workplace_column]);
        if (code.empty() || cell.empty()) {
            ++result.skipped_count;
            continue;
        }
        const std::string cut = truncate_chars(code, 10);
        const auto workplace = matching_workplace(workplaces, cell);
        if (!workplace) {
            ++result.skipped_count;
            continue;
        }
        // The code is looked up as it will be stored, after the cut to 10 characters.
        if (!codebook.empty() && !codebook.contains(cut)) {
            ++result.skipped_obsolete_count;
            continue;
        }
        Pair pair{*workplace, cut};
        // A repeated pair is dropped without being counted. Five rows, of which one lacks a code,
        // one is not in the codebook and two are the same, give 1 skipped, 1 obsolete and 2 pairs.
        if (kept.insert(pair).second) {
            pairs.push_back(std::move(pair));
            matched.insert(*workplace);
        }
    }
    // Stands before the delete, so replacing with a file that matches nothing leaves the stored
    // lists alone.
    if (pairs.empty()) {
        fail("V XML souboru nebyly nalezeny žádné platné dvojice (Kód výkonu + existující Pracoviště).");
    }

    const auto insert_all = [&] {
        return insert_pairs(db, pairs, [](const Pair& pair) {
            return fmt::format("Chyba zápisu výkonu {} (pracoviště {}): ", pair.code, pair.workplace_id);
        });
    };
    // All or nothing: the lists are emptied only when the new ones are all written, and an import cut short adds
    // nothing.
    Transaction transaction(db);
    if (replace_existing.value_or(false)) {
        // Empties the lists of all workplaces, also those the file doesn't mention. It has to stay
        // a DELETE: TRUNCATE commits implicitly in MySQL and would end the transaction's
        // protection.
        db.on_failure("Chyba promazání tabulky pracoviste_vykony: ").execute("DELETE FROM `pracoviste_vykony`");
    }
    result.inserted_count = insert_all();
    transaction.commit();
    // Counts workplaces with at least one usable pair, even if all their pairs were stored before.
    result.workplaces_matched = static_cast<std::int64_t>(matched.size());
    result.total_count = count_or_zero(db, "SELECT COUNT(*) FROM `pracoviste_vykony`", std::nullopt);
    return result;
}

}  // namespace talvoran::catalogues
