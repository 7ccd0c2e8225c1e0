#include "features/billing/document_update.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/error.h"
#include "db/transaction.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_lock.h"
#include "features/billing/billing_values.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view unreadable_line_date = "2026-01-01";

struct DocumentContext {
    std::int64_t batch_id = 0;
    std::string kind;

    void describe(Fields& f) {
        f.field("batchId", batch_id);
        f.field("kind", kind);
    }
};

struct BatchContext {
    std::string batch_type = "98";
    std::string point_value = "1.02";
    std::string notes;
    bool day_care_workplace = false;

    void describe(Fields& f) {
        f.field("batchType", batch_type);
        f.field("pointValue", point_value);
        f.field("notes", notes);
        f.field("dayCareWorkplace", day_care_workplace);
    }
};

std::string insured_number_of(std::string_view text) {
    return truncate_chars(trim(replace_all(replace_all(text, " ", ""), "/", "")), 20);
}

std::optional<std::string> first_char_or_null(std::string_view text) {
    std::string_view rest = trim_view(text);
    if (rest.empty()) return std::nullopt;
    std::string first;
    append_char(first, take_char(rest));
    return first;
}

std::optional<std::string> cut_or_null(std::string_view text, std::size_t width) {
    const std::string cut = truncate_chars(trim(text), width);
    return cut.empty() ? std::nullopt : std::optional(cut);
}

/// A V line as the document stores it.
struct ProcedureLine {
    std::string date;
    std::string code;
    std::int32_t count = 1;
    std::string specialty;
    std::int64_t points = 0;
    std::string diagnosis;
    std::string insured_number;
    std::optional<std::string> quadrant;
    std::optional<std::string> tooth;
    /// As the detail showed them: empty where the line stores none of its own and the header's stand for it.
    std::string specialty_shown;
    std::string insured_number_shown;

    /// The line as the detail shows it, which is what another station's change is judged by.
    std::string text() const {
        return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", date, code, count, specialty_shown, points, diagnosis,
                           insured_number_shown, quadrant.value_or(""), tooth.value_or(""));
    }
};

/// An L line as the document stores it.
struct ItemLine {
    std::string date;
    std::string group_code;
    std::string code;
    Decimal quantity;
    Decimal amount;
    std::optional<std::string> increased;
    std::optional<std::string> diagnosis;
    std::optional<std::string> quadrant;
    std::optional<std::string> tooth;

    std::string text() const {
        return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", date, group_code, code, quantity.to_string(3),
                           amount.to_string(2), increased.value_or(""), diagnosis.value_or(""), quadrant.value_or(""),
                           tooth.value_or(""));
    }
};

/// What an edit of a document stores: its header and its G, V and L lines, settled from the input.
struct SettledDocument {
    UpdateBillingDocumentInput header;
    std::vector<std::string> secondary;
    std::vector<ProcedureLine> procedures;
    std::vector<ItemLine> items;
    // Any L line sent, even one without a code, prices the document from its items.
    bool prices_from_items = false;
};

SettledDocument settle(const UpdateBillingDocumentInput& input) {
    SettledDocument settled;
    UpdateBillingDocumentInput& header = settled.header;
    header.document_id = input.document_id;
    header.insured_number = insured_number_of(input.insured_number);
    header.primary_diagnosis = normalize_batch_diagnosis_code(input.primary_diagnosis);
    header.icp = truncate_chars(trim(input.icp), 12);
    header.specialty_code = truncate_chars(trim(input.specialty_code), 6);
    header.variable_symbol = truncate_chars(trim(input.variable_symbol), 15);
    header.requester_icp = cut_or_null(input.requester_icp, 12).value_or("");
    header.requester_specialty = cut_or_null(input.requester_specialty, 6).value_or("");
    header.request_date = parse_date_text(input.request_date).value_or("");
    settled.prices_from_items = !input.zulp_items.empty();
    settled.secondary = secondary_diagnosis_codes(input.secondary_diagnoses, header.primary_diagnosis);
    for (const auto& line : input.procedures) {
        std::string code = truncate_chars(trim(line.code), 10);
        if (code.empty()) continue;
        std::string specialty = truncate_chars(trim(line.specialty), 6);
        std::string insured_number = is_blank(line.insured_number) ? "" : insured_number_of(line.insured_number);
        settled.procedures.push_back({.date = parse_date_text(line.date).value_or(std::string(unreadable_line_date)),
                                      .code = std::move(code),
                                      .count = std::clamp(line.count, 1, 9),
                                      .specialty = trim_or(specialty, header.specialty_code),
                                      .points = std::max<std::int64_t>(line.points, 0),
                                      .diagnosis = normalize_batch_diagnosis_code(line.diagnosis),
                                      .insured_number = insured_number.empty() ? header.insured_number : insured_number,
                                      .quadrant = first_char_or_null(line.quadrant),
                                      .tooth = first_char_or_null(line.tooth),
                                      .specialty_shown = std::move(specialty),
                                      .insured_number_shown = std::move(insured_number)});
    }
    const Decimal least_quantity = *Decimal::parse("0.001");
    for (const auto& line : input.zulp_items) {
        std::string code = truncate_chars(trim(line.item_code), 10);
        if (code.empty()) continue;
        const std::string increased = to_upper(trim(line.increased_reimbursement));
        const std::string diagnosis = normalize_batch_diagnosis_code(line.diagnosis);
        settled.items.push_back(
            {.date = parse_date_text(line.date).value_or(std::string(unreadable_line_date)),
             .group_code = first_char_or_null(line.group_code).value_or("1"),
             .code = std::move(code),
             .quantity = std::max(parse_decimal_amount(line.quantity), least_quantity).rounded(3),
             .amount = std::max(parse_decimal_amount(line.reimbursement_kc), Decimal()).rounded(2),
             .increased = increased == "D" || increased == "Z" ? std::optional(increased) : std::nullopt,
             .diagnosis = diagnosis.empty() ? std::nullopt : std::optional(diagnosis),
             .quadrant = first_char_or_null(line.quadrant),
             .tooth = first_char_or_null(line.tooth)});
    }
    return settled;
}

/// The document's header as the detail reads it, over the columns of the document's row.
constexpr std::string_view compared_header_select =
    "SELECT COALESCE(cislo_pojistence, '') AS insured_number, COALESCE(zakladni_diagnoza, '') AS primary_diagnosis, "
    "COALESCE(icp, '') AS icp, COALESCE(odbornost_kod, '') AS specialty_code, COALESCE(variabilni_symbol, '') AS "
    "variable_symbol, COALESCE(icp_zadatele, '') AS requester_icp, COALESCE(odbornost_zadatele, '') AS "
    "requester_specialty, COALESCE(DATE_FORMAT(datum_pozadavku, '%Y-%m-%d'), '') AS request_date FROM davka_doklady";

const std::vector<ComparedField>& compared_header_fields() {
    static const std::vector<ComparedField> fields =
        compared_fields_of(compared_header_select, Fields::of<UpdateBillingDocumentInput>(),
                           {{"insuredNumber", "Číslo pojištěnce"},
                            {"primaryDiagnosis", "Hlavní diagnóza"},
                            {"icp", "IČP"},
                            {"specialtyCode", "Odbornost"},
                            {"variableSymbol", "Variabilní symbol"},
                            {"requesterIcp", "IČP žadatele"},
                            {"requesterSpecialty", "Odbornost žadatele"},
                            {"requestDate", "Datum požadavku"}});
    return fields;
}

/// A list of the document as stored: each line as its settled text, and as a person reads it.
struct StoredList {
    std::vector<std::string> lines;
    std::vector<std::string> shown;
};

StoredList stored_list(const Db& db, std::string_view select, std::int64_t document) {
    StoredList list;
    db.each_row(select, {document}, [&](const Row& row) {
        list.lines.push_back(row.get<std::string>(0));
        list.shown.push_back(row.get<std::string>(1));
    });
    return list;
}

template <class Line>
std::vector<std::string> texts_of(const std::vector<Line>& lines) {
    std::vector<std::string> texts;
    for (const Line& line : lines) texts.push_back(line.text());
    return texts;
}

/// Refuses a list that the person changed and another station too; `ordered` where the order counts.
void compare_list(std::string_view label, std::vector<std::string> saved, std::vector<std::string> read,
                  StoredList stored, bool ordered) {
    if (!ordered) {
        std::ranges::sort(saved);
        std::ranges::sort(read);
        std::ranges::sort(stored.lines);
    }
    if (saved == read || stored.lines == read || stored.lines == saved) return;
    refuse_changed_elsewhere(label, join(stored.shown, "; "));
}

/// Refuses, under the document's lock, a change of what another station changed since this one read the document.
void compare_stored(const Db& db, const SettledDocument& saved, const UpdateBillingDocumentInput& read_input) {
    const SettledDocument read = settle(read_input);
    const auto id = saved.header.document_id;
    StoredComparison(saved.header, std::optional(read.header), compared_header_fields())
        .check_locked(db, "FROM davka_doklady WHERE id = ?", {id});
    compare_list(
        "Vedlejší diagnózy", saved.secondary, read.secondary,
        stored_list(db, "SELECT kod_diagnozy, kod_diagnozy FROM davka_diagnozy WHERE doklad_id = ? ORDER BY id", id),
        true);
    compare_list("Výkony (V)", texts_of(saved.procedures), texts_of(read.procedures),
                 stored_list(db,
                             "SELECT CONCAT_WS('|', COALESCE(DATE_FORMAT(datum_vykonu, '%Y-%m-%d'), ''), kod_vykonu, "
                             "pocet, COALESCE(odbornost, ''), COALESCE(body, 0), COALESCE(diagnoza, ''), "
                             "COALESCE(cislo_pojistence, ''), COALESCE(kvadrant, ''), COALESCE(zub, '')), "
                             "CONCAT(COALESCE(DATE_FORMAT(datum_vykonu, '%d.%m.%Y'), ''), ' ', kod_vykonu, ' ', pocet, "
                             "'×') FROM davka_vykony WHERE doklad_id = ? ORDER BY datum_vykonu, id",
                             id),
                 false);
    compare_list("Položky (L)", texts_of(saved.items), texts_of(read.items),
                 stored_list(db,
                             "SELECT CONCAT_WS('|', COALESCE(DATE_FORMAT(datum_podani, '%Y-%m-%d'), ''), "
                             "COALESCE(skupina_ltpr, '1'), kod_polozky, CAST(mnozstvi AS CHAR), CAST(uhrada_kc AS "
                             "CHAR), COALESCE(zvysena_uhrada, ''), COALESCE(diagnoza, ''), COALESCE(kvadrant, ''), "
                             "COALESCE(zub, '')), CONCAT(COALESCE(DATE_FORMAT(datum_podani, '%d.%m.%Y'), ''), ' ', "
                             "kod_polozky, ' ', REPLACE(CAST(uhrada_kc AS CHAR), '.', ','), ' Kč') FROM "
                             "davka_polozky_l WHERE doklad_id = ? ORDER BY datum_podani, id",
                             id),
                 false);
}

void rewrite(const Db& db, const SettledDocument& settled, const DocumentContext& document) {
    const BatchContext batch = db.first<BatchContext>(
                                     R"(SELECT COALESCE(d.typ_davky, '98') AS batch_type,
            CAST(COALESCE(NULLIF(d.hodnota_bodu, 0), NULLIF(p.hodnota_bodu, 0), 1.02) AS CHAR) AS point_value,
            COALESCE(d.poznamky, '') AS notes, COALESCE(w.typ_pracoviste = 'Jednodenní péče', 0) AS day_care_workplace
        FROM davky d LEFT JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod)
        LEFT JOIN pracoviste w ON CAST(w.id AS CHAR) = TRIM(d.pracoviste_kod)
        WHERE d.id = ? LIMIT 1)",
                                     document.batch_id)
                                   .value_or(BatchContext{});
    const Decimal point_value = parse_decimal_amount(batch.point_value);
    const bool day_care = contains(to_lower(batch.notes), "jednodenn") || batch.day_care_workplace;
    const bool dental = trim(batch.batch_type) == "81";
    const UpdateBillingDocumentInput& header = settled.header;
    const auto id = header.document_id;

    db.execute("DELETE FROM davka_diagnozy WHERE doklad_id = ?", id);
    for (const std::string& code : settled.secondary) {
        db.execute("INSERT INTO davka_diagnozy (doklad_id, davka_id, typ_vety, kod_diagnozy) VALUES (?, ?, 'G', ?)", id,
                   document.batch_id, code);
    }

    db.execute("DELETE FROM davka_vykony WHERE doklad_id = ?", id);
    std::int64_t points = 0;
    for (const ProcedureLine& line : settled.procedures) {
        db.execute(R"(INSERT INTO davka_vykony (doklad_id, davka_id, typ_vety, datum_vykonu, kod_vykonu, pocet,
                odbornost, body, diagnoza, cislo_pojistence, kvadrant, zub) VALUES (?, ?, 'V', ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   id, document.batch_id, line.date, line.code, line.count, line.specialty, line.points, line.diagnosis,
                   line.insured_number, line.quadrant, line.tooth);
        points += line.points;
    }

    db.execute("DELETE FROM davka_polozky_l WHERE doklad_id = ?", id);
    Decimal items_sum;
    for (const ItemLine& line : settled.items) {
        db.execute(R"(INSERT INTO davka_polozky_l (doklad_id, davka_id, typ_vety, datum_podani, skupina_ltpr,
                kod_polozky, mnozstvi, uhrada_kc, zvysena_uhrada, diagnoza, kvadrant, zub)
                VALUES (?, ?, 'L', ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   id, document.batch_id, line.date, line.group_code, line.code, line.quantity, line.amount,
                   line.increased, line.diagnosis, line.quadrant, line.tooth);
        items_sum += line.amount;
    }

    // Transport and capitation documents are priced by their own rules, not from points.
    const bool keeps_own_price = document.kind == "J" || document.kind == "H";
    const Decimal stored_price =
        db.one<Decimal>("SELECT COALESCE(celkem_cena_kc, 0) FROM davka_doklady WHERE id = ? LIMIT 1", id);
    std::optional<Decimal> price;
    if (document.kind == "Z" || settled.prices_from_items) {
        price = items_sum.rounded(2);
    } else if (keeps_own_price || day_care) {
        price = stored_price;
    } else if (dental) {
        const Decimal material = db.one<Decimal>(R"(SELECT COALESCE(SUM(COALESCE(cv.pma_kc, 0)
                * COALESCE(NULLIF(dv.pocet, 0), 1)), 0) FROM davka_vykony dv
            LEFT JOIN cis_vykony cv ON cv.kod = dv.kod_vykonu WHERE dv.doklad_id = ?)",
                                                 id);
        price = (Decimal(points) * point_value + material).rounded(2);
    } else {
        price = (Decimal(points) * point_value).rounded(2);
    }
    db.execute(R"(UPDATE davka_doklady SET cislo_pojistence = ?, zakladni_diagnoza = ?, icp = ?, odbornost_kod = ?,
            variabilni_symbol = ?, icp_zadatele = ?, odbornost_zadatele = ?, datum_pozadavku = ?,
            celkem_body = IF(?, celkem_body, ?), celkem_cena_kc = ? WHERE id = ?)",
               header.insured_number, header.primary_diagnosis, header.icp, header.specialty_code,
               header.variable_symbol, trim_non_empty(header.requester_icp), trim_non_empty(header.requester_specialty),
               trim_non_empty(header.request_date), keeps_own_price ? 1 : 0, points, *price, id);
}

}  // namespace

std::vector<std::string> secondary_diagnosis_codes(const std::vector<std::string>& texts, std::string_view primary) {
    std::vector<std::string> codes;
    for (const std::string& text : texts) {
        const std::string separated = replace_all(replace_all(text, ",", " "), ";", " ");
        for (const std::string_view piece : split_whitespace(separated)) {
            std::string code = normalize_batch_diagnosis_code(piece);
            if (code.empty() || code == primary || std::ranges::find(codes, code) != codes.end()) continue;
            codes.push_back(std::move(code));
        }
    }
    if (codes.size() > 4) codes.resize(4);
    return codes;
}

BillingBatchDetail update_billing_document(Call& call, const UpdateBillingDocumentInput& input,
                                           const std::optional<UpdateBillingDocumentInput>& read) {
    const Db db = call.db("MariaDB není připojena.");
    std::int64_t batch_id = 0;
    {
        const BillingLock lock(db.on_failure("Chyba načtení dokladu: "));
        Transaction transaction(db);
        const auto document = db.on_failure("Chyba načtení dokladu: ")
                                  .first<DocumentContext>(
                                      "SELECT CAST(davka_id AS SIGNED) AS batch_id, COALESCE(typ_vety, 'A') AS kind "
                                      "FROM davka_doklady WHERE id = ? LIMIT 1 FOR UPDATE",
                                      input.document_id);
        if (!document) fail(deleted_elsewhere);
        batch_id = document->batch_id;
        const SettledDocument settled = settle(input);
        if (read) compare_stored(db.on_failure("Chyba načtení dokladu: "), settled, *read);
        on_failure("Chyba uložení hlavičky dokladu: ", [&] {
            rewrite(db, settled, *document);
            renumber_batch_documents(db, batch_id);
        });
        transaction.commit();
    }
    return load_batch_detail(db, batch_id);
}

const std::vector<ComparedField>& batch_document_compared_fields() {
    return compared_header_fields();
}

}  // namespace talvoran::billing
