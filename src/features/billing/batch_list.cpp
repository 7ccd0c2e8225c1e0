/*
 * Lists batches newest first, either all at once or as one filtered page with totals over
 * everything that matches. Both calls run repair_billing_batch_headers before they read and pass
 * their rows through decode_billing_batch_row. The paged call sums first, uses the count to bring
 * the page number into range, and then fetches rows with the same filter and parameters, so totals
 * and rows follow the same conditions.
 */
#include "features/billing/batch_list.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "features/billing/batch_header.h"
#include "features/billing/billing_repairs.h"
#include "features/settings/system_parameters.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view not_connected = "MariaDB není připojena.";
// The id comes last to break ties. Without it, batches equal in year, month and number could
// change places between two page queries and be shown twice or not at all.
constexpr std::string_view newest_first = "ORDER BY d.rok DESC, d.mesic DESC, d.cislo_davky DESC, d.id DESC";

// "%" and "_" typed in the search act as wildcards.
constexpr std::string_view batch_filter = R"((? = '' OR d.pojistovna_kod = ?) AND d.rok BETWEEN ? AND ?
    AND (? = '' OR d.typ_davky = ?) AND (? = 0 OR d.faktura_id IS NULL)
    AND (? = 0 OR (COALESCE(d.nefakturovat, 0) = 0 AND COALESCE(d.uhrazeno_kc, 0) <= 0 AND d.uhrazeno_dne IS NULL))
    AND (? = '' OR CAST(d.cislo_davky AS CHAR) LIKE ? OR CONCAT(d.mesic, '/', d.rok) LIKE ?
        OR CONCAT(LPAD(d.mesic, 2, '0'), '/', d.rok) LIKE ? OR COALESCE(d.pojistovna_kod, '') LIKE ?
        OR COALESCE(p.nazev, '') LIKE ? OR COALESCE(d.poznamky, '') LIKE ?
        OR CAST(COALESCE(f.cislo_faktury, '') AS CHAR) LIKE ?))";

struct Totals {
    std::int64_t count = 0;
    std::int64_t documents = 0;
    std::int64_t points = 0;
    double amount = 0;

    void describe(Fields& f) {
        f.field("count", count);
        f.field("documents", documents);
        f.field("points", points);
        f.field("amount", amount);
    }
};

// A missing value, blank text and "all" in any letter case become the empty string, which the `? =
// ''` tests in batch_filter treat as no restriction.
std::string without_all(const std::optional<std::string>& text) {
    std::string value = trim(text.value_or(""));
    return equals_ignore_case(value, "all") ? std::string() : value;
}

// 0 stands for not given and becomes 200; otherwise 3 becomes 10 and 9999 becomes 500. The result
// is never 0, which the page division below depends on.
usize normalized_page_size(usize size) {
    if (size == 0) return 200;
    return std::clamp<usize>(size, 10, 500);
}

std::vector<BillingBatch> decoded(std::vector<BillingBatch> rows) {
    for (BillingBatch& row : rows) row = decode_billing_batch_row(std::move(row));
    return rows;
}

}  // namespace

std::vector<BillingBatch> get_billing_batches(Call& call) {
    const Db db = call.db(not_connected);
    repair_billing_batch_headers(db);
    const std::string version = settings::ensure_vzp_dr_version(db);
    return decoded(db.on_failure("Chyba čtení dávek z MariaDB: ")
                       .all<BillingBatch>(fmt::format("{} {}", batch_row_select, newest_first), version));
}

BillingBatchesPage get_billing_batches_page(Call& call, const BillingBatchesPageInput& input) {
    const Db db = call.db(not_connected);
    repair_billing_batch_headers(db);
    BillingBatchesPage page;
    page.page_size = normalized_page_size(input.page_size);
    const usize requested_page = input.page == 0 ? 1 : input.page;
    const std::string insurer = without_all(input.insurer_code);
    const std::string type = without_all(input.batch_type);
    const std::string search = trim(input.search.value_or(""));
    const std::string pattern = fmt::format("%{}%", search);
    const bool only_unbilled = input.only_unbilled.value_or(false);
    // Excluded or paid batches are hidden only when unbilled ones are asked for and excluded ones
    // are not; 0 switches that condition off.
    const int open_only = only_unbilled && !input.include_excluded_from_invoicing.value_or(false) ? 1 : 0;

    // This count and the list of years are extras. A failure in either is caught and leaves 0 or
    // an empty list, while the totals and rows below still report theirs.
    failure_of([&] { page.total_all_count = db.one<std::int64_t>("SELECT CAST(COUNT(*) AS SIGNED) FROM davky"); });
    failure_of([&] {
        page.available_years =
            db.all<std::int32_t>("SELECT DISTINCT CAST(rok AS SIGNED) FROM davky WHERE rok > 1900 ORDER BY 1 DESC");
    });
    // Missing or 0 means all years. A negative value asks for the newest year present, so -1 with
    // 2024 and 2023 in the table gives 2024, and all years if the list is empty. The years must
    // therefore be read first.
    std::int32_t year = input.year.value_or(0);
    if (year < 0) year = page.available_years.empty() ? 0 : page.available_years.front();
    if (year > 0) page.applied_year = year;
    // All years becomes the range 0 to 9999, so the query text stays the same.
    const std::int32_t first_year = year > 0 ? year : 0;
    const std::int32_t last_year = year > 0 ? year : 9999;

    // Sixteen values in the exact order of the placeholders in batch_filter; a condition added
    // there needs its value at the same place here.
    const Params filter{insurer,   insurer, first_year, last_year, type,    type,    only_unbilled ? 1 : 0,
                        open_only, search,  pattern,    pattern,   pattern, pattern, pattern,
                        pattern,   pattern};
    // batch_filter uses the aliases d, p and f. The row query applies the same filter to
    // batch_row_select, which has to provide them too.
    const std::string joins =
        "FROM davky d LEFT JOIN pojistovny p ON p.kod = d.pojistovna_kod "
        "LEFT JOIN faktury f ON f.id = d.faktura_id";
    Totals totals;
    db.on_failure("Chyba součtů dávek z MariaDB: ")
        .each_row(fmt::format(R"(SELECT CAST(COUNT(*) AS SIGNED) AS count,
                CAST(COALESCE(SUM(COALESCE(d.pocet_dokladu, 0)), 0) AS SIGNED) AS documents,
                CAST(COALESCE(SUM(COALESCE(d.celkem_bodu, 0)), 0) AS SIGNED) AS points,
                CAST(COALESCE(SUM(COALESCE(d.celkem_fin_kc, 0)), 0) AS DOUBLE) AS amount {} WHERE {})",
                              joins, batch_filter),
                  filter, [&](const Row& row) { totals = row.as<Totals>(); });
    page.total_count = totals.count;
    page.total_docs = totals.documents;
    page.total_points = totals.points;
    page.total_kc = totals.amount;

    // Rounds up, so 201 batches at 200 a page make 2 pages. A request for page 9 then returns page
    // 2.
    const usize pages = totals.count < 1 ? 1 : (static_cast<usize>(totals.count) + page.page_size - 1) / page.page_size;
    page.page = std::min(requested_page, pages);
    if (totals.count <= 0) return page;

    // The order follows the query text: the version for batch_row_select, then the filter, then
    // limit and offset.
    Params params{settings::ensure_vzp_dr_version(db)};
    params.insert(params.end(), filter.begin(), filter.end());
    params.emplace_back(static_cast<std::int64_t>(page.page_size));
    params.emplace_back(static_cast<std::int64_t>(page.page_size * (page.page - 1)));
    std::vector<BillingBatch> rows;
    db.on_failure("Chyba čtení stránky dávek z MariaDB: ")
        .each_row(fmt::format("{} WHERE {} {} LIMIT ? OFFSET ?", batch_row_select, batch_filter, newest_first), params,
                  [&](const Row& row) { rows.push_back(row.as<BillingBatch>()); });
    page.rows = decoded(std::move(rows));
    return page;
}

}  // namespace talvoran::billing
