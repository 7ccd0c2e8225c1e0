/*
 * Loads, saves and deletes the pregnancies on a patient's card. A save turns the form's texts into
 * database values, locks the patient, then updates or inserts in one transaction, works out the
 * weeks of the pregnancy's visits again and reads the row back before committing. A change also
 * compares what is stored with what the station had read, so that it does not overwrite another's
 * work. A delete first takes the lock of the record counts, since the visits that go with the
 * pregnancy are counted, and detaches the billed items so that they outlive those visits.
 */
#include "features/patients/pregnancies.h"

#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"

namespace talvoran::patients {
namespace {

std::optional<double> decimal(std::string_view text) {
    return parse_decimal_lenient(text);
}

// Gives a number only above zero: " 12 " gives 12, while "0" and "-3" give none, which is stored
// as NULL.
std::optional<std::int32_t> positive_whole(std::string_view text) {
    const auto number = parse_integer<std::int32_t>(trim_view(text));
    return number && *number > 0 ? number : std::nullopt;
}

}  // namespace

std::vector<PregnancyRow> load_pregnancies(const Db& db, std::int64_t patient_id) {
    // The id settles ties, so pregnancies with the same start and order number keep one order at
    // each load, the newest row first.
    return db.all<PregnancyRow>(fmt::format("{} WHERE pacient_id = ? ORDER BY COALESCE(zahajeni, '0000-01-01') DESC, "
                                            "COALESCE(poradi, 0) DESC, id DESC",
                                            pregnancy_select),
                                patient_id);
}

namespace {

/// The pregnancy as the card reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_pregnancy_fields() {
    // Built at the first call and kept for the life of the program, so the reference stays valid.
    // The keys are those that `PregnancyRow::describe` gives, not the column names: a key renamed
    // there must be renamed here too. `id`, `patientId` and `preneseno` are not named, as the form
    // does not edit them.
    static const std::vector<ComparedField> fields =
        compared_fields_of(pregnancy_select, Fields::of<PregnancyRow>(),
                           {{"poradi", "Pořadí"},
                            {"zahajeni", "Zahájení"},
                            {"ukonceni", "Ukončení"},
                            {"tp", "Termín porodu"},
                            {"zpusobUkonceni", "Způsob ukončení"},
                            {"predchoziTehotenstvi", "Předchozí těhotenství"},
                            {"kolpo", "Kolposkopie"},
                            {"cyto", "Cytologie"},
                            {"ko", "Krevní obraz (datum)"},
                            {"htk", "HTK"},
                            {"hb", "Hb"},
                            {"leu", "Leu"},
                            {"maxGravi", "Max Gravi"},
                            {"anamneza", "Anamnéza"},
                            {"interniVysetreni", "Interní vyšetření"},
                            {"panev1", "Pánev 1"},
                            {"panev2", "Pánev 2"},
                            {"panev3", "Pánev 3"},
                            {"panev4", "Pánev 4"},
                            {"vyska", "Výška"},
                            {"hmotnost", "Hmotnost"},
                            {"popis", "Popis"}});
    return fields;
}

}  // namespace

PregnancyRow save_patient_gravidita(Call& call, const SavePatientGraviditaInput& input,
                                    const std::optional<SavePatientGraviditaInput>& read) {
    const Db db = call.db();
    // Kept apart from the other values because the visits' weeks are counted from it below.
    const auto start = normalize_date_iso(input.zahajeni);
    // The UPDATE and the INSERT both bind these 21 values by position, right after the order
    // number. A field added here must take the same place in both column lists, or the values
    // after it land in the wrong columns.
    const Params values =
        params_of(start, normalize_date_iso(input.ukonceni), trim_non_empty(input.zpusob_ukonceni),
                  trim_non_empty(input.predchozi_tehotenstvi), trim_non_empty(input.kolpo), trim_non_empty(input.cyto),
                  normalize_date_iso(input.ko), decimal(input.htk), decimal(input.hb), decimal(input.leu),
                  trim_non_empty(input.anamneza), trim_non_empty(input.interni_vysetreni), decimal(input.panev1),
                  decimal(input.panev2), decimal(input.panev3), decimal(input.panev4), decimal(input.vyska),
                  decimal(input.hmotnost), trim_non_empty(input.popis), positive_whole(input.max_gravi),
                  normalize_date_iso(input.tp));
    // No id, 0 or a negative one means a new pregnancy.
    const bool is_change = input.id.value_or(0) > 0;
    const Db writing =
        db.on_failure(is_change ? "Chyba při úpravě záznamu gravidity: " : "Chyba při vkládání záznamu gravidity: ");

    // With the patient locked, two first saves cannot take the same order number.
    Transaction transaction(db);
    lock_patient(db, input.patient_id);
    // A positive number from the form is kept as sent. Otherwise it is one above the patient's
    // highest: with 1, 2 and 4 stored it is 5, as gaps are not filled, and with none stored
    // COALESCE makes it 1.
    const std::int64_t order =
        input.poradi.value_or(0) > 0
            ? *input.poradi
            : writing.one<std::int64_t>(
                  "SELECT CAST(COALESCE(MAX(poradi), 0) + 1 AS SIGNED) FROM seznam_gravidit WHERE pacient_id = ?",
                  input.patient_id);
    std::int64_t id = 0;
    if (is_change) {
        id = *input.id;
        // The comparison adds its own condition to the end of the UPDATE, so its parameters must
        // be appended after the id and the patient that close the fixed WHERE.
        const StoredComparison compared(input, read, compared_pregnancy_fields());
        Params changed = params_of(order, values, id, input.patient_id);
        compared.add_params(changed);
        const auto written = writing.execute(
            "UPDATE seznam_gravidit SET poradi = ?, zahajeni = ?, ukonceni = ?, zpusob_ukonceni = ?, "
            "predchozi_tehotenstvi = ?, kolpo = ?, cyto = ?, ko = ?, htk = ?, hb = ?, leu = ?, anamneza = ?, "
            "interni_vysetreni = ?, panev_1 = ?, panev_2 = ?, panev_3 = ?, panev_4 = ?, vyska = ?, hmotnost = ?, "
            "popis = ?, max_gravi = ?, tp = ? WHERE id = ? AND pacient_id = ?" +
                compared.condition(),
            changed);
        // Another patient's pregnancy keeps its data and its visits' weeks.
        if (written.rows == 0) {
            const Db reading = db.on_failure("Chyba při načtení uložené gravidity: ");
            // Tells apart why no row was written. Without a row of this id and patient, the save
            // fails as unmatched; with one, the comparison gets the same WHERE to read what is
            // stored now.
            if (!db.exists("SELECT 1 FROM seznam_gravidit WHERE id = ? AND pacient_id = ?", id, input.patient_id))
                writing.fail_unmatched("seznam_gravidit", id, "gravidita");
            compared.refuse(reading, "FROM seznam_gravidit WHERE id = ? AND pacient_id = ?", {id, input.patient_id});
        }
    } else {
        // The new id is needed twice more, for the visits' weeks and for reading the row back.
        id = writing
                 .execute(
                     "INSERT INTO seznam_gravidit (pacient_id, poradi, zahajeni, ukonceni, zpusob_ukonceni, "
                     "predchozi_tehotenstvi, kolpo, cyto, ko, htk, hb, leu, anamneza, interni_vysetreni, "
                     "panev_1, panev_2, panev_3, panev_4, vyska, hmotnost, popis, max_gravi, tp) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     input.patient_id, order, values)
                 .insert_id;
    }
    // Writes completed weeks and the days over: from a start on 2024-01-01, a visit on 2024-03-14
    // is 73 days on and gets "10 + 3". Visits dated before the start, those without a date and
    // those of another type than 'G' keep what they have, and without a start no week is touched.
    if (start) {
        writing.execute(
            "UPDATE navstevy SET tyden = CONCAT(FLOOR(DATEDIFF(datum, ?) / 7), ' + ', MOD(DATEDIFF(datum, ?), 7)) "
            "WHERE seznam_gravidit_id = ? AND typ_navstevy = 'G' AND datum IS NOT NULL AND DATEDIFF(datum, ?) >= 0",
            *start, *start, id, *start);
    }
    // Read inside the transaction, so that a failure here comes before the commit, and the caller
    // gets the values as the database holds them.
    auto saved = db.on_failure("Chyba při načtení uložené gravidity: ")
                     .one<PregnancyRow>(fmt::format("{} WHERE id = ?", pregnancy_select), id);
    transaction.commit();
    return saved;
}

void delete_patient_gravidita(Call& call, std::int64_t gravidita_id, std::int64_t patient_id) {
    const Db db = call.db().on_failure("Chyba při mazání záznamu gravidity: ");
    // Taken before the transaction opens, because it may first count all patients anew in a
    // transaction of its own. Declared first, it is also released last, after the transaction has
    // ended.
    const NamedLock counting = lock_record_counts(db);
    Transaction transaction(db);
    // The visits' cascade would take their care with them, billed items too: that stays with the patient.
    for (const std::string_view items : {"ambulantni_vykony", "ambulantni_zulp_zum"}) {
        // The join checks the patient as well, so an id that belongs to another patient detaches
        // nothing. The table name can be formatted in, as it comes from the fixed list above.
        db.execute(fmt::format("UPDATE {} i JOIN navstevy n ON n.id = i.navsteva_id "
                               "JOIN seznam_gravidit g ON g.id = n.seznam_gravidit_id SET i.navsteva_id = NULL "
                               "WHERE g.id = ? AND g.pacient_id = ?",
                               items),
                   gravidita_id, patient_id);
    }
    // Must follow the detaching, which finds the items through the visits that this delete
    // removes. If no row matches, the failure leaves the transaction before its commit.
    if (db.execute("DELETE FROM seznam_gravidit WHERE id = ? AND pacient_id = ?", gravidita_id, patient_id).rows == 0)
        db.fail_unmatched_delete("seznam_gravidit", gravidita_id, "gravidita");
    // Its visits went with it.
    count_again(db, patient_id);
    transaction.commit();
}

const std::vector<ComparedField>& pregnancy_compared_fields() {
    return compared_pregnancy_fields();
}

}  // namespace talvoran::patients
