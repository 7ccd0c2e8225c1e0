/*
 * Loads diagnoses from an XML export into the table cis_mkn10 and then fills in missing diagnosis
 * names in two tables that refer to it. The export is found, read and checked first, and its rows
 * are turned into parameter lists in memory, so a file that cannot be used fails before the
 * database is touched. The lists are then written in groups within one transaction. The name
 * updates run after the commit because they join to the new rows, and the counts gathered on the
 * way make up the returned sentence.
 */
#include "features/codebooks/legacy_diagnoses.h"

#include <fmt/format.h>

#include <optional>

#include "core/plural.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/codebooks/table_upkeep.h"
#include "formats/filemaker_rows.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace talvoran::codebooks {
namespace {

// Gives one repetition of one field, trimmed and cut to the limit. A column the export lacks, a
// row that is too short, a missing repetition and a blank text all come out as nothing, so callers
// need no bounds checks of their own.
std::optional<std::string> cell(const formats::FileMakerRow& row, std::optional<std::size_t> column, std::size_t value,
                                std::size_t limit) {
    if (!column || *column >= row.size() || value >= row[*column].size()) return std::nullopt;
    std::string text = truncate_chars(trim_view(row[*column][value]), limit);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string import_legacy_diagnoses(const Db& db) {
    std::optional<fs::path> file;
    // The first existing path wins, so a copy in the export folder hides the two relative ones,
    // which depend on the working directory.
    for (const fs::path& candidate :
         {platform::legacy_export_dir() / "Jdg4.xml", fs::path("../export/Jdg4.xml"), fs::path("export/Jdg4.xml")})
        if (platform::path_exists(candidate)) {
            file = candidate;
            break;
        }
    if (!file) fail("Soubor export/Jdg4.xml nebyl nalezen.");
    std::string text;
    if (const auto failure = failure_of([&] { text = platform::read_file(*file); }))
        fail("Nelze přečíst Jdg4.xml: {}", *failure);
    if (!is_valid_utf8(text)) fail("Nelze přečíst Jdg4.xml: soubor není v kódování UTF-8");

    const std::vector<std::string> names = formats::filemaker_field_names(text);
    // Code and name fall back to positions 0 and 5 when the export does not name them. The other
    // four have no fallback and stay empty.
    const auto code = formats::filemaker_field_index(names, "Kod").value_or(0);
    const auto name = formats::filemaker_field_index(names, "Naz").value_or(5);
    const auto star = formats::filemaker_field_index(names, "Zna");
    const auto sex = formats::filemaker_field_index(names, "Poh");
    const auto age_from = formats::filemaker_field_index(names, "Vod");
    const auto age_to = formats::filemaker_field_index(names, "Vdo");

    std::vector<Params> records;
    const std::size_t xml_rows = formats::for_each_filemaker_row(text, [&](const formats::FileMakerRow& row) {
        if (code >= row.size()) return;
        // One XML row may hold several diagnoses: the k-th code belongs with the k-th value of
        // every other field. Two codes in a row give two records, which is why the summary counts
        // rows and diagnoses separately.
        for (std::size_t k = 0; k < row[code].size(); ++k) {
            const std::string key = truncate_chars(to_upper(trim_view(row[code][k])), 10);
            if (key.empty()) continue;
            // The order must match the column list of the REPLACE below. A diagnosis without a
            // name takes its code as the name.
            records.push_back({key, cell(row, star, k, 5), cell(row, sex, k, 5), cell(row, age_from, k, 10),
                               cell(row, age_to, k, 10), cell(row, name, k, 255).value_or(key)});
        }
    });
    text = {};

    // All diagnoses or none: a failed group must not leave the codebook half replaced.
    {
        Transaction transaction(db);
        const Db table = db.on_failure("Chyba při dávkovém zápisu do cis_mkn10: ");
        // With 1200 records the groups are 500, 500 and 200. With none the loop does not run and
        // the table keeps its rows.
        for (std::size_t start = 0; start < records.size(); start += 500) {
            const std::size_t rows = std::min<std::size_t>(500, records.size() - start);
            std::string sql =
                "REPLACE INTO cis_mkn10 (kod, znak_hvezdicka, pohlavi_omezeni, vek_od, vek_do, nazev) VALUES ";
            Params values;
            for (std::size_t i = 0; i < rows; ++i) {
                sql += i > 0 ? ", (" : "(";
                sql += placeholders(6) + ")";
                // Moving empties the values but leaves the size of `records` unchanged, and the
                // summary still needs that size.
                for (Param& value : records[start + i]) values.push_back(std::move(value));
            }
            table.execute(sql, values);
        }
        transaction.commit();
    }

    // Only names that are missing, empty or equal to the code are filled, so a name someone typed
    // in survives.
    db.try_execute(R"(UPDATE pracoviste_diagnozy p JOIN cis_mkn10 c ON c.kod = p.kod_dg SET p.vlastni_nazev = c.nazev
        WHERE p.vlastni_nazev IS NULL OR p.vlastni_nazev = '' OR p.vlastni_nazev = p.kod_dg)");
    db.try_execute(R"(UPDATE pacient_diagnozy p JOIN cis_mkn10 c ON c.kod = p.kod_mkn10 SET p.nazev_diagnozy = c.nazev
        WHERE p.nazev_diagnozy IS NULL OR p.nazev_diagnozy = '' OR p.nazev_diagnozy = p.kod_mkn10)");
    const std::int64_t total = try_count(db, "SELECT COUNT(*) FROM cis_mkn10").value_or(0);
    return fmt::format("Zpracován soubor Jdg4.xml ({}, {}). Celkem v cis_mkn10: {}.",
                       counted(static_cast<std::int64_t>(xml_rows), {"XML řádek", "XML řádky", "XML řádků"}),
                       counted(static_cast<std::int64_t>(records.size()),
                               {"vyplněná diagnóza", "vyplněné diagnózy", "vyplněných diagnóz"}),
                       counted(total, {"diagnóza", "diagnózy", "diagnóz"}));
}

}  // namespace talvoran::codebooks
