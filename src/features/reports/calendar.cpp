/*
 * Lists, saves and deletes calendar entries and registers the commands for it. One query text
 * serves both the listing and the reading back of a saved entry, with an optional extra condition.
 * A save normalises its input, then locks the patient and writes within one transaction, and
 * answers with the row read after the commit. A change to an existing entry is compared field by
 * field with what the station had read, for which both sides are first brought to their stored
 * form.
 */
#include "features/reports/calendar.h"

#include "core/dates.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"

namespace talvoran::reports {
namespace {

// Each filter takes its value twice, once for the NULL test that switches it off and once for the
// comparison, so the parameters go in pairs: from, to, patient. The left join keeps entries
// without a patient, whose patient texts then come out empty. An entry without a start time sorts
// as midnight, and the id settles ties. The `{}` takes the extra condition; any other brace in
// this text would be read as a placeholder.
constexpr std::string_view list_query = R"(
    SELECT CAST(k.id AS SIGNED) AS id,
           COALESCE(k.legacy_id, '') AS legacy_id,
           CAST(k.pacient_id AS SIGNED) AS patient_id,
           COALESCE(CONCAT(p.prijmeni, ' ', p.jmeno), '') AS patient_name,
           COALESCE(p.rodne_cislo, '') AS patient_birth_number,
           COALESCE(TRIM(p.telefon), '') AS patient_phone,
           COALESCE(p.pojistovna_kod, '') AS patient_insurance_code,
           CAST(k.uzivatel_id AS SIGNED) AS user_id,
           CAST(k.pracoviste_id AS SIGNED) AS workplace_id,
           DATE_FORMAT(k.datum_od, '%Y-%m-%d') AS date_start,
           COALESCE(TIME_FORMAT(k.cas_od, '%H:%i'), '') AS time_start,
           COALESCE(DATE_FORMAT(k.datum_do, '%Y-%m-%d'), '') AS date_end,
           COALESCE(TIME_FORMAT(k.cas_do, '%H:%i'), '') AS time_end,
           COALESCE(k.predmet, '') AS summary,
           COALESCE(k.popis, '') AS description,
           k.splneno <> 0 AS completed
    FROM kalendar_udalosti k
    LEFT JOIN pacienti p ON p.id = k.pacient_id
    WHERE (? IS NULL OR k.datum_od >= ?)
      AND (? IS NULL OR k.datum_od <= ?)
      AND (? IS NULL OR k.pacient_id = ?)
      {}
    ORDER BY k.datum_od ASC, COALESCE(k.cas_od, '00:00:00') ASC, k.id ASC)";

// About 0.1 MB: some 3 ms of the server's sending, and 1 ms of the page's hearing.
constexpr std::size_t events_per_part = 800;

// Missing, blank and unreadable all give no value, which the query takes as no limit on that side.
std::optional<std::string> range_bound(const std::optional<std::string>& text) {
    if (!text || is_blank(*text)) return std::nullopt;
    return normalize_date_iso(*text);
}

std::string list_sql(std::string_view extra_condition) {
    return fmt::format(fmt::runtime(list_query), extra_condition);
}

// Times carry seconds here, unlike in the listing, because `as_stored` brings the input to that
// form: with "08:05" on one side and "08:05:00" on the other, an untouched time would look
// changed.
constexpr std::string_view compared_event_select =
    "SELECT CAST(pacient_id AS SIGNED) AS patient_id, DATE_FORMAT(datum_od, '%Y-%m-%d') AS date_start, "
    "COALESCE(TIME_FORMAT(cas_od, '%H:%i:%s'), '') AS time_start, COALESCE(DATE_FORMAT(datum_do, '%Y-%m-%d'), '') "
    "AS date_end, COALESCE(TIME_FORMAT(cas_do, '%H:%i:%s'), '') AS time_end, COALESCE(predmet, '') AS summary, "
    "COALESCE(popis, '') AS description, splneno <> 0 AS completed FROM kalendar_udalosti";

/// The fields of an entry that its form edits, named as the form names them.
const std::vector<ComparedField>& compared_event_fields() {
    // Built on the first call and shared afterwards. The user and the workplace are written by a
    // save but are not among the compared fields.
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_event_select, Fields::of<SaveCalendarEventInput>(),
                           {{"patientId", "Pacient"},
                            {"dateStart", "Od (datum)"},
                            {"timeStart", "Od (čas)"},
                            {"dateEnd", "Do (datum)"},
                            {"timeEnd", "Do (čas)"},
                            {"summary", "Předmět"},
                            {"description", "Popis"},
                            {"completed", "Splněno"}});
    return fields;
}

/// The values as the entry stores them, so that a date or a time written otherwise is no change.
SaveCalendarEventInput as_stored(SaveCalendarEventInput input) {
    // What has no readable value becomes an empty string, the same as the select above gives for
    // NULL, so an empty field equals an empty column.
    input.date_start = normalize_date_iso(input.date_start).value_or("");
    input.date_end = is_blank(input.date_end) ? "" : normalize_date_iso(input.date_end).value_or("");
    input.time_start = time_with_seconds(input.time_start).value_or("");
    input.time_end = time_with_seconds(input.time_end).value_or("");
    input.summary = trim(input.summary);
    input.description = trim(input.description);
    return input;
}

}  // namespace

// Filled during static initialisation, from a compile-time constant; code that runs at that stage
// in another source must not count on it being ready.
const std::string calendar_list_query = list_sql("");

std::vector<CalendarEvent> list_calendar_events(const Db& db, const std::optional<std::string>& from,
                                                const std::optional<std::string>& to,
                                                std::optional<std::int64_t> patient_id) {
    const auto first = range_bound(from);
    const auto last = range_bound(to);
    return db.on_failure("Chyba při načítání událostí kalendáře: ")
        .all<CalendarEvent>(calendar_list_query, first, first, last, last, patient_id, patient_id);
}

// Answers the same entries as `list_calendar_events`, in the same order. Where the call cannot
// send ahead, the whole list is the reply.
std::vector<CalendarEvent> get_calendar_events(Call& call, const std::optional<std::string>& from_date,
                                               const std::optional<std::string>& to_date,
                                               std::optional<std::int64_t> patient_id) {
    if (!call.can_send_ahead()) return list_calendar_events(call.db(), from_date, to_date, patient_id);
    // A month with the weeks before it holds some 3,000 entries: they go to the page in parts as the server sends
    // them, each heard there while the next is read, and the last part is the reply.
    const auto first = range_bound(from_date);
    const auto last = range_bound(to_date);
    std::vector<CalendarEvent> events;
    call.db()
        .on_failure("Chyba při načítání událostí kalendáře: ")
        .each_row_as_read(calendar_list_query, params_of(first, first, last, last, patient_id, patient_id),
                          [&](const Row& row) {
                              // The check comes before the row is added, so a full part leaves
                              // only once a further row exists: 2,000 entries go as 800 and 800
                              // with 400 in the reply, and exactly 800 go wholly in the reply. If
                              // sending is declined, the list grows to 801, the sizes no longer
                              // match, and all the remaining rows end up in the reply.
                              if (events.size() == events_per_part && call.send_ahead(events)) events.clear();
                              events.push_back(row.as<CalendarEvent>());
                          });
    return events;
}

// The date and the summary are checked before the transaction opens, so a refused input touches no
// row and takes no lock.
CalendarEvent save_calendar_event(Call& call, const SaveCalendarEventInput& input,
                                  const std::optional<SaveCalendarEventInput>& read) {
    const Db db = call.db();
    const auto start = normalize_date_iso(input.date_start);
    if (!start) fail("Zadejte platné datum začátku události.");
    const auto end = is_blank(input.date_end) ? std::nullopt : normalize_date_iso(input.date_end);
    const auto time_start = time_with_seconds(input.time_start);
    const auto time_end = time_with_seconds(input.time_end);
    const std::string summary = trim(input.summary);
    if (summary.empty()) fail("Zadejte název události nebo vyberte pacienta.");
    const auto description = trim_non_empty(input.description);

    std::int64_t id = 0;
    Transaction transaction(db);
    // The lock is taken inside the transaction and before the write. An entry without a patient,
    // or with an id of 0 or less, needs none.
    if (input.patient_id && *input.patient_id > 0) patients::lock_patient(db, *input.patient_id);
    // An id that is missing, 0 or negative means a new entry.
    if (input.id && *input.id > 0) {
        id = *input.id;
        // The station's copy goes through the same normalising as the input, so the two differ
        // only where a value does.
        const auto read_as_stored = read ? std::optional(as_stored(*read)) : std::nullopt;
        // The comparison gets the normalised input, the statement its own values: these must
        // follow the order of the question marks, with the id last for the WHERE.
        StoredComparison(as_stored(input), read_as_stored, compared_event_fields())
            .update(db.on_failure("Chyba při aktualizaci události v diáři: "),
                    "UPDATE kalendar_udalosti SET pacient_id = ?, uzivatel_id = ?, pracoviste_id = ?, datum_od = ?, "
                    "cas_od = ?, datum_do = ?, cas_do = ?, predmet = ?, popis = ?, splneno = ? WHERE id = ?",
                    {input.patient_id, input.user_id, input.workplace_id, start, time_start, end, time_end, summary,
                     description, input.completed, id},
                    "FROM kalendar_udalosti WHERE id = ?", {id});
    } else {
        id = db.on_failure("Chyba při ukládání události do diáře: ")
                 .insert("kalendar_udalosti", {{"pacient_id", input.patient_id},
                                               {"uzivatel_id", input.user_id},
                                               {"pracoviste_id", input.workplace_id},
                                               {"datum_od", start},
                                               {"cas_od", time_start},
                                               {"datum_do", end},
                                               {"cas_do", time_end},
                                               {"predmet", summary},
                                               {"popis", description},
                                               {"splneno", input.completed}});
    }
    transaction.commit();

    // Read back by id, not by listing the whole day.
    static const std::string by_id = list_sql("AND k.id = ?");
    // A typed null, given twice below to switch the patient filter off.
    const std::optional<std::int64_t> no_patient;
    // The start day serves as both bounds, each given twice, so the range is that single day; the
    // id then picks the row.
    auto saved = db.on_failure("Chyba při načítání událostí kalendáře: ")
                     .first<CalendarEvent>(by_id, start, start, start, start, no_patient, no_patient, id);
    // The commit is already done here: this tells that the row could not be read back, for
    // instance because someone deleted it meanwhile, and does not undo the save.
    if (!saved) fail("Uložená událost nebyla nalezena v databázi.");
    return std::move(*saved);
}

// There is no false answer: either the deletion goes through and this returns true, or the call
// ends in a failure.
bool delete_calendar_event(Call& call, std::int64_t event_id) {
    call.db()
        .on_failure("Chyba při mazání události z diáře: ")
        .delete_shown("DELETE FROM kalendar_udalosti WHERE id = ?", event_id);
    return true;
}

// The listed keys follow the order of the handler's parameters after `Call`. The save is
// registered with the same compared fields and the same FROM clause that `save_calendar_event`
// uses, so a change to one belongs in both.
void add_calendar_commands(CommandTable& table) {
    table.add("get_calendar_events", get_calendar_events, {"fromDate", "toDate", "patientId"}).no_stored_record();
    table.add("save_calendar_event", save_calendar_event, {"input", "read"})
        .saves("calendar_event", "input.id", calendar_event_compared_fields(), "FROM kalendar_udalosti WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .picks_patient();
    table.add("delete_calendar_event", delete_calendar_event, {"eventId"}).deletes("calendar_event", "eventId");
}

// Gives other sources the list that is otherwise private to this one; it is the same object, not a
// copy.
const std::vector<ComparedField>& calendar_event_compared_fields() {
    return compared_event_fields();
}

}  // namespace talvoran::reports
