/*
 * Refreshes the stored list of vaccine batches from the SÚKL overview. The entered text is turned
 * into a list of SÚKL codes, one request is made per code, or a single one for the whole overview
 * when there are none, and all replies are handed to the codebook store together. Failures of the
 * codebook upkeep, of single downloads and of the final count are caught on the way, so they do
 * not end the run by themselves. The result carries the counts and a Czech summary.
 */
#include "features/vaccinations/vaccine_batch_sync.h"

#include <fmt/core.h>

#include <algorithm>

#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/parameters.h"
#include "features/codebooks/table_upkeep.h"
#include "features/codebooks/vaccine_batches.h"
#include "features/vaccinations/register_settings.h"
#include "net/http.h"

namespace talvoran::vaccinations {

void VaccineCodebookSyncResult::describe(Fields& f) {
    f.field("codebookKey", codebook_key);
    f.field("endpointUrl", endpoint_url);
    f.field("erpMode", erp_mode);
    f.field("fetchedCount", fetched_count);
    f.field("totalInDb", total_in_db);
    f.field("message", message);
}

// Each piece may be a vaccine code or a SÚKL code, and a SÚKL code also brings in the others of
// the same vaccine. If X1 has 0011111 and 0022222, then either "X1" or "0022222" yields both.
// Currently valid codes come first within a piece, and duplicates are dropped without changing the
// order.
std::vector<std::string> batch_codes(const Db& db, std::string_view code_text) {
    std::vector<std::string> codes;
    const auto add = [&](std::string code) {
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(std::move(code));
    };
    for (const auto raw : split(code_text, ',')) {
        const std::string piece = trim(raw);
        if (piece.empty()) continue;
        failure_of([&] {
            for (const auto& code : db.all<std::string>(
                     "SELECT DISTINCT kod_sukl FROM cis_uzis_ockovaci_latka WHERE kod_sukl <> '' "
                     "AND kod_sukl NOT LIKE '9999%' AND (kod = ? OR kod_sukl = ? OR kod IN (SELECT kod FROM "
                     "cis_uzis_ockovaci_latka WHERE kod_sukl = ? AND kod <> '')) "
                     "ORDER BY (platnost_do IS NULL OR platnost_do = '' OR platnost_do >= CAST(? AS DATE)) DESC, "
                     "kod_sukl",
                     piece, piece, piece, local_today().iso())) {
                add(trim(code));
            }
        });
        // An all-digit piece is asked for even when the codebook does not know it or the lookup
        // failed; a piece with letters counts only through the lookup.
        if (is_all_digits(piece)) add(piece);
    }
    return codes;
}

VaccineCodebookSyncResult sync_sukl_vaccine_batches(Call& call, std::optional<std::string> sukl_code,
                                                    std::optional<std::string> mode_override,
                                                    std::optional<std::string> actor_username) {
    const Db db = call.db();
    failure_of([&] { codebooks::ensure_vaccination_codebooks(db); });
    VaccineCodebookSyncResult result;
    result.codebook_key = "cis_sukl_sarze";
    // The overview is asked without a certificate: only the mode counts.
    result.erp_mode = select_sukl_client_certificate(db, mode_override, actor_username).mode;
    const std::string base =
        service_address(db, "sarze", result.erp_mode == "Test" ? ServiceMode::test : ServiceMode::production) +
        "/vakciny/sarze/";
    // Slashes around the entered text are removed because the base address already ends with one.
    const std::string code_text = trim_matches(trim(sukl_code.value_or("")), "/");
    const auto codes = batch_codes(db, code_text);

    std::vector<codebooks::BatchReply> replies;
    // A failed download is kept in its reply as text, so one bad code does not stop the codes
    // after it.
    const auto fetch = [&](const std::string& code) {
        codebooks::BatchReply reply{.queried_code = code, .source = base + code, .transport_error = {}, .text = {}};
        if (const auto failure = failure_of([&] { reply.text = fetch_https_with_cert(reply.source, "", ""); })) {
            reply.transport_error = *failure;
        }
        replies.push_back(std::move(reply));
    };
    if (codes.empty()) fetch("");
    for (const auto& code : codes) fetch(code);
    // The version names the overview's base address, whatever codes were asked for.
    result.fetched_count = codebooks::store_sukl_vaccine_batches(db, replies, result.erp_mode, base, {});
    failure_of([&] { result.total_in_db = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_sukl_sarze"); });

    // For several codes this joined address is only for display; the requests above went out one
    // by one.
    result.endpoint_url = codes.empty() ? base : base + join(codes, ",");
    const std::string scope = code_text.empty() ? "všechny vakcíny" : fmt::format("kód SÚKL {}", code_text);
    // Czech needs three forms, for 1, for 2 to 4 and for the rest: "stažena 1 šarže", "staženy 3
    // šarže", "staženo 5 šarží".
    constexpr CountForms batch_noun{"šarže", "šarže", "šarží"};
    const auto fetched = static_cast<std::int64_t>(result.fetched_count);
    result.message = fmt::format(
        "Číselník Šarže vakcín SÚKL ({}) byl aktualizován z {} (režim {}): {} {}, celkem {} v databázi.", scope,
        result.endpoint_url, result.erp_mode, plural_form(fetched, {"stažena", "staženy", "staženo"}),
        counted(fetched, batch_noun), counted(result.total_in_db, batch_noun));
    return result;
}

}  // namespace talvoran::vaccinations
