/*
 * Saves a visit and its lines in one transaction, then answers with the visit's row in display
 * form. The input is normalised first; the record-count lock, the transaction and, for a new
 * visit, the patient's lock are then taken in that order, before the row is inserted or updated.
 * The id from that step goes to replace_visit_items, and what it finds feeds the clinic's
 * diagnosis list and the reply. A change is compared with what the station read, over a field list
 * built once from the card's own select. Statements that depend on the stored visit are queued to
 * go just before the commit.
 */
#include "features/visits/visit_save.h"

#include <cctype>
#include <tuple>
#include <utility>

#include "core/care_codes.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"
#include "features/visits/care_rules.h"
#include "features/visits/upkeep.h"
#include "features/visits/visit_items.h"

namespace talvoran::visits {
namespace {

/// A rich text that was sent replaces the stored one; one that was not keeps it.
struct RichText {
    bool present = false;
    std::optional<std::string> value;

    // A text sent as blank is present without a value, so on a change it clears the stored one;
    // only a text that was not sent leaves the column alone.
    explicit RichText(const std::optional<std::string>& sent)
        : present(sent.has_value()), value(sent ? trim_non_empty(*sent) : std::nullopt) {}
};

// Gives the pregnancy's age on the visit's date as whole weeks and leftover days: 74 days after
// zahajeni gives "10 + 4". No row comes back when the start is missing or lies after the date, and
// the caller then keeps the typed week.
std::optional<std::string> week_of_pregnancy(const Db& db, const std::string& date, std::int64_t pregnancy_id) {
    std::optional<std::optional<std::string>> week;
    failure_of([&] {
        week = db.first<std::optional<std::string>>(
            "SELECT CONCAT(FLOOR(DATEDIFF(?, zahajeni) / 7), ' + ', MOD(DATEDIFF(?, zahajeni), 7)) "
            "FROM seznam_gravidit WHERE id = ? AND zahajeni IS NOT NULL AND DATEDIFF(?, zahajeni) >= 0",
            date, date, pregnancy_id, date);
    });
    // The outer optional tells whether a row was read, the inner one whether its value was NULL;
    // both cases end as no week, as does a failed read, whose outcome is dropped above.
    return week ? *week : std::nullopt;
}

/// `found` is the codebook's row of the primary diagnosis.
void offer_visit_diagnoses(const Db& db, const std::optional<TypedDiagnosis>& primary, const CodebookDiagnosis& found,
                           const std::string& secondary) {
    if (primary) offer_clinic_diagnosis(db, *primary, found);
    // Commas and semicolons both part the codes, so "E11,I10;J45" offers three. Blank pieces, such
    // as the one after a trailing comma, are skipped.
    for (const auto by_comma : split(secondary, ',')) {
        for (const auto piece : split(by_comma, ';')) {
            if (!is_blank(piece)) ensure_clinic_diagnosis(db, trim(piece));
        }
    }
}

/// The visit's fields that its form edits, by their names on the screen, in the order a refusal names them.
constexpr std::pair<std::string_view, std::string_view> visit_field_labels[] = {
    {"visitType", "Typ návštěvy"},
    {"date", "Datum"},
    {"time", "Čas"},
    {"primaryDiagnosis", "Hlavní diagnóza (MKN-10)"},
    {"secondaryDiagnoses", "Další diagnózy"},
    {"dekurz", "Zpráva (dekurz)"},
    {"finding", "Nález"},
    {"weightKg", "Hmotnost (kg)"},
    {"bloodPressure", "Krevní tlak"},
    {"glycemic", "Glykémie (mmol/l)"},
    {"tyden", "Týden těhotenství"},
    {"pm", "PM (datum)"},
    {"mocB", "Moč B (bílkovina)"},
    {"mocC", "Moč C (cukr)"},
    {"pole1", "Pole 1"},
    {"pole2", "Pole 2"},
    {"pole3", "Pole 3"},
    {"pole4", "Pole 4"},
    {"spiro", "Spirometrie"},
    {"rtg", "RTG"},
    {"fr", "FR"},
    {"referringDoctor", "Žádající lékař"},
    {"referringIcz", "IČZ žádajícího"},
    {"referringSpecialty", "Odbornost žádajícího"},
    {"referringRequestDate", "Datum žádosti"},
};

/// The card's read of a visit names its row `n`; a save compares over the row by its table's name.
std::string over_visit_row(std::string_view select) {
    std::string out;
    for (std::size_t i = 0; i < select.size(); ++i) {
        // The alias counts only where a name begins: "n.datum" becomes "navstevy.datum", while the
        // "n." inside "plan.datum" stays because a letter stands before it. An underscore or a dot
        // before it blocks the change too.
        const bool starts_name = i == 0 || !(std::isalnum(static_cast<unsigned char>(select[i - 1])) ||
                                             select[i - 1] == '_' || select[i - 1] == '.');
        if (starts_name && select.substr(i).starts_with("n.")) {
            out += "navstevy.";
            // Steps over the "n"; the loop's own increment then steps over the dot, which the
            // replacement already holds.
            ++i;
            continue;
        }
        out += select[i];
    }
    return out;
}

/// The visit's fields as the card reads them, for a save to compare.
const std::vector<ComparedField>& compared_visit_fields() {
    // Built on the first call and kept for the program's run, so the references handed out stay
    // valid.
    static const std::vector<ComparedField> fields = [] {
        FieldLabels labels;
        for (const auto& [key, label] : visit_field_labels) labels.emplace(key, label);
        auto read = compared_fields_of(over_visit_row(visit_row_select), Fields::of<CreateVisitInput>(), labels);
        std::vector<ComparedField> edited;
        // The label table drives the outer loop, which puts the fields in its order and drops
        // those without a label. A field may be moved out because no key stands in the table
        // twice.
        for (const auto& [key, label] : visit_field_labels)
            for (ComparedField& field : read)
                if (field.key == key) edited.push_back(std::move(field));
        return edited;
    }();
    return fields;
}

}  // namespace

// The input is taken by value because its texts are moved into the reply at the end; until then
// the steps below still read them.
VisitRow create_patient_visit(Call& call, CreateVisitInput input, const std::optional<CreateVisitInput>& read) {
    const Db db = call.db();

    const LocalTime now = local_now();
    // A date that cannot be read falls back to today. The fallback time on the next line comes
    // from the same reading of the clock, so the two cannot fall on either side of midnight.
    const std::string date = normalize_date_iso(input.date).value_or(now.date.iso());
    const auto time = parse_time_hms(input.time).value_or(TimeTexts{now.format("%H:%M:%S"), now.format("%H:%M")});
    const std::string primary_text = trim(input.primary_diagnosis);
    // Only the first token of the typed diagnosis is stored as its code; the whole text is kept
    // for typed_diagnosis further down.
    const std::string primary_code = first_code_token(primary_text);
    const std::string secondary = truncate_chars(to_upper(trim(input.secondary_diagnoses)), 100);
    const std::string visit_type = is_blank(input.visit_type) ? "A" : truncate_chars(trim(input.visit_type), 10);
    // An id that is absent or below 1 means workplace 1. A pregnancy id is held to the same limit,
    // but then counts as none.
    const std::int64_t workplace_id = input.workplace_id && *input.workplace_id >= 1 ? *input.workplace_id : 1;
    std::optional<std::int64_t> pregnancy_id;
    if (input.seznam_gravidit_id && *input.seznam_gravidit_id >= 1) pregnancy_id = input.seznam_gravidit_id;
    const auto pm = normalize_date_iso(input.pm);
    const auto request_date = normalize_date_iso(input.referring_request_date);

    std::string week = trim(input.tyden);
    // For type G with a chosen pregnancy the computed week replaces the typed one; the typed text
    // stays when nothing could be computed.
    if ((visit_type == "G" || visit_type == "g") && pregnancy_id) {
        if (auto computed = week_of_pregnancy(db, date, *pregnancy_id)) week = std::move(*computed);
    }
    const RichText dekurz_html(input.dekurz_html);
    const RichText finding_html(input.finding_html);
    // This one flag decides the rest: an id of 1 or more updates that visit, anything else inserts
    // a new one.
    const bool is_change = input.id && *input.id >= 1;
    const Db visit_db =
        db.on_failure(is_change ? "Chyba při úpravě návštěvy v MariaDB: " : "Chyba při ukládání návštěvy do MariaDB: ");

    // Declared before the transaction, so it is destroyed after it: the lock is still held when
    // the transaction ends, whether by the commit or by a failure on the way.
    const NamedLock counting = patients::lock_record_counts(visit_db);
    // Its commit carries writes of the save's own, so a failure there is told as the save's.
    Transaction transaction(visit_db);
    // A new visit writes the patient's last visit after its own row, whose key only shares the patient's lock: taken
    // whole first, saves for one patient from several workstations queue instead of deadlocking.
    if (!is_change) patients::lock_patient(visit_db, input.patient_id);
    // The pregnancy must belong to the same patient. The second query only picks the message,
    // telling a row that does not exist from one that is another patient's.
    if (pregnancy_id && !visit_db.exists("SELECT 1 FROM seznam_gravidit WHERE id = ? AND pacient_id = ?", *pregnancy_id,
                                         input.patient_id)) {
        if (!visit_db.exists("SELECT 1 FROM seznam_gravidit WHERE id = ?", *pregnancy_id)) visit_db.fail(row_not_found);
        visit_db.fail(fmt::format("zvolená gravidita {}", another_patients_row));
    }

    // Shared by the UPDATE and the INSERT. The pregnancy and the rich texts are left out because a
    // change may have to keep their stored values, while a new row takes them as they are.
    Assignments values{{"pracoviste_id", workplace_id},
                       {"typ_navstevy", visit_type},
                       {"datum", date},
                       {"cas", time.full},
                       {"hlavni_diagnoza", trim_non_empty(primary_code)},
                       {"vedlejsi_diagnozy", trim_non_empty(secondary)},
                       {"zaznam_dekurz", input.dekurz},
                       {"nalez", input.finding},
                       {"krevni_tlak", input.blood_pressure},
                       {"vaha_kg", parse_decimal_lenient(input.weight_kg)},
                       {"glykemie", parse_decimal_lenient(input.glycemic)},
                       {"tyden", trim_non_empty(week)},
                       {"pm", pm},
                       {"moc_b", trim_non_empty(input.moc_b)},
                       {"moc_c", trim_non_empty(input.moc_c)},
                       {"pole_1", trim_non_empty(input.pole1)},
                       {"pole_2", trim_non_empty(input.pole2)},
                       {"pole_3", trim_non_empty(input.pole3)},
                       {"pole_4", trim_non_empty(input.pole4)},
                       {"spiro", trim_non_empty(input.spiro)},
                       {"rtg", trim_non_empty(input.rtg)},
                       {"fr", parse_decimal_lenient(input.fr)},
                       {"zadajici_lekar_oznaceni", trim_non_empty(input.referring_doctor)},
                       {"zadajici_icz", trim_non_empty(input.referring_icz)},
                       {"zadajici_odbornost", trim_non_empty(input.referring_specialty)},
                       {"datum_zadosti_ol", request_date}};
    std::int64_t visit_id = 0;
    if (is_change) {
        visit_id = *input.id;
        // The rich texts and the compared fields in one statement; the row's absence is told only where it matched
        // none.
        Params params;
        std::string set = set_clause(values, params);
        // A change sent without a pregnancy keeps the stored link, since COALESCE falls back to
        // the column. Each rich text takes two parameters: the flag whether it was sent, then its
        // value.
        set +=
            ", seznam_gravidit_id = COALESCE(?, seznam_gravidit_id)"
            ", zaznam_dekurz_html = CASE WHEN ? THEN ? ELSE zaznam_dekurz_html END"
            ", nalez_html = CASE WHEN ? THEN ? ELSE nalez_html END";
        // The parameters must follow the question marks of the finished statement: the SET values
        // first, then these, with the row's two ids last. The comparison adds its own after them,
        // as its condition closes the WHERE.
        params.insert(params.end(), {pregnancy_id, dekurz_html.present, dekurz_html.value, finding_html.present,
                                     finding_html.value, visit_id, input.patient_id});
        const StoredComparison comparison(input, read, compared_visit_fields());
        comparison.add_params(params);
        const std::string_view row_source = "FROM navstevy WHERE id = ? AND pacient_id = ?";
        if (visit_db
                .execute(fmt::format("UPDATE navstevy SET {} WHERE id = ? AND pacient_id = ?{}", set,
                                     comparison.condition()),
                         params)
                .rows == 0) {
            // No matched row has two causes. If the visit is not there under this patient, that is
            // told first; if it is, the comparison's condition failed, and refuse gets the same
            // row to work from.
            if (!visit_db.exists(fmt::format("SELECT 1 {}", row_source), visit_id, input.patient_id))
                visit_db.fail_unmatched("navstevy", visit_id, "návštěva");
            comparison.refuse(visit_db, row_source, {visit_id, input.patient_id});
        }
    } else {
        // A new row has nothing to keep, so a pregnancy or rich text that was not sent is simply
        // stored as NULL.
        values.insert(values.begin(), {{"pacient_id", input.patient_id}, {"seznam_gravidit_id", pregnancy_id}});
        values.push_back({"zaznam_dekurz_html", dekurz_html.value});
        values.push_back({"nalez_html", finding_html.value});
        visit_id = visit_db.insert("navstevy", values);
    }
    const auto primary = typed_diagnosis(primary_text);
    // Runs after the visit's row is written, because the lines need its id, which a new visit has
    // only since the insert.
    const VisitItemsRead found = replace_visit_items(db, visit_db,
                                                     {.visit_id = visit_id,
                                                      .patient_id = input.patient_id,
                                                      .workplace_id = workplace_id,
                                                      .date = date,
                                                      .primary_diagnosis_code = primary_code,
                                                      .is_new = !is_change,
                                                      .procedure_lines = &call.declared("procedures"),
                                                      .material_lines = &call.declared("zulpItems")},
                                                     primary, input, read);
    // Offered to the clinic's list with the visit, once it is known to be there.
    offer_visit_diagnoses(db, primary, found.primary_diagnosis, secondary);
    // The lines' date and workplace follow the visit's as stored now, but for those already billed; a new visit is
    // the patient's last, by its stored date. With the counts, they go with the COMMIT.
    if (is_change)
        visit_db.execute_before_commit(
            {"UPDATE navstevy n "
             "LEFT JOIN ambulantni_vykony v ON v.navsteva_id = n.id AND COALESCE(v.stav_vyuctovani, '') <> 'U' "
             "LEFT JOIN ambulantni_zulp_zum z ON z.navsteva_id = n.id AND COALESCE(z.stav_vyuctovani, '') <> 'U' "
             "SET v.datum = n.datum, v.pracoviste_id = n.pracoviste_id, z.datum = n.datum, z.pracoviste_id = "
             "n.pracoviste_id WHERE n.id = " +
             integer_literal(visit_id)});
    else
        visit_db.execute_before_commit(
            {"UPDATE pacienti p JOIN navstevy n ON n.id = " + integer_literal(visit_id) +
             " SET p.posledni_navsteva = n.datum WHERE p.id = " + integer_literal(input.patient_id)});
    // Counted after the visit and its lines are in place and before the commit, with the count
    // lock taken above still held.
    patients::count_again(db, input.patient_id);
    transaction.commit();

    VisitRow row{.id = visit_id,
                 .seznam_gravidit_id = pregnancy_id,
                 .workplace_id = workplace_id,
                 .workplace_name = found.workplace_name,
                 .workplace_icz = found.workplace_icz,
                 .workplace_specialty = found.workplace_specialty,
                 .visit_type = visit_type,
                 .date = iso_date_to_czech(date),
                 .time = time.short_form,
                 .primary_diagnosis = primary_code,
                 .secondary_diagnoses = secondary,
                 .dekurz = std::move(input.dekurz),
                 .dekurz_html = dekurz_html.value.value_or(""),
                 .finding = std::move(input.finding),
                 .finding_html = finding_html.value.value_or(""),
                 .weight_kg = std::move(input.weight_kg),
                 .blood_pressure = std::move(input.blood_pressure)};
    // The shared fields answer as they were sent, but for the dates and the week that the save settles.
    static_cast<VisitDetails&>(row) = std::move(input);
    // These must follow the assignment above, which would otherwise put the texts back as they
    // were sent.
    row.tyden = week;
    row.pm = pm ? iso_date_to_czech(*pm) : "";
    row.referring_request_date = request_date ? iso_date_to_czech(*request_date) : "";
    // A rich text that was not sent may still be stored, so both are read back for the reply. The
    // visit is already committed here, so a failed read is dropped rather than told as a failed
    // save; the reply then keeps what was sent.
    if (!dekurz_html.present || !finding_html.present) {
        failure_of([&] {
            if (auto stored = db.first<std::tuple<std::string, std::string>>(
                    "SELECT COALESCE(zaznam_dekurz_html, ''), COALESCE(nalez_html, '') FROM navstevy WHERE id = ?",
                    visit_id)) {
                std::tie(row.dekurz_html, row.finding_html) = std::move(*stored);
            }
        });
    }
    return row;
}

// Hands out the list kept in the unnamed namespace, so other code compares by the very fields that
// the UPDATE above uses.
const std::vector<ComparedField>& visit_compared_fields() {
    return compared_visit_fields();
}

}  // namespace talvoran::visits
