/*
 * Lists, saves and deletes the home-visit trips kept in the table cesty. Listing and saving both
 * read rows through trip_select and pass them to completed, which derives the two values that no
 * column holds, so both return a trip in the same shape. A save normalises the typed values,
 * writes them inside a transaction and reloads the row after the commit. For an existing trip the
 * write goes through a comparison of stored, read and new values, which works only while
 * compared_trip_select, as_stored and the bound values follow the same fallbacks.
 */
#include "features/invoices/trips.h"

#include <fmt/format.h>

#include <set>
#include <tuple>

#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/billing/billing_values.h"
#include "features/billing/link_upkeep.h"
#include "features/invoices/invoices.h"
#include "features/patients/patient_lock.h"

namespace talvoran::invoices {
namespace {

// The left join keeps trips whose patient is missing, and COALESCE turns their absent columns into
// empty text. An empty insurer on the trip counts as absent: a trip with '' and a patient with
// '205' reads as '205', and '111' is used when neither gives a code. A batch number without a year
// borrows the year of the trip's date, but a trip without a batch number gets no borrowed year.
// The aliases are the column names that HomeVisitTrip::describe expects, so rename them together.
constexpr std::string_view trip_select = R"(SELECT CAST(c.id AS SIGNED) AS id, COALESCE(c.legacy_id, '') AS legacy_id,
    CAST(c.pacient_id AS SIGNED) AS patient_id,
    COALESCE(p.legacy_id, '') AS patient_legacy_id, COALESCE(p.prijmeni, '') AS patient_last_name,
    COALESCE(p.jmeno, '') AS patient_first_name, COALESCE(p.rodne_cislo, '') AS patient_birth_number,
    COALESCE(p.ulice, '') AS patient_street, COALESCE(p.obec, '') AS patient_city, COALESCE(p.psc, '') AS patient_zip,
    CAST(COALESCE(c.pracoviste_id, 1) AS SIGNED) AS workplace_id,
    COALESCE(NULLIF(c.pojistovna_kod, ''), p.pojistovna_kod, '111') AS insurance_code,
    COALESCE(DATE_FORMAT(c.datum, '%Y-%m-%d'), '') AS date_iso, COALESCE(TIME_FORMAT(c.cas, '%H:%i:%s'), '') AS time_str,
    CAST(COALESCE(c.km, 0) AS SIGNED) AS km, COALESCE(c.pracovnik, '') AS worker,
    COALESCE(c.odkud_obec, '') AS from_city, COALESCE(c.odkud_adresa, '') AS from_street,
    COALESCE(c.odkud_psc, '') AS from_zip, COALESCE(c.kam_obec, '') AS to_city,
    COALESCE(c.kam_adresa, '') AS to_street, COALESCE(c.kam_psc, '') AS to_zip, COALESCE(c.poznamka, '') AS notes,
    COALESCE(c.stav_vyuctovani, '') AS billing_status, COALESCE(c.uctovat_pojistovne, 1) != 0 AS bill_to_insurance,
    COALESCE(CAST(COALESCE(c.davka_rok, IF(c.davka_cislo IS NOT NULL, YEAR(c.datum), NULL)) AS CHAR), '')
        AS batch_year,
    COALESCE(CAST(c.davka_cislo AS CHAR), '') AS batch_number
FROM cesty c LEFT JOIN pacienti p ON p.id = c.pacient_id)";

constexpr std::string_view trips_unreadable = "Chyba při načítání cest v návštěvní službě: ";

// Fills the fields marked no_column in HomeVisitTrip, so every trip read through trip_select has
// to pass here before it is returned. A blank stored identifier gives way to the numeric one:
// patient 42 without a legacy identifier gets "42", and a trip without a patient gets an empty
// string.
HomeVisitTrip completed(HomeVisitTrip trip) {
    trip.patient_legacy_id = !is_blank(trip.stored_patient_legacy_id) ? trip.stored_patient_legacy_id
                             : trip.patient_id                        ? std::to_string(*trip.patient_id)
                                                                      : std::string();
    trip.patient_label = trip_patient_label(trip.last_name, trip.first_name, trip.birth_number);
    return trip;
}

// Repeats the fallbacks of trip_select for workplace, insurer, distance and empty text, so that a
// field the station left alone compares equal to the row. The patient's insurer comes from a
// subquery because cesty stands alone in FROM, without the join. A default changed in one of the
// two selects must change in the other as well.
constexpr std::string_view compared_trip_select =
    "SELECT CAST(pacient_id AS SIGNED) AS patient_id, CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS workplace_id, "
    "COALESCE(NULLIF(pojistovna_kod, ''), (SELECT p.pojistovna_kod FROM pacienti p WHERE p.id = cesty.pacient_id), "
    "'111') AS insurance_code, COALESCE(DATE_FORMAT(datum, '%Y-%m-%d'), '') AS date, COALESCE(TIME_FORMAT(cas, "
    "'%H:%i:%s'), '') AS time, CAST(COALESCE(km, 0) AS SIGNED) AS km, COALESCE(pracovnik, '') AS worker, "
    "COALESCE(odkud_obec, '') AS from_city, COALESCE(odkud_adresa, '') AS from_street, COALESCE(odkud_psc, '') AS "
    "from_zip, COALESCE(kam_obec, '') AS to_city, COALESCE(kam_adresa, '') AS to_street, COALESCE(kam_psc, '') AS "
    "to_zip, COALESCE(poznamka, '') AS notes, COALESCE(uctovat_pojistovne, 1) != 0 AS bill_to_insurance FROM cesty";

/// The fields of a trip that its form edits, named as the form names them.
const std::vector<ComparedField>& compared_trip_fields() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each pair links a field name from SaveHomeVisitTripInput::describe to the Czech
    // label for it.
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_trip_select, Fields::of<SaveHomeVisitTripInput>(),
                           {{"patientId", "Pacient cesty"},
                            {"workplaceId", "Pracoviště"},
                            {"insuranceCode", "Pojišťovna"},
                            {"date", "Datum"},
                            {"time", "Čas"},
                            {"km", "Km"},
                            {"worker", "Pracovník"},
                            {"fromStreet", "Odkud – ulice"},
                            {"fromCity", "Odkud – obec"},
                            {"fromZip", "Odkud – PSČ"},
                            {"toStreet", "Kam – ulice"},
                            {"toCity", "Kam – obec"},
                            {"toZip", "Kam – PSČ"},
                            {"billToInsurance", "Účtovat pojišťovně"},
                            {"notes", "Poznámka"}});
    return fields;
}

/// The values as the trip stores them, whichever way they were typed, so that a date or a time written otherwise is
/// no change.
SaveHomeVisitTripInput as_stored(SaveHomeVisitTripInput input) {
    // Text that can't be read as a date becomes empty, which is also how compared_trip_select
    // shows a missing date; the time follows the same rule. These steps mirror the ones at the top
    // of save_home_visit_trip: a workplace of 0 becomes 1 and a distance of -5 becomes 0 in both
    // places, or the comparison would see values that are not the ones written.
    input.date = billing::parse_date_text(input.date).value_or("");
    input.time = billing::parse_time_text(input.time).value_or("");
    input.insurance_code = trim_or(input.insurance_code, "111");
    input.workplace_id = std::max(input.workplace_id, 1);
    input.km = std::max(input.km, 0);
    return input;
}

}  // namespace

std::string trip_patient_label(std::string_view last_name, std::string_view first_name, std::string_view birth_number) {
    // The outer trim removes the space that would be left over when only one of the two names is
    // present.
    const std::string name = trim(trim(last_name) + " " + trim(first_name));
    std::string number(birth_number);
    // Seven characters is the least that leaves something after the slash. A number that already
    // has a slash, or a shorter one, is shown as it stands.
    if (char_count(number) >= 7 && number.find('/') == std::string::npos) {
        std::string_view rest = number;
        std::string head;
        // take_char moves rest past the six characters copied to head, so "7801211234" splits into
        // "780121" and "1234". Since rest is a view into number, the joined text has to be
        // complete before it replaces number, as the next statement ensures.
        for (int i = 0; i < 6; ++i) append_char(head, take_char(rest));
        number = head + "/" + std::string(rest);
    }
    if (name.empty()) return number;
    if (number.empty()) return name;
    return name + ", " + number;
}

std::vector<std::string> home_visit_procedure_codes(std::string_view setting) {
    std::vector<std::string> codes;
    std::string piece;
    const auto cut = [&] {
        // Blank pieces are dropped, so neighbouring separators add no empty code: "01150, ;01543"
        // gives two codes. Order and duplicates are kept as in the setting.
        if (auto code = trim_non_empty(piece)) codes.push_back(std::move(*code));
        piece.clear();
    };
    while (!setting.empty()) {
        const char32_t c = take_char(setting);
        if (c == ',' || c == ';' || is_white_space(c)) {
            cut();
        } else {
            append_char(piece, c);
        }
    }
    // The last code has no separator after it, so it is still waiting in piece when the loop ends.
    cut();
    if (codes.empty()) codes.emplace_back("01150");
    return codes;
}

HomeVisitTripList get_home_visit_trips(Call& call) {
    const Db db = call.db(invoices_not_connected);
    // This runs before the first query on the trips.
    billing::ensure_billing_composite_keys(db);
    HomeVisitTripList list;
    // The set removes duplicate names and keeps them in byte order, whether they come from trips
    // or from users.
    std::set<std::string> workers;
    static const std::string sql = fmt::format("{} ORDER BY c.datum ASC, c.cas ASC, c.id ASC", trip_select);
    // A failure here ends the whole call with the prefixed message. The two later queries only
    // supply suggestions and defaults, so their failures are caught and the list is still
    // returned.
    db.on_failure(std::string(trips_unreadable)).each_row(sql, {}, [&](const Row& row) {
        HomeVisitTrip trip = completed(row.as<HomeVisitTrip>());
        if (auto worker = trim_non_empty(trip.worker)) workers.insert(std::move(*worker));
        list.trips.push_back(std::move(trip));
    });

    try {
        for (const auto& name :
             db.all<std::string>("SELECT COALESCE(pracovnik_pro_cesty, '') AS pracovnik_pro_cesty FROM uzivatele")) {
            if (auto worker = trim_non_empty(name)) workers.insert(std::move(*worker));
        }
    } catch (const Failure&) {
        // The trips' own workers are still offered.
    }
    list.worker_suggestions.assign(workers.begin(), workers.end());

    std::string codes;
    try {
        for (const auto& [key, value] : db.all<std::tuple<std::string, std::string>>(
                 "SELECT klic, COALESCE(hodnota, '') AS hodnota FROM parametry WHERE klic IN ('adresa_ulice', "
                 "'adresa_obec', 'adresa_psc', 'vykony_navstevni_sluzby')")) {
            if (key == "adresa_ulice") list.clinic_street = trim(value);
            if (key == "adresa_obec") list.clinic_city = trim(value);
            if (key == "adresa_psc") list.clinic_zip = trim(value);
            if (key == "vykony_navstevni_sluzby") codes = value;
        }
    } catch (const Failure&) {
        // Leaves the settings blank as a group. The empty codes then make
        // home_visit_procedure_codes return its default, so the form has a procedure to offer even
        // when parametry can't be read.
        list.clinic_street.clear();
        list.clinic_city.clear();
        list.clinic_zip.clear();
        codes.clear();
    }
    list.ns_procedure_codes = home_visit_procedure_codes(codes);
    return list;
}

HomeVisitTrip save_home_visit_trip(Call& call, const SaveHomeVisitTripInput& input,
                                   const std::optional<SaveHomeVisitTripInput>& read) {
    const Db db = call.db(invoices_not_connected);
    // An unreadable date or time stays an empty optional and is bound as such, rather than as
    // empty text.
    const auto date = billing::parse_date_text(input.date);
    const auto time = billing::parse_time_text(input.time);
    const std::int32_t workplace = input.workplace_id < 1 ? 1 : input.workplace_id;
    const std::string insurer = trim_or(input.insurance_code, "111");
    const auto procedure = input.procedure_legacy_id ? trim_non_empty(*input.procedure_legacy_id) : std::nullopt;
    const std::int32_t km = input.km < 0 ? 0 : input.km;

    std::int64_t id = input.id.value_or(0);
    Transaction transaction(db);
    // The lock is taken inside the transaction and before either write. A trip with no patient, or
    // with an identifier below 1, has nothing to lock.
    if (input.patient_id && *input.patient_id > 0) patients::lock_patient(db, *input.patient_id);
    // A missing, zero or negative identifier means a new trip, so the insert below handles it.
    if (id > 0) {
        // "__KEEP__" leaves the billing columns; "U" keeps the batch link; anything else drops it.
        const std::string status = input.billing_status.value_or("__KEEP__");
        // The statuses differ only when none was sent: status is then "__KEEP__" and second is
        // empty. An explicit empty status is something else: it stores NULL in stav_vyuctovani and
        // clears the batch and document columns.
        const std::string second = input.billing_status.value_or("");
        // The station's copy gets the same normalisation as the new input, so the two are compared
        // in one notation. Without a copy the comparison receives no earlier values.
        const auto read_as_stored = read ? std::optional(as_stored(*read)) : std::nullopt;
        // The values are bound by position, so their order must follow the question marks exactly.
        // Each of the four CASE expressions takes the pair status, second, which is why the pair
        // appears four times before the identifier. A blank procedure is bound as an empty
        // optional, and COALESCE then keeps the one already stored.
        StoredComparison(as_stored(input), read_as_stored, compared_trip_fields())
            .update(db.on_failure("Chyba při úpravě cesty v návštěvní službě: "),
                    R"(UPDATE cesty SET pacient_id = ?, vykon_legacy_id = COALESCE(?, vykon_legacy_id),
                    pracoviste_id = ?, pojistovna_kod = ?, datum = ?, cas = ?, km = ?, pracovnik = ?, odkud_obec = ?,
                    odkud_adresa = ?, odkud_psc = ?, kam_obec = ?, kam_adresa = ?, kam_psc = ?, poznamka = ?,
                    uctovat_pojistovne = ?,
                    stav_vyuctovani = CASE WHEN ? = '__KEEP__' THEN stav_vyuctovani ELSE NULLIF(?, '') END,
                    davka_rok = CASE WHEN ? = '__KEEP__' OR ? = 'U' THEN davka_rok ELSE NULL END,
                    davka_cislo = CASE WHEN ? = '__KEEP__' OR ? = 'U' THEN davka_cislo ELSE NULL END,
                    doklad_cislo = CASE WHEN ? = '__KEEP__' OR ? = 'U' THEN doklad_cislo ELSE NULL END
                WHERE id = ?)",
                    {input.patient_id,
                     procedure,
                     workplace,
                     insurer,
                     date,
                     time,
                     km,
                     trim(input.worker),
                     trim(input.from_city),
                     trim(input.from_street),
                     trim(input.from_zip),
                     trim(input.to_city),
                     trim(input.to_street),
                     trim(input.to_zip),
                     trim(input.notes),
                     input.bill_to_insurance,
                     status,
                     second,
                     status,
                     second,
                     status,
                     second,
                     status,
                     second,
                     id},
                    "FROM cesty WHERE id = ?", {id});
    } else {
        // A new trip takes no billing status or batch from the input, as those columns are not in
        // this list. The two address type columns are written only here; the update leaves them
        // alone.
        id = db.on_failure("Chyba při vytváření cesty v návštěvní službě: ")
                 .insert("cesty", {{"pacient_id", input.patient_id},
                                   {"vykon_legacy_id", procedure},
                                   {"pracoviste_id", workplace},
                                   {"pojistovna_kod", insurer},
                                   {"datum", date},
                                   {"cas", time},
                                   {"km", km},
                                   {"pracovnik", trim(input.worker)},
                                   {"odkud_obec", trim(input.from_city)},
                                   {"odkud_adresa", trim(input.from_street)},
                                   {"odkud_psc", trim(input.from_zip)},
                                   {"odkud_typ_adresy", "1"},
                                   {"kam_obec", trim(input.to_city)},
                                   {"kam_adresa", trim(input.to_street)},
                                   {"kam_psc", trim(input.to_zip)},
                                   {"kam_typ_adresy", "1"},
                                   {"poznamka", trim(input.notes)},
                                   {"uctovat_pojistovne", input.bill_to_insurance}});
    }
    // The commit comes before the reload, so if reading the row back fails, the caller gets an
    // error although the trip is saved.
    transaction.commit();

    static const std::string sql = fmt::format("{} WHERE c.id = ?", trip_select);
    // Reading the row again, rather than echoing the input, brings in the patient's columns from
    // the join and the values as the database holds them.
    auto trip = db.on_failure(std::string(trips_unreadable)).first<HomeVisitTrip>(sql, id);
    if (!trip) fail("Nepodařilo se načíst uloženou cestu v návštěvní službě.");
    return completed(std::move(*trip));
}

bool delete_home_visit_trip(Call& call, std::int64_t trip_id) {
    call.db(invoices_not_connected)
        .on_failure("Chyba při mazání cesty v návštěvní službě: ")
        .delete_shown("DELETE FROM cesty WHERE id = ?", trip_id);
    // There is no false result: a deletion that fails has to leave through an exception from the
    // call above.
    return true;
}

// Gives other files access to the list, which is built in the unnamed namespace above.
const std::vector<ComparedField>& trip_compared_fields() {
    return compared_trip_fields();
}

}  // namespace talvoran::invoices
