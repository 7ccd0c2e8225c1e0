/*
 * Collects due care, trips and capitation registrations from MariaDB, forms them into documents,
 * stores these as numbered insurer batches and marks the rows they took as billed. A single
 * request and a bulk run share one path: build_batches settles the header, hands over to the
 * capitation, transport or ordinary care branch, and write_batch stores the rows. The batch number
 * travels through the branches as an optional that is filled when first needed and raised after a
 * batch is written. Period checks, schema upkeep and the data version come before the billing lock
 * and the transaction; the building runs inside both.
 */
#include "features/billing/batch_creation.h"

#include <fmt/format.h>

#include <map>

#include "core/care_codes.h"
#include "core/dates.h"
#include "core/text.h"
#include "db/bulk_insert.h"
#include "db/transaction.h"
#include "features/billing/batch_forming.h"
#include "features/billing/batch_header.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_lock.h"
#include "features/billing/billing_values.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"
#include "features/billing/transport_forming.h"
#include "features/cash/eet_settings.h"
#include "features/catalogues/day_care.h"
#include "features/codebooks/data_interface_version.h"
#include "features/codebooks/table_upkeep.h"
#include "features/settings/system_parameters.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view not_connected = "MariaDB není připojena.";
// Also serves as a marker: creating() looks for this exact prefix to tell whether a message
// already carries it. A failure raised while building that puts this text first passes through
// unchanged.
constexpr std::string_view creation_failed = "Chyba při zakládání dávky: ";
constexpr std::string_view empty_batch_skipped = "EMPTY_BATCH_SKIPPED";

// What a procedure and an item need of their visit, patient and workplace; `{}` is the care's own table.
constexpr std::string_view care_context = R"(CAST(a.id AS SIGNED) AS id, CAST(a.pacient_id AS SIGNED) AS patient_id,
    CAST(COALESCE(a.navsteva_id, 0) AS SIGNED) AS visit_id,
    CAST(COALESCE(a.pracoviste_id, n.pracoviste_id, 1) AS SIGNED) AS workplace_id,
    DATE_FORMAT(a.datum, '%Y-%m-%d') AS date, COALESCE(p.typ_pojisteni, '') AS insurance_type,
    COALESCE(p.rodne_cislo, '') AS birth_number, p.nepravidelna_pece AS irregular_care,
    w.id IS NOT NULL AS workplace_found, COALESCE(w.typ_pracoviste, 'Ambulance') AS workplace_type,
    COALESCE(w.odbornost_kod, '') AS workplace_specialty, COALESCE(w.icp, '') AS workplace_icp,
    COALESCE(w.variabilni_symbol, '') AS workplace_vs, COALESCE(n.zadajici_icz, '') AS requester_icz,
    COALESCE(n.zadajici_odbornost, '') AS requester_specialty,
    COALESCE(DATE_FORMAT(n.datum_zadosti_ol, '%Y-%m-%d'), '') AS request_date,
    COALESCE(n.hlavni_diagnoza, '') AS visit_diagnosis, COALESCE(n.vedlejsi_diagnozy, '') AS visit_secondary_diagnoses,
    COALESCE((SELECT d.kod_mkn10 FROM pacient_diagnozy d WHERE d.pacient_id = a.pacient_id
              AND d.typ_diagnozy = 'Hlavní' ORDER BY d.id LIMIT 1), '') AS patient_main_diagnosis)";

// The workplace is the care's own, else the visit's, else number 1. The same COALESCE stands in
// care_context as workplace_id, and the two must agree, or a row would name one workplace and
// carry the identifiers of another. The left joins keep care whose visit or workplace row is
// absent; the patient is required.
constexpr std::string_view care_joins = R"(JOIN pacienti p ON p.id = a.pacient_id
LEFT JOIN navstevy n ON n.id = a.navsteva_id
LEFT JOIN pracoviste w ON w.id = COALESCE(a.pracoviste_id, n.pracoviste_id, 1))";

// Due: billable to the insurer, not billed, dated in the period.
constexpr std::string_view due_condition = R"(TRIM(a.pojistovna_kod) = ? AND a.uctovat_pojistovne
    AND (a.stav_vyuctovani IS NULL OR a.stav_vyuctovani IN ('', 'O')) AND a.datum BETWEEN ? AND ?)";
// Differs from the due condition only in the state: 'O' alone, without the unset and blank states.
// The placeholders come in the same order (insurer, first day, last day), so read_due_care can
// swap the two conditions without touching its parameters.
constexpr std::string_view correction_condition = R"(TRIM(a.pojistovna_kod) = ? AND a.uctovat_pojistovne
    AND a.stav_vyuctovani = 'O' AND a.datum BETWEEN ? AND ?)";

// Gives the same column names as item_select, so that both fill DueCare; what a procedure lacks
// comes as an empty text. The day-care price falls back in steps: the price stored on the
// procedure, then the insurer's price for that code, then '0'. A code absent from cis_vykony still
// comes through, with 0 points.
std::string procedure_select(std::string_view condition) {
    return fmt::format(R"(SELECT {}, FALSE AS is_item, a.kod_vykonu AS code, a.pocet AS count,
    COALESCE(a.vedlejsi_diagnoza, '') AS diagnosis, COALESCE(a.vedlejsi_odbornost, '') AS specialty,
    COALESCE(a.kvadrant, '') AS quadrant, COALESCE(a.zub, '') AS tooth,
    CAST(COALESCE(c.body, 0) AS SIGNED) AS unit_points,
    COALESCE(CAST(a.cena_jednodenni_kc AS CHAR), (SELECT CAST(j.cena_kc AS CHAR) FROM jednodenni_pece j
        WHERE TRIM(j.pojistovna_kod) = TRIM(a.pojistovna_kod) AND j.kod_vykonu = a.kod_vykonu LIMIT 1), '0')
        AS day_care_price, '' AS `group`, '' AS quantity, '' AS price_kc,
    '' AS increased_reimbursement
FROM ambulantni_vykony a {} LEFT JOIN cis_vykony c ON c.kod = a.kod_vykonu
WHERE {} ORDER BY a.datum, a.id)",
                       care_context, care_joins, condition);
}

// The counterpart of procedure_select for items: a count of 1, no points and no day-care price,
// but a group, a quantity and a price. A missing group becomes '1'. A column added to one select
// for DueCare is needed in the other as well.
std::string item_select(std::string_view condition) {
    return fmt::format(R"(SELECT {}, TRUE AS is_item, a.kod_polozky AS code, 1 AS count,
    COALESCE(a.diagnoza_mkn10, '') AS diagnosis, '' AS specialty, COALESCE(a.kvadrant, '') AS quadrant,
    COALESCE(a.zub, '') AS tooth, CAST(0 AS SIGNED) AS unit_points, '' AS day_care_price, COALESCE(a.skupina, '1') AS `group`,
    CAST(a.mnozstvi AS CHAR) AS quantity, CAST(a.cena_uhrada AS CHAR) AS price_kc,
    COALESCE(a.zvysena_uhrada_kod, '') AS increased_reimbursement
FROM ambulantni_zulp_zum a {}
WHERE {} ORDER BY a.datum, a.id)",
                       care_context, care_joins, condition);
}

// The point value travels as text, because the select casts the decimal to CHAR. settle_header
// parses it into a Decimal; the bulk run parses it into a double and formats it again.
struct InsurerRow {
    std::string point_value;
    std::string contract_icz;

    void describe(Fields& f) {
        f.field("pointValue", point_value);
        f.field("contractIcz", contract_icz);
    }
};

// Supplies the batch header and the fallback identifiers for forming documents. When no row is
// found, an instance with just the id set stands in, and its texts are empty.
struct WorkplaceRow {
    std::int64_t id = 1;
    std::string icz;
    std::string icp;
    std::string specialty;
    std::string variable_symbol;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("icz", icz);
        f.field("icp", icp);
        f.field("specialty", specialty);
        f.field("variableSymbol", variable_symbol);
    }
};

// Ends right after the table name, so that settle_workplace can append its own WHERE clause.
constexpr std::string_view workplace_columns = R"(SELECT CAST(id AS SIGNED) AS id, TRIM(icz) AS icz, TRIM(icp) AS icp,
    odbornost_kod AS specialty, COALESCE(variabilni_symbol, '') AS variable_symbol FROM pracoviste)";

/// The header that one request settles before any batch is written.
struct Header {
    std::string insurer;
    std::string batch_type;
    std::string character;
    std::int32_t year = 0;
    std::int32_t month = 0;
    Decimal point_value;
    std::string icz;
    std::string branch_code;
    WorkplaceRow workplace;
    std::string version;
    // First and last day of the billed month, both included, as BETWEEN in the due conditions
    // counts them.
    Date from;
    Date to;
};

// Has to run before settle_header, which builds dates from these numbers without checking them.
// The message starts with creation_failed, so creating() does not prefix it a second time.
void check_period(std::int32_t year, std::int32_t month) {
    if (month < 1 || month > 12 || year < 1 || year > 9999) fail("{}neplatné období.", creation_failed);
}

// A given version is trimmed, cut to 10 characters and also saved as the current setting; a blank
// or absent one is read from the settings. Both callers run this before they open their
// transaction, so a batch that fails later does not take the saved version back.
std::string settle_version(const Db& db, const std::optional<std::string>& given) {
    const std::string version = truncate_chars(trim(given.value_or("")), 10);
    if (version.empty()) return settings::ensure_vzp_dr_version(db);
    // A failed save leaves the version given for this batch all the same.
    failure_of([&] { codebooks::set_vzp_dr_version(db, version); });
    return version;
}

// An explicitly chosen workplace wins over the batch type. Otherwise the first workplace by id
// that suits the type is taken, so the same tables give the same header each time.
WorkplaceRow settle_workplace(const Db& db, const CreateBillingBatchInput& input, std::string_view type) {
    if (input.workplace_id && *input.workplace_id > 0) {
        auto found = db.first<WorkplaceRow>(fmt::format("{} WHERE id = ?", workplace_columns), *input.workplace_id);
        // A chosen id without a row is kept: the batch still carries that id, while icz, icp,
        // specialty and variable symbol stay empty for the later fallbacks to handle.
        return found ? *found : WorkplaceRow{.id = *input.workplace_id};
    }
    // The general choice, for types without a condition of their own, leaves out day-care and
    // dental workplaces. The day-care flag is tested first, so it decides even when the type is 81
    // or 80.
    std::string_view condition = "COALESCE(typ_pracoviste, 'Ambulance') NOT IN ('Jednodenní péče', 'Stomatologie')";
    if (input.is_day_care_batch) {
        condition = "typ_pracoviste = 'Jednodenní péče'";
    } else if (type == "81") {
        condition = "(typ_pracoviste = 'Stomatologie' OR odbornost_kod IN ('014', '015', '016', '019'))";
    } else if (type == "80") {
        condition = "zahrnout_do_kapitace = 1";
    }
    auto found = db.first<WorkplaceRow>(fmt::format("{} WHERE {} ORDER BY id LIMIT 1", workplace_columns, condition));
    // With no suitable row the id falls back to 2 for day care and to 1 for the rest, without
    // identifiers.
    return found ? *found : WorkplaceRow{.id = input.is_day_care_batch ? 2 : 1};
}

// Expects a period that check_period has passed. The order matters: the batch type is final before
// the workplace is searched by it, and the workplace and the insurer are known before icz is
// settled, which the branch code in turn depends on.
Header settle_header(const Db& db, const CreateBillingBatchInput& input, const std::string& version) {
    Header header;
    header.insurer = trim(input.insurance_code);
    header.batch_type = trim_or(input.batch_type, "98");
    // Stored as dental, a day-care batch would be priced by points.
    if (input.is_day_care_batch && header.batch_type == "81") header.batch_type = "98";
    // A blank type becomes "98" and a blank character "P".
    header.character = trim_or(input.batch_character, "P");
    header.year = input.year;
    header.month = input.month;
    header.version = version;
    header.from = Date{input.year, input.month, 1};
    // The last day is the first day of the next month minus one, which leaves month lengths and
    // leap years to Date. For 2/2024 it is 1 March minus one day, 29 February; for 12/2024 the
    // year moves on and 12 % 12 + 1 gives month 1, so 1 January 2025 minus one day.
    header.to = Date{input.month == 12 ? input.year + 1 : input.year, input.month % 12 + 1, 1}.plus_days(-1);
    const auto insurer = db.first<InsurerRow>(
        "SELECT CAST(hodnota_bodu AS CHAR) AS point_value, COALESCE(TRIM(icz_smluvni), '') AS contract_icz "
        "FROM pojistovny WHERE TRIM(kod) = ? LIMIT 1",
        header.insurer);
    // An unknown insurer passes nullopt instead of a zero, so settle_point_value can tell a
    // missing row from a stored value.
    header.point_value = settle_point_value(
        input.point_value, insurer ? std::optional(parse_decimal_amount(insurer->point_value)) : std::nullopt);
    header.workplace = settle_workplace(db, input, header.batch_type);
    header.icz = settle_icz(input.icz, insurer ? insurer->contract_icz : "",
                            {.icz = header.workplace.icz, .icp = header.workplace.icp});
    header.branch_code = settle_branch_code(input.branch_code, header.icz);
    return header;
}

/// The care that a batch of this type takes: the first row of the table that fits it.
bool takes(const CreateBillingBatchInput& input, std::string_view type, const DueCare& care) {
    // Set just for a dental batch with a positive chosen workplace; care_row_of gets nullopt in
    // the other cases.
    const std::optional<std::int64_t> dental_workplace =
        type == "81" && input.workplace_id && *input.workplace_id > 0 ? input.workplace_id : std::nullopt;
    const CareRow row = care_row_of(care, dental_workplace);
    // The day-care flag comes before the type, because settle_header has already turned a dental
    // day-care batch into "98" and the type alone would then read as ordinary care.
    if (input.is_day_care_batch) return row == CareRow::day_care;
    if (type == "81") return row == CareRow::dental;
    // Type 05 takes irregular procedures but leaves out items of irregular care.
    if (type == "05") return row == CareRow::irregular && !care.is_item;
    if (row != CareRow::ordinary) return false;
    // Without the split, one batch takes ordinary care whether or not somebody requested it.
    if (!input.split98_and90) return true;
    // With the split, care with a requester's icz goes to types 90 and 02, and care without one to
    // the other types that get this far. For example, care with a blank requester is taken by 98
    // and refused by 90, so the two do not overlap.
    const bool requested = !is_blank(care.requester_icz);
    return (type == "90" || type == "02") == requested;
}

// Reads procedures first and items after them, each ordered by date and id, then narrows them by
// batch type and by workplace. When collecting is off it returns nothing, and the batch becomes an
// empty header or is skipped, depending on skip_if_empty.
std::vector<DueCare> read_due_care(const Db& db, const CreateBillingBatchInput& input, const Header& header) {
    if (!input.collect_unbilled_procedures) return {};
    const std::string_view condition = input.only_correction_items ? correction_condition : due_condition;
    // Corrections reach back to 1 January three years before the batch's year, so a correction
    // batch for 5/2024 looks from 1 January 2021 to 31 May 2024. The header still carries the
    // single month as its period.
    const Date from = input.only_correction_items ? Date{input.year - 3, 1, 1} : header.from;
    auto care = db.all<DueCare>(procedure_select(condition), header.insurer, from, header.to);
    for (DueCare& item : db.all<DueCare>(item_select(condition), header.insurer, from, header.to)) {
        care.push_back(std::move(item));
    }
    // The type rules need the joined patient, visit and workplace data, so they are applied here
    // rather than in the SQL condition.
    std::erase_if(care, [&](const DueCare& one) { return !takes(input, header.batch_type, one); });
    return filter_rows_by_workplaces(std::move(care), input.workplace_ids);
}

// Numbers run separately in each year; the first batch of a year gets 1. The read and the later
// insert are two steps, so the caller has to hold the billing lock, or two stations could read the
// same maximum.
std::int64_t next_batch_number(const Db& db, std::int32_t year) {
    return db.one<std::int64_t>("SELECT CAST(COALESCE(MAX(cislo_davky), 0) + 1 AS SIGNED) FROM davky WHERE rok = ?",
                                year);
}

// Matters most for a number that the user typed, but it runs for each batch, because a split
// request moves on to following numbers that may be taken. Starting at 41 with 42 already used,
// the second part is refused.
void check_number_free(const Db& db, std::int64_t number, std::int32_t year) {
    if (db.exists("SELECT 1 FROM davky WHERE rok = ? AND cislo_davky = ?", year, number)) {
        fail("{}číslo dávky {} je v roce {} již použito.", creation_failed, number, year);
    }
}

// Turns an empty text into NULL for optional columns, so that "not given" is stored in one way.
std::optional<std::string> non_empty(std::string_view text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

/// Sets a column to each row's own value, many rows per statement. `head` ends with "column =", and `fixed` binds
/// its placeholders.
void update_by_id(const Db& db, std::string_view head, const Params& fixed,
                  const std::vector<std::pair<std::int64_t, std::int64_t>>& values) {
    // Limits the length of a statement and its number of parameters: 1,200 values go out as 500,
    // 500 and 200. With no values the loop does not run, and no statement with an empty IN list is
    // sent.
    constexpr std::size_t chunk = 500;
    for (std::size_t at = 0; at < values.size(); at += chunk) {
        const std::size_t end = std::min(values.size(), at + chunk);
        Params params = fixed;
        std::string cases;
        for (std::size_t i = at; i < end; ++i) {
            // Values (7, 12001) and (9, 12002) give CASE id WHEN 7 THEN 12001 WHEN 9 THEN 12002
            // END.
            cases += " WHEN ? THEN ?";
            params.push_back(values[i].first);
            params.push_back(values[i].second);
        }
        // The ids are bound a second time for the IN list, after the fixed values and the pairs,
        // following the order of placeholders in the text. The list is essential: a row outside
        // the CASE would get NULL in the column and also the fixed values in `head`.
        for (std::size_t i = at; i < end; ++i) params.push_back(values[i].first);
        db.each_row(fmt::format("{} CASE id{} END WHERE id IN ({})", head, cases, placeholders(end - at)), params,
                    [](const Row&) {});
    }
}

/// Marks care as billed on the documents that took it.
void mark_billed(const Db& db, std::string_view table, const std::vector<std::pair<std::int64_t, std::int64_t>>& marks,
                 std::int32_t year, std::int64_t number) {
    // The state, year and batch number are the same for all rows, and only the document number
    // differs. The three columns together link care back to its document, and state 'U' keeps the
    // care out of both due conditions from then on.
    update_by_id(
        db, fmt::format("UPDATE {} SET stav_vyuctovani = 'U', davka_rok = ?, davka_cislo = ?, doklad_cislo =", table),
        {year, number}, marks);
}

// Writes one batch in stages: the header, all its documents, then their lines with the document
// ids read back, then the links between documents, and last the marks on the source care. The
// caller has to have checked the number and to hold an open transaction, since a stop halfway
// would leave a batch whose care still counts as due.
std::int64_t write_batch(const Db& db, const Header& header, std::int64_t number, std::string_view kind,
                         const std::string& notes, const std::vector<FormedDocument>& documents) {
    const std::int64_t batch_id = db.insert("davky", {{"pracoviste_kod", std::to_string(header.workplace.id)},
                                                      {"pojistovna_kod", header.insurer},
                                                      {"typ_vety", "D"},
                                                      {"charakter_davky", header.character},
                                                      {"typ_davky", header.batch_type},
                                                      {"icz", header.icz},
                                                      {"pobocka_kod", header.branch_code},
                                                      {"rok", header.year},
                                                      {"mesic", header.month},
                                                      {"cislo_davky", number},
                                                      {"druh_pojisteni", kind},
                                                      {"verze_dr", header.version},
                                                      {"obdobi_od", header.from},
                                                      {"obdobi_do", header.to},
                                                      {"hodnota_bodu", header.point_value},
                                                      {"poznamky", notes}});
    // An empty batch is its header alone; there is nothing to link or mark.
    if (documents.empty()) return batch_id;

    BulkInsert document_rows(db,
                             "INSERT INTO davka_doklady (davka_id, typ_vety, cislo_dokladu, poradi_v_davce, "
                             "pojistovna_kod, icp, variabilni_symbol, odbornost_kod, cislo_pojistence, "
                             "zakladni_diagnoza, icp_zadatele, odbornost_zadatele, datum_pozadavku, "
                             "kod_druhu_dopravy, pausal_doprava_kc, celkem_cena_kc, celkem_body)");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const FormedDocument& d = documents[i];
        // Positions count from 1, and the document number is the batch number times 1000 plus the
        // position: the third document of batch 12 is 12003. The second loop computes both in the
        // same way, so the two loops have to change together.
        const auto position = static_cast<std::int64_t>(i + 1);
        document_rows.add({batch_id, d.sentence_type, number * 1000 + position, position, header.insurer, d.icp,
                           d.variable_symbol, d.specialty, non_empty(d.insured_number), non_empty(d.primary_diagnosis),
                           non_empty(d.requester_icp), non_empty(d.requester_specialty), non_empty(d.request_date),
                           non_empty(d.transport_code), d.transport_flat_price, d.price, d.points});
    }
    // The buffered documents must reach the table before the next query, which reads their ids.
    document_rows.flush();
    // Bulk inserted rows do not hand back their ids here, so they are looked up by position, which
    // is unique within the batch.
    std::map<std::int64_t, std::int64_t> id_at;
    for (const auto& [id, position] : db.all<std::tuple<std::int64_t, std::int64_t>>(
             "SELECT CAST(id AS SIGNED), poradi_v_davce FROM davka_doklady WHERE davka_id = ?", batch_id)) {
        id_at[position] = id;
    }

    BulkInsert procedures(db,
                          "INSERT INTO davka_vykony (doklad_id, davka_id, datum_vykonu, kod_vykonu, pocet, "
                          "odbornost, body, diagnoza, cislo_pojistence, kvadrant, zub)");
    BulkInsert diagnoses(db, "INSERT INTO davka_diagnozy (doklad_id, davka_id, kod_diagnozy)");
    BulkInsert items(db,
                     "INSERT INTO davka_polozky_l (doklad_id, davka_id, datum_podani, skupina_ltpr, kod_polozky, "
                     "mnozstvi, uhrada_kc, zvysena_uhrada, diagnoza, kvadrant, zub)");
    BulkInsert trips(db,
                     "INSERT INTO davka_doprava (doklad_id, davka_id, datum, km, cislo_pojistence, pojistovna_kod, "
                     "odkud_obec, odkud_ulice, odkud_psc, kam_obec, kam_ulice, kam_psc, cena_kc)");
    // Pairs of source row id and document number, gathered while the lines are written and used
    // for the updates at the end.
    std::vector<std::pair<std::int64_t, std::int64_t>> procedure_marks;
    std::vector<std::pair<std::int64_t, std::int64_t>> item_marks;
    std::vector<std::pair<std::int64_t, std::int64_t>> trip_marks;
    std::vector<std::pair<std::int64_t, std::int64_t>> parents;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const FormedDocument& d = documents[i];
        const auto position = static_cast<std::int64_t>(i + 1);
        const std::int64_t document_id = id_at.at(position);
        const std::int64_t document_number = number * 1000 + position;
        // The parent is an index into this batch's documents that counts from zero, hence the
        // added one: parent 0 is the document at position 1. A document and its parent therefore
        // have to be in the same batch, because id_at knows no others.
        if (d.parent) parents.emplace_back(document_id, id_at.at(static_cast<std::int64_t>(*d.parent + 1)));
        for (const FormedProcedure& p : d.procedures) {
            procedures.add({document_id, batch_id, p.date, p.code, p.count, non_empty(p.specialty), p.points,
                            non_empty(p.diagnosis), non_empty(p.insured_number), non_empty(p.quadrant),
                            non_empty(p.tooth)});
            procedure_marks.emplace_back(p.care_id, document_number);
        }
        for (const std::string& code : d.secondary_diagnoses) diagnoses.add({document_id, batch_id, code});
        for (const FormedItem& item : d.items) {
            items.add({document_id, batch_id, item.date, item.group, item.code, item.quantity, item.price,
                       non_empty(item.increased_reimbursement), non_empty(item.diagnosis), non_empty(item.quadrant),
                       non_empty(item.tooth)});
            // An item's mark points to the document that carries its line, just as a procedure's
            // does.
            item_marks.emplace_back(item.care_id, document_number);
        }
        for (const FormedTrip& t : d.trips) {
            trips.add({document_id, batch_id, non_empty(t.date), t.km, non_empty(t.insured_number),
                       non_empty(t.other_insurer), non_empty(t.from_city), non_empty(t.from_street),
                       non_empty(t.from_zip), non_empty(t.to_city), non_empty(t.to_street), non_empty(t.to_zip),
                       t.price});
        }
        // The marks come from billed_trips and not from the printed lines, so a document can list
        // a trip without that trip being marked as billed.
        for (const std::int64_t trip : d.billed_trips) trip_marks.emplace_back(trip, document_number);
    }
    // The last lines may still wait in the buffers; without these calls the care would be marked
    // as billed while its lines were not written.
    procedures.flush();
    diagnoses.flush();
    items.flush();
    trips.flush();
    // Runs after all documents exist, since a parent may stand at any position. Documents without
    // a parent are not in the list and keep the column as inserted.
    update_by_id(db, "UPDATE davka_doklady SET nadrazeny_doklad_id =", {}, parents);
    // A procedure split over several lines is marked once, with its document.
    std::erase_if(procedure_marks, [last = std::int64_t{-1}](const auto& mark) mutable {
        const bool repeated = mark.first == last;
        last = mark.first;
        return repeated;
    });
    mark_billed(db, "ambulantni_vykony", procedure_marks, header.year, number);
    mark_billed(db, "ambulantni_zulp_zum", item_marks, header.year, number);
    mark_billed(db, "cesty", trip_marks, header.year, number);
    return batch_id;
}

/// The requested kind, else each kind found among the due rows in ascending order, else public insurance.
template <class Row, class KindOf>
std::vector<std::string> kinds_to_bill(const std::optional<std::string>& requested, const std::vector<Row>& due,
                                       KindOf kind_of) {
    // A requested kind is returned even when no due row has it, which lets the caller write an
    // empty batch of that kind or skip it.
    if (requested) return {*requested};
    std::vector<std::string> kinds;
    // The fixed order 1 to 4 decides the order of batch numbers, whatever the order of the rows.
    // Due rows of kinds 3 and 1 give "1", "3".
    for (const char kind : std::string_view("1234")) {
        const bool found =
            std::ranges::any_of(due, [&](const Row& one) { return kind_of(one) == std::string(1, kind); });
        if (found) kinds.emplace_back(1, kind);
    }
    // Keeps the list from being empty, so the callers' loops run at least once and can write an
    // empty header.
    if (kinds.empty()) kinds.emplace_back("1");
    return kinds;
}

/// Writes the documents of one kind as one batch, or as several when they are too many for one; an empty header
/// when there are none.
void write_batches(const Db& db, const Header& header, std::string_view kind, const std::string& notes,
                   std::vector<FormedDocument> documents, std::optional<std::int64_t>& number,
                   std::vector<std::int64_t>& batches) {
    // Moves the documents out; the caller's vector is not to be read after this call.
    auto parts = split_into_batches(std::move(documents));
    // One empty part makes the loop run once and write a header without documents. Callers that
    // want to skip empty batches have to do so before they call.
    if (parts.empty()) parts.emplace_back();
    for (const auto& part : parts) {
        // The number is looked up once, when the first batch needs it, and then counted on by the
        // caller's variable, so several kinds and parts of one request get consecutive numbers.
        if (!number) number = next_batch_number(db, header.year);
        check_number_free(db, *number, header.year);
        const std::int64_t batch_id = write_batch(db, header, *number, kind, notes, part);
        // Needs the stored rows, so it follows write_batch and still runs in the same transaction.
        renumber_batch_documents(db, batch_id);
        batches.push_back(batch_id);
        // Changes the caller's optional: after batch 41 the next part or the next kind starts from
        // 42.
        ++*number;
    }
}

/// A registration due for capitation, with what its H document and I line need.
struct DueRegistration {
    std::int64_t id = 0;
    std::int64_t workplace = 1;
    std::string insurance_type;
    std::string birth_number;
    std::string surname;
    std::string first_name;
    // Stays unset when the registration has no date; such a registration still counts as due and
    // its line gets NULL.
    std::optional<std::string> registered;  // ISO
    std::string icp;
    std::string specialty;
    std::string variable_symbol;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("workplace", workplace);
        f.field("insuranceType", insurance_type);
        f.field("birthNumber", birth_number);
        f.field("surname", surname);
        f.field("firstName", first_name);
        f.field("registered", registered);
        f.field("icp", icp);
        f.field("specialty", specialty);
        f.field("variableSymbol", variable_symbol);
    }
};

// Drops slashes and spaces and keeps other characters as they are: "123456/7890" becomes
// "1234567890".
std::string insured_number_of(std::string_view birth_number) {
    std::string number;
    for (const char c : birth_number) {
        if (c != '/' && c != ' ') number += c;
    }
    return number;
}

/// Capitation: one H document per workplace, one I line per registration not yet billed.
std::vector<std::int64_t> build_capitation_batches(const Db& db, const CreateBillingBatchInput& input,
                                                   const Header& header, std::optional<std::int64_t>& number) {
    const auto requested_kind = requested_insurance_kind(input.insurance_kind);
    // One fee per registration for this insurer. An unknown insurer or an unset fee reads as '0',
    // so the lines are written with a zero price instead of failing.
    const Decimal fee = parse_decimal_amount(db.one<std::string>(
        "SELECT COALESCE((SELECT CAST(kapitacni_poplatek AS CHAR) FROM pojistovny WHERE TRIM(kod) = ? LIMIT 1), '0')",
        header.insurer));
    std::vector<DueRegistration> due;
    // A registration is due when it carries no billed year and batch number, began no later than
    // the last day of the period and did not end before the first. The order by workplace is a
    // precondition of the grouping below, not just a matter of looks.
    if (input.collect_unbilled_procedures) {
        due = db.all<DueRegistration>(
            R"(SELECT CAST(r.id AS SIGNED) AS id, CAST(r.pracoviste_id AS SIGNED) AS workplace,
    COALESCE(p.typ_pojisteni, '') AS insurance_type, COALESCE(p.rodne_cislo, '') AS birth_number,
    COALESCE(p.prijmeni, '') AS surname, COALESCE(p.jmeno, '') AS first_name,
    DATE_FORMAT(r.datum_registrace, '%Y-%m-%d') AS registered, COALESCE(w.icp, '') AS icp,
    COALESCE(w.odbornost_kod, '') AS specialty, COALESCE(w.variabilni_symbol, '') AS variable_symbol
FROM registrace_kapitace r JOIN pacienti p ON p.id = r.pacient_id JOIN pracoviste w ON w.id = r.pracoviste_id
WHERE COALESCE(r.drok, 0) = 0 AND COALESCE(r.dcid, 0) = 0 AND w.zahrnout_do_kapitace AND TRIM(p.pojistovna_kod) = ?
    AND (r.datum_registrace IS NULL OR r.datum_registrace <= ?)
    AND (r.datum_ukonceni_registrace IS NULL OR r.datum_ukonceni_registrace >= ?)
ORDER BY r.pracoviste_id, p.prijmeni, p.jmeno, r.id)",
            header.insurer, header.to, header.from);
        // An empty list of workplaces means no restriction. Erasing keeps the remaining order, on
        // which the grouping relies.
        std::erase_if(due, [&](const DueRegistration& one) {
            const bool listed = input.workplace_ids.empty() ||
                                std::ranges::find(input.workplace_ids, one.workplace) != input.workplace_ids.end();
            return !listed;
        });
    }
    const auto kinds = kinds_to_bill(
        requested_kind, due, [](const DueRegistration& one) { return insurance_kind_code(one.insurance_type); });

    std::vector<std::int64_t> batches;
    for (const std::string& kind : kinds) {
        std::vector<const DueRegistration*> of_kind;
        for (const DueRegistration& one : due) {
            if (insurance_kind_code(one.insurance_type) == kind) of_kind.push_back(&one);
        }
        // Without skip_if_empty the kind goes on and leaves a header with no documents.
        if (of_kind.empty() && input.skip_if_empty) continue;
        if (!number) number = next_batch_number(db, header.year);
        check_number_free(db, *number, header.year);
        const std::string notes = settle_notes(input.notes, header.batch_type, false, kind);
        const std::int64_t batch_id = write_batch(db, header, *number, kind, notes, {});
        std::int64_t position = 0;
        // Walks over runs of equal workplace. Workplaces 1, 1, 3 give the ranges 0 to 2 and 2 to
        // 3, so two documents. Rows that were not sorted by workplace would open a second document
        // for the same one.
        for (std::size_t at = 0; at < of_kind.size();) {
            const DueRegistration& first = *of_kind[at];
            std::size_t end = at;
            while (end < of_kind.size() && of_kind[end]->workplace == first.workplace) ++end;
            ++position;
            const std::int64_t document_number = *number * 1000 + position;
            // The document's total is the fee added once per line, so it equals the sum of the
            // lines: three registrations at 50 make 150.
            Decimal total;
            for (std::size_t i = at; i < end; ++i) total = total + fee;
            const std::int64_t document_id =
                db.insert("davka_doklady", {{"davka_id", batch_id},
                                            {"typ_vety", "H"},
                                            {"cislo_dokladu", document_number},
                                            {"poradi_v_davce", position},
                                            {"pojistovna_kod", header.insurer},
                                            {"icp", first.icp},
                                            {"variabilni_symbol", truncate_chars(first.variable_symbol, 6)},
                                            {"odbornost_kod", first.specialty},
                                            {"celkem_cena_kc", total},
                                            {"celkem_body", 0}});
            BulkInsert lines(db,
                             "INSERT INTO davka_registrace (doklad_id, davka_id, typ_vety, poradi_radku, "
                             "cislo_pojistence, prijmeni, jmeno, datum_registrace, cena_kapitace_kc)");
            std::vector<std::int64_t> ids;
            for (std::size_t i = at; i < end; ++i) {
                const DueRegistration& one = *of_kind[i];
                // Line numbers start again from 1 in each document. The names are cut to 50
                // characters.
                lines.add({document_id, batch_id, "I", static_cast<std::int64_t>(i - at + 1),
                           insured_number_of(one.birth_number), truncate_chars(one.surname, 50),
                           truncate_chars(one.first_name, 50), one.registered, fee});
                ids.push_back(one.id);
            }
            lines.flush();
            Params params;
            // The branch code, year and batch number mark these registrations as billed. A filled
            // year or number fails the due condition above, so they are not billed twice. The ids
            // are bound last, to match the IN list, which is never empty because a run holds at
            // least one registration.
            params.push_back(header.branch_code);
            params.push_back(header.year);
            params.push_back(*number);
            for (const std::int64_t id : ids) params.push_back(id);
            db.each_row(fmt::format("UPDATE registrace_kapitace SET dpob = ?, drok = ?, dcid = ? WHERE id IN ({})",
                                    placeholders(ids.size())),
                        params, [](const Row&) {});
            // Moves to the next workplace; `end` is always past `at`, so the loop ends.
            at = end;
        }
        renumber_batch_documents(db, batch_id);
        batches.push_back(batch_id);
        ++*number;
    }
    return batches;
}

// Trips with what their J documents and lines need; `{}` is the condition.
constexpr std::string_view trip_select = R"(SELECT CAST(c.id AS SIGNED) AS id,
    CAST(COALESCE(c.pracoviste_id, 1) AS SIGNED) AS workplace_id, TRIM(c.pojistovna_kod) AS insurer,
    DATE_FORMAT(c.datum, '%Y-%m-%d') AS date, COALESCE(TIME_FORMAT(c.cas, '%H:%i:%s'), '') AS time, c.km AS km,
    p.id IS NOT NULL AS has_patient, COALESCE(p.typ_pojisteni, '') AS insurance_type,
    COALESCE(p.rodne_cislo, '') AS birth_number, COALESCE(c.odkud_obec, '') AS from_city,
    COALESCE(c.odkud_adresa, '') AS from_street, COALESCE(c.odkud_psc, '') AS from_zip,
    COALESCE(c.kam_obec, '') AS to_city, COALESCE(c.kam_adresa, '') AS to_street, COALESCE(c.kam_psc, '') AS to_zip,
    w.id IS NOT NULL AS workplace_found, COALESCE(w.icp, '') AS workplace_icp,
    COALESCE(w.odbornost_kod, '') AS workplace_specialty, COALESCE(w.variabilni_symbol, '') AS workplace_vs
FROM cesty c LEFT JOIN pacienti p ON p.id = c.pacient_id LEFT JOIN pracoviste w ON w.id = COALESCE(c.pracoviste_id, 1)
WHERE {} ORDER BY c.datum, c.cas, c.id)";

// Mirrors the due condition of care, on the trips table and with the same order of placeholders,
// so the select can take either this or the correction condition.
constexpr std::string_view due_trip_condition = R"(TRIM(c.pojistovna_kod) = ? AND c.uctovat_pojistovne
    AND (c.stav_vyuctovani IS NULL OR c.stav_vyuctovani IN ('', 'O')) AND c.datum BETWEEN ? AND ?)";
constexpr std::string_view correction_trip_condition = R"(TRIM(c.pojistovna_kod) = ? AND c.uctovat_pojistovne
    AND c.stav_vyuctovani = 'O' AND c.datum BETWEEN ? AND ?)";
// Does not ask for the billing state, unlike the two conditions above: these trips are handed over
// to be listed beside the insurer's own.
constexpr std::string_view other_insurers_trip_condition =
    "TRIM(c.pojistovna_kod) <> ? AND c.uctovat_pojistovne AND c.datum BETWEEN ? AND ?";

// The codebook is joined from the left, so an insurer whose transport code is not listed there
// still gives a row, with in_codebook false. No row at all means an unknown insurer.
constexpr std::string_view insurer_transport = R"(SELECT COALESCE(TRIM(p.kod_dopravy), '') AS code,
    CAST(p.kc_dopravy AS CHAR) AS rate_kc, CAST(p.body_od AS CHAR) AS points,
    CAST(p.hodnota_bodu_ns AS CHAR) AS home_visit_point_value,
    COALESCE(CAST(p.hodnota_bodu AS CHAR), '') AS point_value,
    COALESCE(p.jine_pojistovny_cesty, 0) != 0 AS other_insurers_trips, d.kod IS NOT NULL AS in_codebook,
    CAST(d.body AS CHAR) AS codebook_points, COALESCE(d.smbod, '') AS codebook_point_rate
FROM pojistovny p LEFT JOIN cis_doprava d ON d.kod = TRIM(p.kod_dopravy)
WHERE TRIM(p.kod) = ? LIMIT 1)";

// Compares the insurer, year and month. Insurance kind and workplace play no part, so a J document
// with code 08 in a batch of another kind also counts.
constexpr std::string_view flat_rate_of_month = R"(SELECT 1 FROM davky b JOIN davka_doklady d ON d.davka_id = b.id
WHERE TRIM(b.pojistovna_kod) = ? AND b.rok = ? AND b.mesic = ? AND d.typ_vety = 'J'
    AND TRIM(d.kod_druhu_dopravy) = '08')";

/// Transport: the trips of the home-visit service on J documents, priced by the insurer's transport tariff.
std::vector<std::int64_t> build_transport_batches(const Db& db, const CreateBillingBatchInput& input,
                                                  const Header& header, std::optional<std::int64_t>& number) {
    // A tariff is needed only when trips are collected. With collecting off it stays unset, no
    // documents are formed, and each kind ends as an empty header or is skipped.
    const auto requested_kind = requested_insurance_kind(input.insurance_kind);
    std::optional<TransportTariff> tariff;
    std::vector<DueTrip> due;
    std::vector<DueTrip> other_insurers;
    if (input.collect_unbilled_procedures) {
        const auto settings = db.first<InsurerTransport>(insurer_transport, header.insurer);
        if (settings) tariff = settle_transport_tariff(*settings);
        // A missing tariff stops a single request with a message, but a bulk run, which sets
        // skip_if_empty, passes over that insurer and goes on with the others.
        if (!tariff) {
            if (input.skip_if_empty) return {};
            fail("{}Pojišťovna {} nemá nastaven kód dopravy nebo jeho sazbu.", creation_failed, header.insurer);
        }
        // The same reach as for care: corrections for 2024 start on 1 January 2021.
        const Date from = input.only_correction_items ? Date{input.year - 3, 1, 1} : header.from;
        // The monthly flat rate is billed once a month, whichever batch holds it.
        const bool flat_rate_billed = tariff->code == "08" && !input.only_correction_items &&
                                      db.exists(flat_rate_of_month, header.insurer, header.year, header.month);
        // When the flat rate is already billed, no trips are read; the request then yields an
        // empty header, or nothing with skip_if_empty.
        if (!flat_rate_billed) {
            const auto condition = input.only_correction_items ? correction_trip_condition : due_trip_condition;
            due = filter_rows_by_workplaces(
                db.all<DueTrip>(fmt::format(trip_select, condition), header.insurer, from, header.to),
                input.workplace_ids);
        }
        // Trips of other insurers merely accompany due ones, so they are not read when there is
        // nothing to bill.
        if (tariff->lists_other_insurers && !due.empty()) {
            other_insurers = db.all<DueTrip>(fmt::format(trip_select, other_insurers_trip_condition), header.insurer,
                                             from, header.to);
        }
    }

    // The header's workplace supplies the identifiers that form_transport_documents can fall back
    // on.
    const BatchWorkplace fallback{header.workplace.icp, header.workplace.specialty, header.workplace.variable_symbol};
    std::vector<std::int64_t> batches;
    for (const std::string& kind : kinds_to_bill(requested_kind, due, trip_insurance_kind)) {
        std::vector<DueTrip> of_kind;
        for (const DueTrip& trip : due) {
            if (trip_insurance_kind(trip) == kind) of_kind.push_back(trip);
        }
        // The whole list of other insurers' trips goes along with each kind, while the insurer's
        // own trips are divided by kind.
        auto documents = tariff ? form_transport_documents(of_kind, other_insurers, *tariff, fallback)
                                : std::vector<FormedDocument>{};
        if (documents.empty() && input.skip_if_empty) continue;
        const std::string notes = settle_notes(input.notes, header.batch_type, false, kind);
        write_batches(db, header, kind, notes, std::move(documents), number, batches);
    }
    return batches;
}

/// Builds the batches of one request under the lock and in the caller's transaction; none when all were empty and
/// `skipIfEmpty` is set.
std::vector<std::int64_t> build_batches(const Db& db, const CreateBillingBatchInput& input, const std::string& version,
                                        std::optional<std::int64_t>& number) {
    // Both public entry points have checked the period already; it is repeated here because
    // settle_header relies on it.
    check_period(input.year, input.month);
    const auto requested_kind = requested_insurance_kind(input.insurance_kind);
    const Header header = settle_header(db, input, version);
    // A day-care request of type 80 does not count as capitation and goes on to the care branch.
    // Type 36 goes to transport regardless of that flag.
    if (header.batch_type == "80" && !input.is_day_care_batch)
        return build_capitation_batches(db, input, header, number);
    if (header.batch_type == "36") return build_transport_batches(db, input, header, number);
    const auto care = read_due_care(db, input, header);

    std::vector<std::int64_t> batches;
    for (const std::string& kind : kinds_to_bill(
             requested_kind, care, [](const DueCare& one) { return insurance_kind_code(one.insurance_type); })) {
        // Rows of a kind that is not being billed are left alone: they are neither written nor
        // marked, and stay due for another batch.
        std::vector<DueCare> of_kind;
        for (const DueCare& one : care) {
            if (insurance_kind_code(one.insurance_type) == kind) of_kind.push_back(one);
        }
        const BatchWorkplace fallback{header.workplace.icp, header.workplace.specialty,
                                      header.workplace.variable_symbol};
        auto documents = form_documents(of_kind, header.batch_type, fallback);
        // Tests the formed documents rather than the rows, since the documents are what the batch
        // would hold.
        if (documents.empty() && input.skip_if_empty) continue;
        const std::string notes = settle_notes(input.notes, header.batch_type, input.is_day_care_batch, kind);
        write_batches(db, header, kind, notes, std::move(documents), number, batches);
    }
    return batches;
}

// Reads the stored batch back, so the caller gets what the database holds after renumbering. It
// runs after the commit and outside creating(), so its message comes without the creation prefix.
BillingBatch loaded(const Db& db, std::int64_t batch_id) {
    auto batch = load_billing_batch(db, batch_id);
    if (!batch) fail("Nepodařilo se načíst nově vytvořenou dávku.");
    return std::move(*batch);
}

/// Turns a cause into the creation's text, once.
template <class Step>
decltype(auto) creating(Step&& step) {
    // Returns whatever the step returns. Failure has to be caught before the general
    // runtime_error, since it alone gets the check for an existing prefix.
    try {
        return std::forward<Step>(step)();
    } catch (const Failure& failure) {
        // A message that already starts with the creation text goes on as the same exception. For
        // example, a used batch number is reported with one prefix and not two.
        if (std::string_view(failure.what()).starts_with(creation_failed)) throw;
        fail_again(failure, "{}{}", creation_failed, failure.what());
    } catch (const std::runtime_error& cause) {
        fail_again(cause, "{}{}", creation_failed, cause.what());
    }
}

// The format in which the bulk selection is stored with the user: one value per line.
std::string joined_lines(const std::vector<std::string>& texts) {
    return join(texts, "\n");
}

}  // namespace

// Upkeep of the columns and tables that batch creation reads or writes, kept apart from the
// creation itself. The composite keys and day-care prices are not included; both entry points see
// to them on their own.
void prepare_batch_creation(const Db& db) {
    ensure_billing_link_columns(db);
    ensure_batch_exclude_column(db);
    cash::ensure_facility_eet_columns(db);
    catalogues::ensure_day_care_table(db);
    codebooks::ensure_transport_codebook(db);
}

BillingBatch create_billing_batch(Call& call, const CreateBillingBatchInput& input) {
    const Db db = call.db(not_connected);
    // The result is dropped here and build_batches settles the kind again. The early call lets a
    // refusal come before the version is saved and the lock is taken.
    requested_insurance_kind(input.insurance_kind);
    check_period(input.year, input.month);
    // Schema upkeep stays ahead of the transaction: in MariaDB a statement that alters a table
    // commits whatever is open, which would break the all-or-nothing writing of a batch.
    ensure_billing_composite_keys(db);
    catalogues::ensure_day_care_prices(db);
    const std::string version = settle_version(db, input.vzp_dr_version);
    const auto batches = creating([&] {
        // Declared before the transaction and therefore released after it. The next station thus
        // reads the highest batch number only once this transaction has ended; swapping the two
        // lines would let it in too early.
        const BillingLock lock(db);
        Transaction transaction(db);
        std::optional<std::int64_t> number;
        // Zero and negative numbers count as not given, and the next free number of the year is
        // used. A given number belongs to the first batch, and later kinds or parts follow on from
        // it.
        if (input.batch_number && *input.batch_number > 0) number = input.batch_number;
        auto made = build_batches(db, input, version, number);
        transaction.commit();
        return made;
    });
    // Reached only with skip_if_empty, since otherwise at least an empty header exists. The
    // separate refusal kind lets the caller tell "nothing to bill" from an error.
    if (batches.empty()) fail_as(RefusalKind::empty_batch_skipped, empty_batch_skipped);
    // A request may make several batches, by kind or by size; all are stored, and the first of
    // them is returned.
    return loaded(db, batches.front());
}

BulkBillingBatchesResult generate_bulk_billing_batches(Call& call, const BulkCreateBillingBatchesInput& input) {
    const Db db = call.db(not_connected);
    // The four selections are checked before anything is saved, so a refused request leaves the
    // user's stored choice as it was.
    if (input.insurer_codes.empty()) fail("Zaškrtněte alespoň jednu zdravotní pojišťovnu.");
    if (input.batch_types.empty()) fail("Zaškrtněte alespoň jeden typ dávky.");
    if (input.insurance_kinds.empty()) fail("Zaškrtněte alespoň jeden typ pojištění (DDPP).");
    if (input.workplace_ids.empty()) fail("Zaškrtněte alespoň jedno pracoviště.");
    check_period(input.year, input.month);
    ensure_billing_composite_keys(db);
    catalogues::ensure_day_care_prices(db);
    // Settled once for the whole run, so all its batches carry the same version.
    const std::string version = settle_version(db, input.vzp_dr_version);

    std::vector<std::string> workplaces;
    for (const std::int64_t id : input.workplace_ids) workplaces.push_back(std::to_string(id));
    const std::string username = trim(input.username.value_or(""));
    // Remembers the ticked choices for the next time. try_execute reports a failure through its
    // result, so failing to store them does not stop the billing. The last placeholder keeps a
    // blank username from matching a user.
    const auto stored =
        db.try_execute(R"(UPDATE uzivatele SET vyber_pojistoven_davky = ?, vyber_typu_davek = ?,
        vyber_typu_pojisteni_davky = ?, vyber_pracovist_davky = ? WHERE LOWER(username) = LOWER(?) AND ? <> '')",
                       joined_lines(input.insurer_codes), joined_lines(input.batch_types),
                       joined_lines(input.insurance_kinds), joined_lines(workplaces), username, username);
    // Checks that the user exists instead of counting changed rows, because saving an unchanged
    // choice may change none. If the update failed or the name is blank or unknown, the choice
    // goes to the user with the lowest id.
    if (!stored ||
        !db.exists("SELECT 1 FROM uzivatele WHERE LOWER(username) = LOWER(?) AND ? <> ''", username, username)) {
        db.try_execute(R"(UPDATE uzivatele SET vyber_pojistoven_davky = ?, vyber_typu_davek = ?,
            vyber_typu_pojisteni_davky = ?, vyber_pracovist_davky = ? ORDER BY id LIMIT 1)",
                       joined_lines(input.insurer_codes), joined_lines(input.batch_types),
                       joined_lines(input.insurance_kinds), joined_lines(workplaces));
    }

    std::vector<std::string> types;
    for (const std::string& type : input.batch_types) {
        // Codes are compared in upper case below, so "jp" and "JP" mean the same; blank entries
        // are dropped.
        if (std::string upper = to_upper(trim(type)); !upper.empty()) types.push_back(std::move(upper));
    }
    // Requested care is separated only when both 98 and 90 are ticked. With 98 alone, that batch
    // takes requested care too, as no batch of type 90 would pick it up.
    const bool split = std::ranges::find(types, "98") != types.end() && std::ranges::find(types, "90") != types.end();

    BulkBillingBatchesResult result;
    const auto batches = creating([&] {
        // One lock and one transaction cover all combinations: the commit comes after the last of
        // them, so a failure in one prevents the commit of them all.
        const BillingLock lock(db);
        Transaction transaction(db);
        std::vector<std::int64_t> made;
        for (const std::string& code : input.insurer_codes) {
            const std::string insurer = trim(code);
            if (insurer.empty()) continue;
            const auto insurer_row = db.first<InsurerRow>(
                "SELECT CAST(hodnota_bodu AS CHAR) AS point_value, COALESCE(TRIM(icz_smluvni), '') AS contract_icz "
                "FROM pojistovny WHERE TRIM(kod) = ? LIMIT 1",
                insurer);
            double point_value = insurer_row ? parse_decimal_text(insurer_row->point_value) : 0;
            // Covers an unknown insurer as well as a point value of zero or less.
            if (point_value <= 0) point_value = 1.02;
            // Four decimals with the trailing zeros removed: 1.02 goes from "1.0200" to "1.02",
            // and 1 goes from "1.0000" through "1." to "1". The decimal point stops the loop, so
            // 10 does not lose its own zero.
            std::string point_text = fmt::format("{:.4f}", point_value);
            while (point_text.ends_with('0')) point_text.pop_back();
            if (point_text.ends_with('.')) point_text.pop_back();
            // The order of types matters: care billed by an earlier type is already marked 'U'
            // within this transaction, and a later type no longer finds it.
            for (const std::string& type : types) {
                for (const std::string& kind_text : input.insurance_kinds) {
                    const std::string kind = trim(kind_text);
                    // Entries other than a single digit from 1 to 4 are passed over and do not
                    // count as checked.
                    if (kind.size() != 1 || kind[0] < '1' || kind[0] > '4') continue;
                    // "JP" is not a batch type of its own: it becomes a 98 with the day-care flag.
                    // skip_if_empty is set because most combinations may have nothing due and must
                    // neither fail nor leave empty headers.
                    CreateBillingBatchInput one{.insurance_code = insurer,
                                                .batch_type = type == "JP" ? "98" : type,
                                                .batch_character = trim_or(input.batch_character, "P"),
                                                .year = input.year,
                                                .month = input.month,
                                                .point_value = point_text,
                                                .icz = insurer_row ? insurer_row->contract_icz : "",
                                                .collect_unbilled_procedures = true,
                                                .is_day_care_batch = type == "JP",
                                                .workplace_ids = input.workplace_ids,
                                                .insurance_kind = kind,
                                                .skip_if_empty = true,
                                                .split98_and90 = split,
                                                .only_correction_items = input.only_correction_items,
                                                .vzp_dr_version = version,
                                                .notes = input.notes};
                    ++result.checked_combinations;
                    // Starts unset for each combination, so the number is looked up again. The
                    // query sees the batches this transaction has already written, and the
                    // numbering continues without a clash.
                    std::optional<std::int64_t> number;
                    const auto ids = build_batches(db, one, version, number);
                    // Counts combinations, not batches: one combination may make several batches
                    // because of its size.
                    if (ids.empty()) ++result.skipped_empty_combinations;
                    made.insert(made.end(), ids.begin(), ids.end());
                }
            }
        }
        transaction.commit();
        return made;
    });

    // The batches are loaded after the commit, when the lock has been released, in the order in
    // which they were made.
    std::vector<std::string> labels;
    for (const std::int64_t id : batches) {
        result.created_batches.push_back(loaded(db, id));
        labels.push_back(format_bulk_batch_label(result.created_batches.back()));
    }
    // Nothing to bill is a normal result of a bulk run, told in the summary, whereas
    // create_billing_batch refuses in that case.
    result.summary_message = labels.empty() ? "Nebyla vytvořena žádná dávka: není co vyúčtovat."
                                            : fmt::format("Vytvořené dávky: {}.", join(labels, ", "));
    return result;
}

}  // namespace talvoran::billing
