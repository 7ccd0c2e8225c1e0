/*
 * Keeps the shared templates of compounded medicines and works out which lines the practice
 * prescribes most. One SELECT feeds both the template list and the comparison made before a
 * change, so a save is checked against values in the form in which the station was shown them.
 * Saving adds or updates depending on the id. The frequent lines are computed from the stored
 * prescription lines at each call, with no table of their own.
 */
#include "features/prescriptions/prescribing_aids.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"

namespace talvoran::prescriptions {
namespace {

// Ends before any WHERE or ORDER BY, so that the list can append its own ordering. NULLs become
// the form's defaults, for instance a missing quantity reads as '1.00'. Changing a default or a
// cast here changes the comparison too.
constexpr std::string_view template_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(nazev, '') AS name, COALESCE(rozpis, '') AS formula, "
    "COALESCE(davkovani_ds, '') AS dosage_ds, COALESCE(CAST(mnozstvi AS CHAR), '1.00') AS quantity, "
    "COALESCE(typ_uhrady, 'Základní') AS reimbursement_type, COALESCE(poznamky, '') AS notes "
    "FROM magistraliter_sablony";

/// The template as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_template_fields() {
    // Built at the first call and kept for the life of the program, which is why a reference to it
    // may be handed out. Each pair joins a key from `MagistraliterTemplate::describe` to the Czech
    // label of that field.
    static const std::vector<ComparedField> fields =
        compared_fields_of(template_select, Fields::of<MagistraliterTemplate>(),
                           {{"name", "Název šablony"},
                            {"formula", "Rozpis (Rp.)"},
                            {"dosageDs", "Dávkování (D.S.)"},
                            {"quantity", "Množství"},
                            {"reimbursementType", "Úhrada"},
                            {"notes", "Poznámky"}});
    return fields;
}

}  // namespace

std::vector<MagistraliterTemplate> get_magistraliter_templates(Call& call) {
    return call.db()
        .on_failure("Chyba při načítání Magistraliter šablon: ")
        .all<MagistraliterTemplate>(std::string(template_select) + " ORDER BY nazev ASC, id ASC");
}

void save_magistraliter_template(Call& call, MagistraliterTemplate item,
                                 const std::optional<MagistraliterTemplate>& read) {
    // Accepts the Czech decimal comma: "12,5" becomes "12.5" and is stored as 12.5. A text that
    // does not parse as a number is stored as 1 and not refused.
    const double quantity = parse_double(replace_all(item.quantity, ",", ".")).value_or(1);
    const std::string name = trim(item.name);
    const std::string formula = trim(item.formula);
    const std::string dosage = trim(item.dosage_ds);
    const std::string reimbursement = trim(item.reimbursement_type);
    const std::string notes = trim(item.notes);
    const Db db = call.db();
    // A new template has no stored state to compare with, so `read` plays no part in this branch.
    if (item.id <= 0) {
        db.on_failure("Chyba při vytváření Magistraliter šablony: ")
            .execute(
                "INSERT INTO magistraliter_sablony (nazev, rozpis, davkovani_ds, mnozstvi, typ_uhrady, poznamky) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                name, formula, dosage, quantity, reimbursement, notes);
    } else {
        // A template that another workstation deleted meanwhile stays deleted.
        StoredComparison(item, read, compared_template_fields())
            .update(db.on_failure("Chyba při ukládání Magistraliter šablony: "),
                    "UPDATE magistraliter_sablony SET nazev = ?, rozpis = ?, davkovani_ds = ?, mnozstvi = ?, "
                    "typ_uhrady = ?, poznamky = ? WHERE id = ?",
                    {name, formula, dosage, quantity, reimbursement, notes, item.id},
                    "FROM magistraliter_sablony WHERE id = ?", {item.id});
    }
}

void delete_magistraliter_template(Call& call, std::int64_t id) {
    call.db()
        .on_failure("Chyba při mazání Magistraliter šablony: ")
        .delete_shown("DELETE FROM magistraliter_sablony WHERE id = ?", id);
}

std::vector<FrequentPrescriptionItem> get_clinic_frequent_prescriptions(Call& call, std::optional<std::int64_t> limit) {
    // No limit gives 300; a limit of 5 is raised to 20 and one of 1000 is lowered to 600.
    const std::int64_t effective = limit ? std::clamp<std::int64_t>(*limit, 20, 600) : 300;
    // The inner query groups lines by group, code and name, leaving out those with neither name
    // nor code, and cuts to the limit. The join then fetches the details of the newest line: rows
    // 4, 9 and 12 of one medicine give a count of 3 and the dosage of row 12. The outer ORDER BY
    // is needed because a join does not keep the order of the derived table.
    return call.db()
        .on_failure("Chyba při načítání nejčastějších předpisů ordinace: ")
        .all<FrequentPrescriptionItem>(
            "SELECT COALESCE(rp.skupina, '1') AS group_code, COALESCE(rp.kod_sukl, '') AS code_sukl, "
            "COALESCE(rp.nazev, '') AS name, COALESCE(rp.doplnek, '') AS supplement, "
            "COALESCE(rp.davkovani_ds, '') AS dosage_ds, COALESCE(CAST(rp.mnozstvi AS CHAR), '1') AS quantity, "
            "COALESCE(CAST(rp.uhrada_jednotka AS CHAR), '0') AS price_unit, "
            "COALESCE(rp.zpusob_uhrady, 'I') AS reimbursement_mode, COALESCE(rp.diagnoza_mkn10, '') AS diagnosis, "
            "COALESCE(rp.iplp_json, '') AS iplp_json, CAST(agg.use_count AS SIGNED) AS use_count "
            "FROM (SELECT MAX(id) AS max_id, COUNT(*) AS use_count FROM recept_polozky "
            "      WHERE TRIM(COALESCE(nazev, '')) <> '' OR TRIM(COALESCE(kod_sukl, '')) <> '' "
            "      GROUP BY COALESCE(skupina, '1'), COALESCE(kod_sukl, ''), COALESCE(nazev, '') "
            "      ORDER BY use_count DESC, max_id DESC LIMIT ?) agg "
            "JOIN recept_polozky rp ON rp.id = agg.max_id "
            "ORDER BY agg.use_count DESC, rp.nazev ASC",
            effective);
}

// Opens the file-local list to the command table.
const std::vector<ComparedField>& compounding_template_compared_fields() {
    return compared_template_fields();
}

}  // namespace talvoran::prescriptions
