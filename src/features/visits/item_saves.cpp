/*
 * Saves one procedure or one material item of a patient, as a new row or as a change to a stored
 * one. Both saves clean the typed texts, let place_item settle visit, date, workplace and insurer,
 * and pass a list of column values to write_item, which chooses between insert and update. The
 * named lock for record counts is taken first, then the transaction is opened; the item is written
 * and the patient's counts are renewed before the commit. A change also carries what the station
 * had read, so that billing state and compared fields altered meanwhile lead to a refusal instead
 * of an overwrite.
 */
#include "features/visits/item_saves.h"

#include <algorithm>
#include <tuple>

#include "core/care_codes.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/record_gone.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"
#include "features/visits/care_rules.h"
#include "features/visits/visit_items.h"

namespace talvoran::visits {
namespace {

// The parts of a visit that its items depend on. The date may be missing in the table, hence
// optional; the workplace falls back to 1 as in the query below. The primary diagnosis serves
// save_patient_procedure, which does not store it a second time on the item.
struct LinkedVisit {
    std::optional<std::string> date;
    std::int64_t workplace_id = 1;
    std::string primary_diagnosis;
};

/// The patient's own visit; another patient's, or none, is refused.
std::optional<LinkedVisit> linked_visit(const Db& db, const std::optional<std::int64_t>& visit_id,
                                        std::int64_t patient_id) {
    // An item without a visit is valid, so this is no refusal.
    if (!visit_id) return std::nullopt;
    // Locked, so that no other station deletes the visit before its item lands.
    const auto found = db.first<std::tuple<std::optional<std::string>, std::int64_t, std::string>>(
        "SELECT DATE_FORMAT(datum, '%Y-%m-%d'), CAST(COALESCE(pracoviste_id, 1) AS SIGNED), "
        "COALESCE(hlavni_diagnoza, '') FROM navstevy WHERE id = ? AND pacient_id = ? LIMIT 1 LOCK IN SHARE MODE",
        *visit_id, patient_id);
    // The query above filters by patient as well, so an empty result has two causes. If visit 12
    // belongs to patient 5 and the item is for patient 7, the second query still finds it and the
    // message speaks of another patient's row; if it finds nothing, the visit was deleted
    // meanwhile. Neither call may return, because found is dereferenced below.
    if (!found) {
        if (!db.exists("SELECT 1 FROM navstevy WHERE id = ?", *visit_id))
            fail_as(RefusalKind::deleted_elsewhere, visit_deleted_elsewhere);
        db.fail(fmt::format("Návštěva {} {}", *visit_id, another_patients_row));
    }
    auto [date, workplace_id, diagnosis] = *found;
    // A blank date is treated as none, which lets place_item fall back to the typed one.
    if (date && is_blank(*date)) date.reset();
    return LinkedVisit{std::move(date), workplace_id, std::move(diagnosis)};
}

// The settled values that both saves write. Here visit_id is empty or at least 1, and visit is set
// exactly when visit_id is, since linked_visit refuses an id it cannot resolve.
struct Placement {
    std::optional<std::int64_t> visit_id;
    std::optional<LinkedVisit> visit;
    std::string date;
    std::string insurance_code;
    std::int64_t workplace_id = 1;
};

/// Visit, date, workplace and insurer of an item: the visit wins over what was typed, and that over the patient.
Placement place_item(const Db& db, std::string_view item_table, const std::optional<std::int64_t>& id,
                     std::int64_t patient_id, std::optional<std::int64_t> visit_id,
                     const std::optional<std::int64_t>& workplace_id, std::string_view date,
                     std::string_view insurance_code) {
    Placement placement;
    // Ids of 0 and below mean "no visit" and are dropped here, so they are never looked up or
    // written to navsteva_id.
    if (visit_id && *visit_id >= 1) placement.visit_id = visit_id;
    placement.visit = linked_visit(db, placement.visit_id, patient_id);
    if (placement.visit && placement.visit->date) {
        placement.date = *placement.visit->date;
    } else {
        // Reached without a visit or with an undated one. An unreadable date is not refused but
        // replaced by today's local date.
        placement.date = normalize_date_iso(date).value_or(local_today().iso());
    }
    placement.insurance_code = truncate_chars(trim(insurance_code), 4);
    // Only an insurer left empty is looked up; '111' stands in where the patient has none stored
    // or the row is not found.
    if (placement.insurance_code.empty()) {
        placement.insurance_code =
            db.first<std::string>("SELECT COALESCE(pojistovna_kod, '111') FROM pacienti WHERE id = ?", patient_id)
                .value_or("111");
    }
    // The order of the branches is the precedence: the visit's workplace, then a typed one, then
    // the one stored with the item, then the patient's, and 1 if nothing is found. With a visit at
    // workplace 3 and 5 typed, the item goes to 3.
    if (placement.visit) {
        placement.workplace_id = placement.visit->workplace_id;
    } else if (workplace_id && *workplace_id >= 1) {
        placement.workplace_id = *workplace_id;
    } else if (id && *id >= 1) {
        // A change that names no workplace keeps the item where it is instead of moving it to the
        // patient's workplace. The table name is formatted into the text because a placeholder can
        // bind only values; callers pass it as a literal.
        placement.workplace_id =
            db.first<std::int64_t>(fmt::format("SELECT CAST(COALESCE(pracoviste_id, 1) AS SIGNED) FROM {} "
                                               "WHERE id = ? AND pacient_id = ?",
                                               item_table),
                                   *id, patient_id)
                .value_or(1);
    } else {
        placement.workplace_id =
            db.first<std::int64_t>("SELECT CAST(COALESCE(pracoviste_id, 1) AS SIGNED) FROM pacienti WHERE id = ?",
                                   patient_id)
                .value_or(1);
    }
    return placement;
}

// A missing patient or a NULL flag counts as no. The answer blocks material items altogether and
// limits procedures to a count of 1.
bool is_under_irregular_care(const Db& db, std::int64_t patient_id) {
    return db.first<bool>("SELECT COALESCE(nepravidelna_pece, 0) != 0 FROM pacienti WHERE id = ? LIMIT 1", patient_id)
        .value_or(false);
}

/// A billing state as the care lists show it.
std::optional<std::string> billing_state_shown(std::string_view state) {
    if (state == "U") return "vyúčtováno";
    if (state == "O") return "k opravě";
    return std::nullopt;
}

/// A change keeps a stored "O" when no state is asked for; any other stored state, "U" included, is not carried over.
/// A change sent with what its station read is of the state read: one that a batch or another station billed, gave
/// back for correction or freed since is refused, so that the person is asked again and no billing is undone unseen.
std::string billing_state_of_change(const Db& db, std::string_view item_table, std::int64_t id, std::int64_t patient_id,
                                    const std::string& requested, const std::optional<std::string>& read_state) {
    // FOR UPDATE holds the row until the transaction ends, so the state checked here is still the
    // state when write_item updates it. For this the caller must have a transaction open.
    const std::string stored = trim(db.first<std::string>(fmt::format("SELECT COALESCE(stav_vyuctovani, '') FROM {} "
                                                                      "WHERE id = ? AND pacient_id = ? FOR UPDATE",
                                                                      item_table),
                                                          id, patient_id)
                                        .value_or(""));
    // Compared only when the station sent what it had read. If it read an empty state and the row
    // now holds "U", the change stops here, before anything is written.
    if (read_state && trim(*read_state) != stored)
        refuse_changed_elsewhere("Stav vyúčtování", billing_state_shown(stored), "billingStatus",
                                 to_json(Json(stored)));
    // A requested state wins over the stored one. With nothing requested, "O" stays "O", while "U"
    // becomes empty, which also makes write_item clear the batch columns.
    if (!requested.empty()) return requested;
    return stored == "O" ? "O" : "";
}

/// An item as its form reads it from the card, for a change to compare. The form names a date as the list shows it;
/// a material item's insurer, which the list does not show, is not compared. Its price is compared as the form opens
/// it, empty where none is stored: a price left as read keeps what is stored now, and none is taken from the codebook.
const std::vector<ComparedField> compared_procedure_fields = {
    {"date", "Datum", "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '')"},
    {"code", "Kód výkonu", "COALESCE(kod_vykonu, '')"},
    {"count", "Počet", "CAST(COALESCE(pocet, 1) AS SIGNED)"},
    {"diagnosis", "Diagnóza", "COALESCE(vedlejsi_diagnoza, '')"},
    {"priceKc", "Cena (Kč)", "COALESCE(CAST(ROUND(cena_jednodenni_kc, 2) AS CHAR), '')"},
    {"insuranceCode", "Pojišťovna", "COALESCE(pojistovna_kod, '111')"},
    {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
    {"tooth", "Zub", "COALESCE(zub, '')"},
};

const std::vector<ComparedField> compared_material_fields = {
    {"date", "Datum", "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '')"},
    {"groupCode", "Skupina", "COALESCE(skupina, '1')"},
    {"code", "Kód položky", "COALESCE(kod_polozky, '')"},
    {"quantity", "Množství",
     "COALESCE(NULLIF(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(mnozstvi AS CHAR))), ''), '1')"},
    {"priceKc", "Cena (Kč)", "IF(COALESCE(cena_uhrada, 0) > 0, CAST(ROUND(cena_uhrada, 2) AS CHAR), '')", true},
    {"diagnosis", "Diagnóza", "COALESCE(diagnoza_mkn10, '')"},
    {"quadrant", "Kvadrant", "COALESCE(kvadrant, '')"},
    {"tooth", "Zub", "COALESCE(zub, '')"},
};

/// The billing state that the station read, where it sent what it read.
template <class Input>
std::optional<std::string> read_state_of(const std::optional<Input>& read) {
    // None tells billing_state_of_change to skip its comparison. Otherwise the text is trimmed and
    // cut to 5 characters, like the requested state.
    if (!read) return std::nullopt;
    return truncate_chars(trim(read->billing_status), 5);
}

/// Writes a new item or changes the patient's own, and gives its id. A change refuses where a field that `comparison`
/// compares is stored otherwise than this station read it.
std::int64_t write_item(const Db& db, std::string_view item_table, const std::optional<std::int64_t>& id,
                        std::int64_t patient_id, Assignments values, const std::string& requested_state,
                        const std::optional<std::string>& read_state, const StoredComparison& comparison) {
    if (id && *id >= 1) {
        // Ownership is checked before the state is read, since that query yields an empty state
        // for a row that is not the patient's.
        refuse_another_patients_row(db, item_table, *id, patient_id,
                                    item_table == "ambulantni_vykony" ? "výkon" : "položka");
        const std::string state = billing_state_of_change(db, item_table, *id, patient_id, requested_state, read_state);
        values.push_back({"stav_vyuctovani", trim_non_empty(state)});
        // Placeholders and parameters grow in the same loop, which keeps their order equal. Column
        // names are formatted into the text and so must be literals from the callers, while the
        // values are bound.
        std::vector<std::string> columns;
        Params params;
        for (const auto& [column, value] : values) {
            columns.push_back(fmt::format("{} = ?", column));
            params.push_back(value);
        }
        // These follow the placeholders after the SET list: the state once for each of the three
        // batch columns, then the two ids of the WHERE. With 11 values from a save and the state
        // added, 12 parameters come first and these 5 make 17. Inserting a placeholder in the
        // statement means inserting its parameter at the same place.
        params.insert(params.end(), {state, state, state, *id, patient_id});
        // The batch link stays only with a billed item.
        comparison.update(db,
                          fmt::format("UPDATE {} SET {}, davka_rok = IF(? = 'U', davka_rok, NULL), "
                                      "davka_cislo = IF(? = 'U', davka_cislo, NULL), "
                                      "doklad_cislo = IF(? = 'U', doklad_cislo, NULL) WHERE id = ? AND pacient_id = ?",
                                      item_table, join(columns, ", ")),
                          std::move(params), fmt::format("FROM {} WHERE id = ? AND pacient_id = ?", item_table),
                          {*id, patient_id});
        return *id;
    }
    // Needs at least one value in the list, since the position is begin() + 1. The patient is set
    // only on insert, so a change cannot move an item to another patient.
    values.insert(values.begin() + 1, {"pacient_id", patient_id});
    // Set only for a new row; a change leaves uctovat_pojistovne as stored.
    values.push_back({"uctovat_pojistovne", true});
    values.push_back({"stav_vyuctovani", trim_non_empty(requested_state)});
    return db.insert(item_table, values);
}

}  // namespace

// Refusals that need no write come first, then the values are settled, and only then are the locks
// taken and the row written. The price is the one for the whole quantity, not for a unit.
ZulpItemRow save_patient_zulp(const Db& pool_db, SavePatientZulpInput input,
                              const std::optional<SavePatientZulpInput>& read) {
    // Uses the same test as write_item, so that the error prefix and the patient lock agree with
    // what is really done.
    const bool is_change = input.id && *input.id >= 1;
    const Db db =
        pool_db.on_failure(is_change ? "Chyba při úpravě položky ZULP/PZT: " : "Chyba při ukládání položky ZULP/PZT: ");
    // Applies to changes as well as to new items.
    if (is_under_irregular_care(db, input.patient_id)) {
        fail(
            "U pacienta se zatrženou volbou „Nepravidelná péče“ nelze vykazovat ZULP / PZT "
            "(v dávce 05 se vykazují pouze výkony).");
    }
    const std::string code = truncate_chars(trim(input.code), 10);
    if (code.empty()) fail("Kód položky ZULP / PZT je povinný.");

    const Placement placement = place_item(db, "ambulantni_zulp_zum", input.id, input.patient_id, input.visit_id,
                                           input.workplace_id, input.date, input.insurance_code);
    const std::string group = first_char_or(input.group_code, "1");
    const auto typed_quantity = parse_decimal_lenient(input.quantity);
    // An unreadable, zero or negative quantity counts as 1.
    const double quantity = typed_quantity && *typed_quantity > 0 ? *typed_quantity : 1.0;
    double price = parse_decimal_lenient(input.price_kc).value_or(0.0);
    // A typed price above zero is stored as it is, without multiplying. Otherwise the codebook's
    // unit price is multiplied by the quantity and rounded: 2.5 units at 10.10 give 25.25. Without
    // a codebook price, the value stays, which is 0 where nothing readable was typed.
    if (price <= 0) {
        const auto unit_price = lookup_zulp_reimbursement_price(db, group, code);
        if (unit_price && *unit_price > 0) price = round_to_cents(*unit_price * quantity);
    }
    const std::string diagnosis_text = trim(input.diagnosis);
    // The item stores only the leading code, while the full text is kept for
    // ensure_clinic_diagnosis below.
    const std::string diagnosis = first_code_token(diagnosis_text);
    const std::string quadrant = truncate_chars(trim(input.quadrant), 5);
    const std::string tooth = truncate_chars(trim(input.tooth), 5);
    const std::string requested_state = truncate_chars(trim(input.billing_status), 5);

    // Declared before the transaction and therefore destroyed after it: the lock is released only
    // once the transaction has ended, also when an exception leaves the function.
    const NamedLock counting = patients::lock_record_counts(db);
    Transaction transaction(db);
    // A new item has no row to lock yet, so the patient is locked instead; a change locks its own
    // row in billing_state_of_change.
    if (!is_change) patients::lock_patient(db, input.patient_id);
    const std::int64_t id =
        write_item(db, "ambulantni_zulp_zum", input.id, input.patient_id,
                   {{"navsteva_id", placement.visit_id},
                    {"pracoviste_id", placement.workplace_id},
                    {"pojistovna_kod", placement.insurance_code},
                    {"datum", placement.date},
                    {"skupina", group},
                    {"kod_polozky", code},
                    {"mnozstvi", quantity},
                    {"cena_uhrada", price},
                    {"diagnoza_mkn10", trim_non_empty(diagnosis)},
                    {"kvadrant", trim_non_empty(quadrant)},
                    {"zub", trim_non_empty(tooth)}},
                   requested_state, read_state_of(read), StoredComparison(input, read, compared_material_fields));
    // Offered to the clinic's list only with the item written.
    if (!diagnosis_text.empty()) ensure_clinic_diagnosis(pool_db, diagnosis_text);
    // Follows the write so that the new row is counted, and precedes the commit so that item and
    // counts become visible together.
    patients::count_again(db, input.patient_id);
    transaction.commit();
    // The date goes from ISO to Czech form, and 0 stands for no visit, as zulp_item_row_select
    // gives them.
    return {.id = id,
            .visit_id = placement.visit_id.value_or(0),
            .date = iso_date_to_czech(placement.date),
            .group_code = group,
            .code = code,
            .name = zulp_codebook_name(pool_db, group, code),
            .quantity = format_number_trimmed(quantity),
            .price_kc = format_cents(price),
            .diagnosis = diagnosis,
            .quadrant = quadrant,
            .tooth = tooth,
            .billing_status = requested_state};
}

// Unlike the material save, this one does all its lookups inside the transaction and answers with
// the row read back from the database.
VisitProcedureRow save_patient_procedure(const Db& pool_db, SavePatientProcedureInput input,
                                         const std::optional<SavePatientProcedureInput>& read) {
    const Db db = pool_db.on_failure("Chyba při ukládání ambulantního výkonu: ");
    const std::string code = truncate_chars(trim(input.code), 5);
    if (code.empty()) fail("Zadejte 5místný kód výkonu.");
    const NamedLock counting = patients::lock_record_counts(db);
    // With the new code in the codebook, or with nothing.
    Transaction transaction(db);
    if (!(input.id && *input.id >= 1)) patients::lock_patient(db, input.patient_id);

    const Placement placement = place_item(db, "ambulantni_vykony", input.id, input.patient_id, input.visit_id,
                                           input.workplace_id, input.date, input.insurance_code);
    // Outside irregular care the count is forced into 1 to 9: 0 becomes 1 and 12 becomes 9.
    const std::int64_t count =
        is_under_irregular_care(db, input.patient_id) ? 1 : std::clamp<std::int64_t>(input.count, 1, 9);
    std::string diagnosis = first_code_token(input.diagnosis);
    // The item stores a diagnosis only where it differs from the visit's main one. With "J06" on
    // the visit and "j06" typed, none is stored.
    if (placement.visit && equals_ignoring_ascii_case(diagnosis, placement.visit->primary_diagnosis)) diagnosis.clear();
    std::string specialty = three_char_code(input.specialty);
    // No price and a price of zero are different here: an unreadable or negative text leaves the
    // price unset, while 0 is kept.
    std::optional<double> price = parse_decimal_lenient(input.price_kc);
    if (price && *price < 0) price.reset();
    // Needs the settled workplace and insurer, so it follows place_item, and it precedes the write
    // because specialty and price are stored with the item.
    apply_day_care_contract(db, read_workplace(db, placement.workplace_id), placement.insurance_code, code, specialty,
                            price);
    add_procedure_code(db, code);

    const std::int64_t id = write_item(db, "ambulantni_vykony", input.id, input.patient_id,
                                       {{"navsteva_id", placement.visit_id},
                                        {"pracoviste_id", placement.workplace_id},
                                        {"pojistovna_kod", placement.insurance_code},
                                        {"datum", placement.date},
                                        {"kod_vykonu", code},
                                        {"pocet", count},
                                        {"vedlejsi_diagnoza", trim_non_empty(diagnosis)},
                                        {"vedlejsi_odbornost", specialty},
                                        {"kvadrant", trim_non_empty(truncate_chars(trim(input.quadrant), 5))},
                                        {"zub", trim_non_empty(truncate_chars(trim(input.tooth), 5))},
                                        {"cena_jednodenni_kc", price}},
                                       truncate_chars(trim(input.billing_status), 5), read_state_of(read),
                                       StoredComparison(input, read, compared_procedure_fields));
    // Read inside the transaction, which sees its own uncommitted row. The select adds what the
    // input lacks, such as the codebook name, the points and the formatted price.
    auto row = db.one<VisitProcedureRow>(
        fmt::format("{} WHERE av.id = ? AND av.pacient_id = ?", visit_procedure_row_select), id, input.patient_id);
    patients::count_again(db, input.patient_id);
    transaction.commit();
    return row;
}

// Hands out the very list that the save uses, so a caller comparing by it cannot drift from the
// save. The list lives as long as the program, which keeps the reference valid.
const std::vector<ComparedField>& procedure_compared_fields() {
    return compared_procedure_fields;
}

const std::vector<ComparedField>& material_compared_fields() {
    return compared_material_fields;
}

}  // namespace talvoran::visits
