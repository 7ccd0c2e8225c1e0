/*
 * Keeps bundles of procedures and material items, a bundle being a row of soubory_vykonu with its
 * items in soubory_vykonu_polozky, and bills a bundle to a patient. Bundles are read through one
 * listing function, which fills names and prices from the codebooks, and the saves return the
 * bundle read afresh through it. Updates and deletes compare the stored row with what the caller
 * had read. For items that comparison uses the list's own SELECT, so a name taken from a codebook
 * does not pass for a change. An item's save or delete first locks the item, or its bundle when
 * the item is new.
 */
#include "features/visits/bundles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "core/care_codes.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"
#include "features/visits/care_rules.h"
#include "features/visits/item_saves.h"
#include "features/visits/upkeep.h"
#include "features/visits/zulp_codebooks.h"

namespace talvoran::visits {
namespace {

// Used both for the list and for the compared fields, so a NULL diagnosis reads as '' and a NULL
// poradi as 1 in both places, and neither looks like a change.
constexpr std::string_view bundle_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(nazev, '') AS name, "
    "COALESCE(diagnoza_vychozi, '') AS default_diagnosis, CAST(COALESCE(poradi, 1) AS SIGNED) AS sort_order "
    "FROM soubory_vykonu";

/// The bundle as the list reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_bundle_fields() {
    // Built on the first call and kept for the program's run, so the reference handed out stays
    // valid.
    static const std::vector<ComparedField> fields = compared_fields_of(
        bundle_select, Fields::of<SaveProcedureBundleInput>(),
        {{"name", "Název souboru"}, {"defaultDiagnosis", "Výchozí diagnóza"}, {"sortOrder", "Pořadí"}});
    return fields;
}

// Bundles of the same name fall back to poradi and then to id, which keeps their order the same
// from one read to the next.
constexpr std::string_view bundle_order = " ORDER BY nazev COLLATE utf8mb4_czech_ci ASC, poradi ASC, id ASC";

// A lower-case 'z' counts as a material item, a blank group as drugs; the codebooks give what the item leaves open.
constexpr std::string_view bundle_item_select_template = R"(SELECT
    CAST(p.id AS SIGNED) AS id,
    CAST(p.soubor_id AS SIGNED) AS bundle_id,
    IF(UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z', 'Z', 'V') AS item_type,
    IF(UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z', COALESCE(NULLIF(TRIM(p.skupina), ''), '1'), '') AS group_code,
    COALESCE(p.kod, '') AS code,
    COALESCE(NULLIF(TRIM(p.nazev), ''),
        IF(UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z',
            COALESCE(NULLIF(TRIM(CONCAT_WS(' ', l.nazev, NULLIF(TRIM(l.doplnek), ''))), ''),
                     NULLIF(TRIM(CONCAT_WS(' ', i.nazev, NULLIF(TRIM(i.doplnek), ''))), ''),
                     NULLIF(TRIM(CONCAT_WS(' ', pzt.nazev, NULLIF(TRIM(pzt.doplnek), ''))), ''),
                     NULLIF(TRIM(st.nazev), ''), ''),
            COALESCE(v.nazev, ''))) AS name,
    COALESCE(NULLIF(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(p.mnozstvi AS CHAR))), ''), '1') AS quantity,
    IF(p.cena_mj IS NOT NULL AND p.cena_mj > 0, CAST(p.cena_mj AS CHAR), '') AS unit_price_kc,
    CAST(ROUND({codebook_price}, 2) AS CHAR)
        AS codebook_unit_price_kc,
    COALESCE(p.diagnoza, '') AS diagnosis,
    CAST(COALESCE(v.body, 0) AS SIGNED) AS points,
    CAST(COALESCE(p.poradi, 1) AS SIGNED) AS sort_order
FROM soubory_vykonu_polozky p
LEFT JOIN cis_vykony v ON UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'V' AND v.kod = p.kod
LEFT JOIN cis_vzp_leky l ON UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z'
    AND COALESCE(NULLIF(TRIM(p.skupina), ''), '1') = '1' AND l.kod = p.kod
LEFT JOIN cis_vzp_ivlp i ON UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z' AND TRIM(p.skupina) = '2' AND i.kod = p.kod
LEFT JOIN cis_vzp_pzt pzt ON UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z' AND TRIM(p.skupina) = '3' AND pzt.kod = p.kod
LEFT JOIN cis_vzp_stomag st ON UPPER(TRIM(COALESCE(p.typ, 'V'))) = 'Z' AND TRIM(p.skupina) = '4' AND st.kod = p.kod)";
// Each material join is tied to its own group, so a code that occurs in several codebooks takes
// its name only from the one its group points to; a name stored on the item wins over them all.
// The quantity loses its trailing zeros and then the point: 1.50 reads 1.5, and 10.00 reads 10.
// The aliases passed for the price must be those of the material joins in the template.
std::string bundle_item_select() {
    return replace_all(bundle_item_select_template, "{codebook_price}",
                       codebook_unit_price_sql({"l", "i", "pzt", "st"}));
}

/// An item as the list reads it, names from the codebooks included, for a save to compare.
const std::vector<ComparedField> compared_item_fields = {
    {"itemType", "Druh", "item_type"},
    {"groupCode", "Skupina materiálu", "group_code"},
    {"code", "Kód", "code"},
    {"name", "Název (prázdný: z číselníku)", "name"},
    {"quantity", "Množství", "quantity"},
    {"unitPriceKc", "Cena za jednotku (Kč)", "unit_price_kc"},
    {"diagnosis", "Diagnóza", "diagnosis"},
};

// The list appends items as they arrive, so this is the order within each bundle and also the
// order in which a bundle is billed.
constexpr std::string_view bundle_item_order = " ORDER BY p.soubor_id ASC, p.poradi ASC, p.id ASC";

/// All bundles, or only the one asked for, with their items.
std::vector<ProcedureBundleRow> list_procedure_bundles(const Db& db, std::optional<std::int64_t> only = std::nullopt) {
    seed_procedure_bundles(db);
    // Both queries take the same single parameter when one bundle is asked for, and neither has a
    // WHERE otherwise.
    const Params only_params = only ? params_of(*only) : Params{};
    std::vector<ProcedureBundleRow> bundles;
    db.on_failure("Chyba při načítání číselníku souborů výkonů a ZULP: ")
        .each_row(fmt::format("{}{}{}", bundle_select, only ? " WHERE id = ?" : "", bundle_order), only_params,
                  [&](const Row& row) { bundles.push_back(row.as<ProcedureBundleRow>()); });
    // The map points into the vector, so no bundle may be added to it from here on.
    std::map<std::int64_t, ProcedureBundleRow*> by_id;
    for (auto& bundle : bundles) by_id.emplace(bundle.id, &bundle);
    db.on_failure("Chyba při načítání položek souborů výkonů a ZULP: ")
        .each_row(fmt::format("{}{}{}", bundle_item_select(), only ? " WHERE p.soubor_id = ?" : "", bundle_item_order),
                  only_params, [&](const Row& row) {
                      auto item = row.as<ProcedureBundleItemRow>();
                      // An item whose bundle was not among those read is dropped, for instance one
                      // of a bundle added between the two queries.
                      if (const auto found = by_id.find(item.bundle_id); found != by_id.end()) {
                          found->second->items.push_back(std::move(item));
                      }
                  });
    return bundles;
}

std::optional<ProcedureBundleRow> bundle_by_id(const Db& db, std::int64_t id) {
    auto bundles = list_procedure_bundles(db, id);
    if (bundles.empty()) return std::nullopt;
    return std::move(bundles.front());
}

/// A decimal as people write it here: a comma for the point, but no blanks, units or thousands separators.
std::optional<double> parse_typed_decimal(std::string_view text) {
    // "1,5" becomes "1.5", but "1.000,5" becomes "1.000.5", which is no number. What an unreadable
    // text means is left to the caller.
    return parse_double(replace_all(trim(text), ",", "."));
}

/// The first code of a typed diagnosis, or NULL.
std::optional<std::string> item_diagnosis(std::string_view text) {
    return trim_non_empty(first_code_token(text));
}

/// Deletes each item that the bundle's screen showed, as it showed it, inside the caller's transaction; one stored
/// otherwise, or one added that the screen never showed, refuses the bundle's delete. Those gone already stay gone.
void delete_items_as_shown(const Db& db, std::int64_t bundle_id,
                           const std::vector<SaveProcedureBundleItemInput>& shown) {
    // FOR UPDATE holds these rows until the caller's transaction ends, so they cannot change
    // between the check and the deletes.
    const auto stored = db.all<std::int64_t>(
        "SELECT CAST(id AS SIGNED) FROM soubory_vykonu_polozky WHERE soubor_id = ? ORDER BY id FOR UPDATE", bundle_id);
    std::set<std::int64_t> shown_ids;
    for (const SaveProcedureBundleItemInput& item : shown)
        if (item.id) shown_ids.insert(*item.id);
    // One stored id that the screen lacked is enough. With 1, 2 and 3 stored and 1 and 2 shown,
    // item 3 refuses the delete, and the message names all three as they are stored now, not just
    // the new one.
    if (std::any_of(stored.begin(), stored.end(), [&](std::int64_t id) { return !shown_ids.contains(id); })) {
        const auto listed = db.all<std::string>(
            fmt::format(
                "SELECT TRIM(CONCAT(listed.code, ' ', listed.name)) FROM ({}) listed WHERE listed.bundle_id = ? "
                "ORDER BY listed.sort_order, listed.id",
                bundle_item_select()),
            bundle_id);
        refuse_delete_changed_elsewhere("Položky souboru", join(listed, ", "));
    }
    const std::set<std::int64_t> still_stored(stored.begin(), stored.end());
    for (const SaveProcedureBundleItemInput& item : shown) {
        // With 1 and 3 stored and 1, 2 and 3 shown, item 2 is skipped and the other two are
        // compared and deleted.
        if (!item.id || !still_stored.contains(*item.id)) continue;
        // The list's SELECT is wrapped as a derived table so that its columns can be compared
        // under their aliases; the DELETE itself goes to the plain table.
        StoredComparison::all_as_read(item, compared_item_fields)
            .remove_as_listed(db, "DELETE FROM soubory_vykonu_polozky WHERE id = ?", {*item.id},
                              fmt::format("FROM ({}) listed WHERE listed.id = ?", bundle_item_select()), {*item.id});
    }
}

}  // namespace

std::vector<ProcedureBundleRow> get_procedure_bundles(Call& call) {
    return list_procedure_bundles(call.db());
}

// An id above zero updates that bundle, anything else adds a new one. What the caller had read
// matters only for an update, since a new bundle has nothing stored to compare with.
ProcedureBundleRow save_procedure_bundle(Call& call, SaveProcedureBundleInput input,
                                         const std::optional<SaveProcedureBundleInput>& read) {
    const Db db = call.db();
    seed_procedure_bundles(db);
    const std::string name = trim(input.name);
    if (name.empty()) fail("Zadejte název souboru výkonů a ZULP.");
    // Trimmed and upper-cased before the cut to ten characters. A blank diagnosis is stored as
    // NULL, which the list reads back as ''.
    const auto default_diagnosis = trim_non_empty(truncate_chars(to_upper(trim(input.default_diagnosis)), 10));

    std::int64_t id = 0;
    if (input.id && *input.id > 0) {
        id = *input.id;
        const Db change = db.on_failure("Chyba při úpravě souboru výkonů: ");
        const StoredComparison comparison(input, read, compared_bundle_fields());
        // Without a sort_order the UPDATE leaves poradi out, so the bundle keeps its place.
        if (input.sort_order) {
            comparison.update(
                change, "UPDATE soubory_vykonu SET nazev = ?, diagnoza_vychozi = ?, poradi = ? WHERE id = ?",
                {name, default_diagnosis, *input.sort_order, id}, "FROM soubory_vykonu WHERE id = ?", {id});
        } else {
            comparison.update(change, "UPDATE soubory_vykonu SET nazev = ?, diagnoza_vychozi = ? WHERE id = ?",
                              {name, default_diagnosis, id}, "FROM soubory_vykonu WHERE id = ?", {id});
        }
    } else {
        std::int64_t order = input.sort_order.value_or(0);
        // Zero or less counts as not given and becomes the highest place plus one: 6 after places
        // 1, 2 and 5, and 1 in an empty table. If the query fails, order keeps its value and ends
        // up as 1, so the bundle is still added.
        if (order <= 0) {
            failure_of([&] {
                order = db.one<std::int64_t>("SELECT CAST(COALESCE(MAX(poradi), 0) + 1 AS SIGNED) FROM soubory_vykonu");
            });
            if (order <= 0) order = 1;
        }
        id = db.on_failure("Chyba při vytváření souboru výkonů: ")
                 .execute("INSERT INTO soubory_vykonu (nazev, diagnoza_vychozi, poradi) VALUES (?, ?, ?)", name,
                          default_diagnosis, order)
                 .insert_id;
    }
    // Read back rather than built from the input, so the caller gets the stored values together
    // with the items.
    auto saved = bundle_by_id(db, id);
    if (!saved) fail("Uložený soubor výkonů nebyl nalezen.");
    return std::move(*saved);
}

void delete_procedure_bundle(Call& call, std::int64_t bundle_id, const std::optional<SaveProcedureBundleInput>& read,
                             const std::optional<std::vector<SaveProcedureBundleItemInput>>& read_items) {
    const Db db = call.db();
    const Db deleting = db.on_failure("Chyba při mazání souboru výkonů: ");
    // The items go with the bundle or stay with it, where the bundle is not the one that the screen showed.
    Transaction transaction(deleting);
    // Items are compared one by one only where the caller says what it showed. Without that list,
    // the DELETE below takes whatever items the bundle has.
    if (read_items) delete_items_as_shown(deleting, bundle_id, *read_items);
    db.try_execute("DELETE FROM soubory_vykonu_polozky WHERE soubor_id = ?", bundle_id);
    // The bundle is compared only after its items are deleted, which holds because a refusal here
    // leaves before the commit and so undoes those deletes too.
    StoredComparison::for_delete(read, compared_bundle_fields())
        .remove(deleting, "DELETE FROM soubory_vykonu WHERE id = ?", {bundle_id}, "FROM soubory_vykonu WHERE id = ?",
                {bundle_id});
    transaction.commit();
}

ProcedureBundleRow save_procedure_bundle_item(Call& call, SaveProcedureBundleItemInput input,
                                              const std::optional<SaveProcedureBundleItemInput>& read) {
    const Db db = call.db();
    seed_procedure_bundles(db);
    if (input.bundle_id < 1) fail("Nejprve vyberte soubor výkonů a ZULP.");
    // Only "z" or "Z" makes a material item; anything else, blank included, is a procedure, the
    // same reading as in the list's SELECT.
    const bool is_material = equals_ignoring_ascii_case(trim(input.item_type), "z");
    const std::string code = truncate_chars(trim(input.code), is_material ? 10 : 5);
    if (code.empty()) throw Failure(is_material ? "Zadejte 7místný kód položky ZULP." : "Zadejte 5místný kód výkonu.");

    std::optional<std::string> group;
    if (is_material) {
        const std::string typed = trim(input.group_code);
        // Anything but 2, 3 or 4 is stored as group 1, which is also how the list reads a blank
        // group. A procedure keeps NULL.
        group = typed == "2" || typed == "3" || typed == "4" ? typed : "1";
    }
    const auto name = trim_non_empty(truncate_chars(trim(input.name), 255));
    // An unreadable, zero or negative quantity becomes 1. Procedures are whole and at least 1, so
    // 2,5 is stored as 3, and 0,4 rounds to 0 and is raised to 1; material keeps its fraction.
    double quantity = parse_typed_decimal(input.quantity).value_or(0.0);
    if (quantity <= 0) quantity = 1;
    if (!is_material) quantity = std::max(1.0, std::round(quantity));
    std::optional<double> unit_price;
    if (is_material) {
        // A price that is missing, unreadable or not above zero is stored as NULL, and the list
        // shows it as ''. A procedure has no price here, whatever was typed.
        unit_price = parse_typed_decimal(input.unit_price_kc);
        if (unit_price && *unit_price <= 0) unit_price.reset();
    }
    const auto diagnosis = item_diagnosis(input.diagnosis);
    const std::string type = is_material ? "Z" : "V";

    if (input.id && *input.id > 0) {
        const Db change = db.on_failure("Chyba při úpravě položky v souboru výkonů: ");
        // The list names an item without a name of its own from the codebooks, so it is compared as listed.
        Transaction transaction(change);
        // The lock has to come before check_locked: it keeps the row from changing between the
        // comparison and the UPDATE. An item that is gone is reported as deleted elsewhere instead
        // of being added again.
        if (!change.exists("SELECT 1 FROM soubory_vykonu_polozky WHERE id = ? FOR UPDATE", *input.id))
            fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
        StoredComparison(input, read, compared_item_fields)
            .check_locked(change, fmt::format("FROM ({}) listed WHERE listed.id = ?", bundle_item_select()),
                          {*input.id});
        // poradi is not among the columns, so an edit keeps the item's place; input.sort_order
        // counts only for a new item. The condition on soubor_id leaves an item of another bundle
        // untouched.
        change.execute(
            "UPDATE soubory_vykonu_polozky SET typ = ?, skupina = ?, kod = ?, nazev = ?, mnozstvi = ?, "
            "cena_mj = ?, diagnoza = ? WHERE id = ? AND soubor_id = ?",
            type, group, code, name, quantity, unit_price, diagnosis, *input.id, input.bundle_id);
        transaction.commit();
    } else {
        const Db adding = db.on_failure("Chyba při přidávání položky do souboru výkonů: ");
        Transaction transaction(adding);
        // Comes before the place is worked out and the row inserted, so that a bundle deleted in
        // the meantime gives a refusal and not an item without a bundle.
        adding.lock_owner("soubory_vykonu", input.bundle_id, bundle_deleted_elsewhere);
        std::int64_t position = input.sort_order.value_or(0);
        // The same rule as for a new bundle, but counted within this one: items at 1, 2 and 3 put
        // the next at 4, whatever other bundles hold.
        if (position <= 0) {
            failure_of([&] {
                position = db.one<std::int64_t>(
                    "SELECT CAST(COALESCE(MAX(poradi), 0) + 1 AS SIGNED) FROM soubory_vykonu_polozky WHERE soubor_id = "
                    "?",
                    input.bundle_id);
            });
            if (position <= 0) position = 1;
        }
        adding.execute(
            "INSERT INTO soubory_vykonu_polozky "
            "(soubor_id, typ, skupina, kod, nazev, mnozstvi, cena_mj, diagnoza, poradi) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            input.bundle_id, type, group, code, name, quantity, unit_price, diagnosis, position);
        transaction.commit();
    }
    // Read after the commit, so the answer shows the item as the list does, with the codebook's
    // name and price filled in.
    auto bundle = bundle_by_id(db, input.bundle_id);
    if (!bundle) fail("Soubor výkonů nebyl nalezen.");
    return std::move(*bundle);
}

void delete_procedure_bundle_item(Call& call, std::int64_t item_id,
                                  const std::optional<SaveProcedureBundleItemInput>& read) {
    const Db db = call.db().on_failure("Chyba při mazání položky ze souboru výkonů: ");
    // The item is compared as the list names it, from the codebooks where it has no name of its own.
    Transaction transaction(db);
    // Run for its lock alone, ahead of the comparison below. An item that is already gone gives no
    // row and raises nothing here; the removal that follows deals with it.
    db.each_row("SELECT id FROM soubory_vykonu_polozky WHERE id = ? FOR UPDATE", params_of(item_id), {});
    StoredComparison::for_delete(read, compared_item_fields)
        .remove_as_listed(db, "DELETE FROM soubory_vykonu_polozky WHERE id = ?", {item_id},
                          fmt::format("FROM ({}) listed WHERE listed.id = ?", bundle_item_select()), {item_id});
    transaction.commit();
}

ApplyProcedureBundleResult apply_procedure_bundle_to_patient(Call& call, ApplyProcedureBundleInput input) {
    const Db db = call.db();
    // Held over the whole bundle, whose procedures each take it again.
    const NamedLock counting = patients::lock_record_counts(db);
    // Looked up before the transaction opens, so an unknown id is refused before the patient is
    // locked. The items billed below are those of this reading.
    const auto bundle = bundle_by_id(db, input.bundle_id);
    if (!bundle) fail_as(RefusalKind::deleted_elsewhere, bundle_deleted_elsewhere);

    ApplyProcedureBundleResult result{.bundle_id = bundle->id, .bundle_name = bundle->name};
    // A bundle is billed whole or not at all, so that a retry cannot bill its first items twice.
    Transaction transaction(db);
    // The order of locks is record counts, patient, bundle. Code that takes more than one of them
    // should keep to it, or two transactions can end up waiting for each other.
    patients::lock_patient(db, input.patient_id);
    db.lock_owner("soubory_vykonu", input.bundle_id, bundle_deleted_elsewhere);
    for (const auto& item : bundle->items) {
        // The item's own diagnosis wins, then the bundle's, then the one sent with the request. If
        // all three are blank, the blank goes on to the save.
        const std::string diagnosis = !is_blank(item.diagnosis)              ? item.diagnosis
                                      : !is_blank(bundle->default_diagnosis) ? bundle->default_diagnosis
                                                                             : input.fallback_diagnosis;
        // The text comes from the list's SELECT, with a point and no typed comma, so parse_double
        // reads it directly.
        const double quantity = parse_double(item.quantity).value_or(1.0);
        if (item.item_type == "Z") {
            std::string price;
            // The price handed on covers the whole quantity: 12.50 a unit and a quantity of 3 make
            // 37.50. An item without a price of its own has '' here, so price stays empty; the
            // codebook's price, which the list shows separately, is not put in its place.
            if (const auto unit_price = parse_double(item.unit_price_kc)) {
                price = format_cents(round_to_cents(*unit_price * quantity));
            }
            SavePatientZulpInput zulp{.patient_id = input.patient_id,
                                      .visit_id = input.visit_id,
                                      .workplace_id = input.workplace_id,
                                      .date = input.date,
                                      .insurance_code = input.insurance_code};
            // The initializer above cannot name fields of a base class, hence the assignment
            // through the base. It replaces that whole part, so a field left out here gets its
            // default.
            static_cast<ZulpFields&>(zulp) = {.group_code = item.group_code,
                                              .code = item.code,
                                              .quantity = item.quantity,
                                              .price_kc = price,
                                              .diagnosis = diagnosis};
            result.zulp_items.push_back(save_patient_zulp(db, std::move(zulp)));
        } else {
            SavePatientProcedureInput procedure{.patient_id = input.patient_id,
                                                .visit_id = input.visit_id,
                                                .workplace_id = input.workplace_id,
                                                .date = input.date,
                                                .insurance_code = input.insurance_code};
            // A procedure's count is a whole number. Quantities saved by
            // save_procedure_bundle_item are whole already, so the rounding matters only for a
            // fraction stored some other way, where 2.5 gives 3.
            static_cast<ProcedureFields&>(procedure) = {.code = item.code,
                                                        .count = std::llround(quantity),
                                                        .diagnosis = diagnosis,
                                                        .specialty = input.specialty};
            result.procedures.push_back(save_patient_procedure(db, std::move(procedure)));
        }
    }
    transaction.commit();
    result.created_procedures_count = static_cast<std::int64_t>(result.procedures.size());
    result.created_zulp_count = static_cast<std::int64_t>(result.zulp_items.size());
    result.message = fmt::format("Soubor „{}“ byl vložen (výkony: {}, ZULP: {}).", bundle->name,
                                 result.created_procedures_count, result.created_zulp_count);
    return result;
}

// Hands the compared fields to callers elsewhere, so that they judge a change to a bundle by the
// same list as the saves here.
const std::vector<ComparedField>& bundle_compared_fields() {
    return compared_bundle_fields();
}

const std::vector<ComparedField>& bundle_item_compared_fields() {
    return compared_item_fields;
}

// The same clause that an item's save and delete compare against, built once because its text does
// not vary. Its one parameter is the item's id.
const std::string& bundle_item_row() {
    static const std::string row = fmt::format("FROM ({}) listed WHERE listed.id = ?", bundle_item_select());
    return row;
}

}  // namespace talvoran::visits
