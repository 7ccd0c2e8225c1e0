/*
 * Lists, saves and deletes the doctors in the `osetrujici_lekari` table, which must already exist,
 * as nothing here creates or seeds it. A save trims the texts once into a tuple and unpacks it
 * into either the UPDATE or the INSERT. Changes and deletes of an existing doctor go through
 * StoredComparison with the entry as the station read it.
 */
#include "features/catalogues/referring_doctors.h"

#include <tuple>

#include <fmt/format.h>

#include "core/text.h"
#include "db/compared_save.h"

namespace talvoran::catalogues {

namespace {

// NULL columns read as '', the form in which a save stores blank texts. The listing appends its
// order to this text, so it must end after the table name.
constexpr std::string_view doctor_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(oznaceni, '') AS label, COALESCE(jmeno, '') AS name, "
    "COALESCE(icz, '') AS icz, COALESCE(odbornost, '') AS specialty, COALESCE(ulice, '') AS street, "
    "COALESCE(psc, '') AS zip, COALESCE(obec, '') AS city, COALESCE(telefon, '') AS phone, "
    "COALESCE(mobil, '') AS mobile, COALESCE(email, '') AS email, COALESCE(poznamky, '') AS notes "
    "FROM osetrujici_lekari";

// Each first name must match one that ReferringDoctor describes. The list covers the eleven texts
// that a save writes; the id only selects the row.
const std::vector<ComparedField>& compared_doctor_fields() {
    static const std::vector<ComparedField> fields = compared_fields_of(doctor_select, Fields::of<ReferringDoctor>(),
                                                                        {{"label", "Značka"},
                                                                         {"name", "Jméno lékaře / zařízení"},
                                                                         {"icz", "IČZ"},
                                                                         {"specialty", "Odbornost"},
                                                                         {"street", "Ulice"},
                                                                         {"zip", "PSČ"},
                                                                         {"city", "Obec"},
                                                                         {"phone", "Telefon"},
                                                                         {"mobile", "Mobil"},
                                                                         {"email", "E-mail"},
                                                                         {"notes", "Poznámky"}});
    return fields;
}

}  // namespace

std::vector<ReferringDoctor> get_referring_doctors(Call& call) {
    return call.db()
        .on_failure("Chyba při načítání spolupracujících lékařů: ")
        .all<ReferringDoctor>(fmt::format("{} ORDER BY jmeno ASC, id ASC", doctor_select));
}

// No field is required here: a blank one is stored as an empty text, not as NULL. An id above 0
// updates, any other id inserts without looking at `read`.
void save_referring_doctor(Call& call, const ReferringDoctor& item, const std::optional<ReferringDoctor>& read) {
    const Db db = call.db();
    // The order is that of the columns in both statements below, so a field added or moved here
    // must change in both. The tuple owns the trimmed copies, which the lambdas take by reference.
    const auto texts = std::make_tuple(trim(item.label), trim(item.name), trim(item.icz), trim(item.specialty),
                                       trim(item.street), trim(item.zip), trim(item.city), trim(item.phone),
                                       trim(item.mobile), trim(item.email), trim(item.notes));
    if (item.id > 0) {
        std::apply(
            [&](const auto&... values) {
                // The eleven values fill the SET list in order, and the id after them fills the
                // WHERE.
                StoredComparison(item, read, compared_doctor_fields())
                    .update(db.on_failure("Chyba při aktualizaci lékaře: "),
                            "UPDATE osetrujici_lekari SET oznaceni = ?, jmeno = ?, icz = ?, odbornost = ?, ulice = ?, "
                            "psc = ?, obec = ?, telefon = ?, mobil = ?, email = ?, poznamky = ? WHERE id = ?",
                            {values..., item.id}, "FROM osetrujici_lekari WHERE id = ?", {item.id});
            },
            texts);
    } else {
        std::apply(
            [&](const auto&... values) {
                // The table assigns the id, so it is not among the values: eleven columns, eleven
                // question marks, eleven texts.
                db.on_failure("Chyba při vkládání lékaře: ")
                    .execute(
                        "INSERT INTO osetrujici_lekari (oznaceni, jmeno, icz, odbornost, ulice, psc, obec, telefon, "
                        "mobil, email, poznamky) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        values...);
            },
            texts);
    }
}

// The id appears once for the DELETE and once for the stored row that is compared with `read`.
void delete_referring_doctor(Call& call, std::int64_t id, const std::optional<ReferringDoctor>& read) {
    StoredComparison::for_delete(read, compared_doctor_fields())
        .remove(call.db().on_failure("Chyba při mazání lékaře: "), "DELETE FROM osetrujici_lekari WHERE id = ?", {id},
                "FROM osetrujici_lekari WHERE id = ?", {id});
}

const std::vector<ComparedField>& referring_doctor_compared_fields() {
    return compared_doctor_fields();
}

}  // namespace talvoran::catalogues
