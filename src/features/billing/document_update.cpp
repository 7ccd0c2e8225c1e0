#include "features/billing/document_update.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/failure.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_lock.h"
#include "features/billing/billing_values.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view unreadable_line_date = "2026-01-01";
constexpr std::string_view document_not_found = "Doklad nebyl v databázi nalezen.";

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

void rewrite(const Db& db, const UpdateBillingDocumentInput& input, const DocumentContext& document) {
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

    const std::string insured = insured_number_of(input.insured_number);
    const std::string primary = normalize_batch_diagnosis_code(input.primary_diagnosis);
    const std::string specialty = truncate_chars(trim(input.specialty_code), 6);
    const auto id = input.document_id;

    db.execute("DELETE FROM davka_diagnozy WHERE doklad_id = ?", id);
    for (const std::string& code : secondary_diagnosis_codes(input.secondary_diagnoses, primary)) {
        db.execute("INSERT INTO davka_diagnozy (doklad_id, davka_id, typ_vety, kod_diagnozy) VALUES (?, ?, 'G', ?)", id,
                   document.batch_id, code);
    }

    db.execute("DELETE FROM davka_vykony WHERE doklad_id = ?", id);
    std::int64_t points = 0;
    for (const auto& line : input.procedures) {
        const std::string code = truncate_chars(trim(line.code), 10);
        if (code.empty()) continue;
        const std::int64_t line_points = std::max<std::int64_t>(line.points, 0);
        db.execute(R"(INSERT INTO davka_vykony (doklad_id, davka_id, typ_vety, datum_vykonu, kod_vykonu, pocet,
                odbornost, body, diagnoza, cislo_pojistence, kvadrant, zub) VALUES (?, ?, 'V', ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   id, document.batch_id, parse_date_text(line.date).value_or(std::string(unreadable_line_date)), code,
                   std::clamp(line.count, 1, 9), trim_or(truncate_chars(trim(line.specialty), 6), specialty),
                   line_points, normalize_batch_diagnosis_code(line.diagnosis),
                   is_blank(line.insured_number) ? insured : insured_number_of(line.insured_number),
                   first_char_or_null(line.quadrant), first_char_or_null(line.tooth));
        points += line_points;
    }

    db.execute("DELETE FROM davka_polozky_l WHERE doklad_id = ?", id);
    Decimal items_sum;
    const Decimal least_quantity = *Decimal::parse("0.001");
    for (const auto& line : input.zulp_items) {
        const std::string code = truncate_chars(trim(line.item_code), 10);
        if (code.empty()) continue;
        const Decimal amount = std::max(parse_decimal_amount(line.reimbursement_kc), Decimal());
        const std::string increased = to_upper(trim(line.increased_reimbursement));
        const std::string diagnosis = normalize_batch_diagnosis_code(line.diagnosis);
        db.execute(R"(INSERT INTO davka_polozky_l (doklad_id, davka_id, typ_vety, datum_podani, skupina_ltpr,
                kod_polozky, mnozstvi, uhrada_kc, zvysena_uhrada, diagnoza, kvadrant, zub)
                VALUES (?, ?, 'L', ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                   id, document.batch_id, parse_date_text(line.date).value_or(std::string(unreadable_line_date)),
                   first_char_or_null(line.group_code).value_or("1"), code,
                   std::max(parse_decimal_amount(line.quantity), least_quantity), amount,
                   increased == "D" || increased == "Z" ? std::optional(increased) : std::nullopt,
                   diagnosis.empty() ? std::nullopt : std::optional(diagnosis), first_char_or_null(line.quadrant),
                   first_char_or_null(line.tooth));
        items_sum += amount;
    }

    // Transport and capitation documents are priced by their own rules, not from points.
    const bool keeps_own_price = document.kind == "J" || document.kind == "H";
    const Decimal stored_price =
        db.one<Decimal>("SELECT COALESCE(celkem_cena_kc, 0) FROM davka_doklady WHERE id = ? LIMIT 1", id);
    std::optional<Decimal> price;
    if (document.kind == "Z" || !input.zulp_items.empty()) {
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
               insured, primary, truncate_chars(trim(input.icp), 12), specialty,
               truncate_chars(trim(input.variable_symbol), 15), cut_or_null(input.requester_icp, 12),
               cut_or_null(input.requester_specialty, 6), parse_date_text(input.request_date), keeps_own_price ? 1 : 0,
               points, *price, id);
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

BillingBatchDetail update_billing_document(Call& call, const UpdateBillingDocumentInput& input) {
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
        if (!document) fail("{}", document_not_found);
        batch_id = document->batch_id;
        on_failure("Chyba uložení hlavičky dokladu: ", [&] {
            rewrite(db, input, *document);
            renumber_batch_documents(db, batch_id);
        });
        transaction.commit();
    }
    return load_batch_detail(db, batch_id);
}

}  // namespace talvoran::billing
