/*
 * Compares the asked amount of each unbilled ZULP, PZT or STOMAG item with quantity times the
 * codebook's price, and rewrites it where the two differ or, in the capping mode, where it is too
 * high. One SELECT, built from `group_rules`, brings every candidate together with its unit price,
 * and the loop then decides item by item and counts the outcome. Reading and rewriting share one
 * billing lock and one transaction. The counts and the chosen groups' labels end in a Czech
 * message for the person who ran it.
 */
#include "features/billing/zulp_price_sync.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/decimal.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/billing/billing_lock.h"

namespace talvoran::billing {
namespace {

// Ties an item group to its codebook table. The texts go straight into the SQL as literals and
// names, so they must stay constants of this code.
struct GroupRule {
    std::string_view group;
    std::string_view label;
    std::string_view table;
    // In order of preference: the first price that is neither NULL nor 0 is taken. A drug with
    // `uhrada_1` 0 and `max_cena_konecna` 85 is priced at 85.
    std::vector<std::string_view> prices;
};

// These rules differ from the batch refresh's on purpose: the drugs' orientation price does not count here.
const std::vector<GroupRule> group_rules = {
    {"1", "LEKY", "cis_vzp_leky", {"uhrada_1", "max_cena_konecna"}},
    {"2", "IVLP", "cis_vzp_ivlp", {"uhrada_1"}},
    {"3", "PZT", "cis_vzp_pzt", {"max_uhrada_vzp", "konecna_cena_mfc"}},
    {"4", "STOMAG", "cis_vzp_stomag", {"max_uhrada_vzp"}},
};

// One row of the SELECT. The money and the quantity travel as text, so that they reach `Decimal`
// without passing through a floating-point number.
struct Candidate {
    std::int64_t id = 0;
    std::string group;
    std::string quantity;
    std::string amount;
    std::string unit_price;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("group", group);
        f.field("quantity", quantity);
        f.field("amount", amount);
        f.field("unitPrice", unit_price);
    }
};

// Builds one WHEN branch for each group rule, each a subquery into that group's codebook. A code
// missing from the codebook, or one with no usable price, comes out as 0, which the sync counts as
// skipped.
std::string candidate_select() {
    std::string cases;
    for (const GroupRule& rule : group_rules) {
        std::vector<std::string> prices;
        for (const auto column : rule.prices) prices.push_back(fmt::format("NULLIF(c.{}, 0)", column));
        // Only the item's code is trimmed, so the codebook's key finds it.
        cases += fmt::format(
            " WHEN '{}' THEN (SELECT COALESCE({}, 0) FROM {} c WHERE c.kod = TRIM(az.kod_polozky) "
            "LIMIT 1)",
            rule.group, join(prices, ", "), rule.table);
    }
    // A blank group counts as group 1 and a missing or zero quantity as 1. The parameters are the
    // corrections flag twice, then the month's first day twice. With the flag at 1 only items in
    // state 'O' are read, whatever their date; with 0 the month limits them. FOR UPDATE keeps the
    // read amounts from changing before they are rewritten.
    return fmt::format(R"(SELECT CAST(az.id AS SIGNED) AS id, COALESCE(NULLIF(TRIM(az.skupina), ''), '1') AS `group`,
    CAST(COALESCE(NULLIF(az.mnozstvi, 0), 1) AS CHAR) AS quantity, CAST(COALESCE(az.cena_uhrada, 0) AS CHAR) AS amount,
    CAST(COALESCE(CASE COALESCE(NULLIF(TRIM(az.skupina), ''), '1'){} ELSE 0 END, 0) AS CHAR) AS unit_price
FROM ambulantni_zulp_zum az
WHERE az.davka_cislo IS NULL AND COALESCE(az.uctovat_pojistovne, 1) = 1
    AND ((? = 1 AND az.stav_vyuctovani = 'O')
         OR (? = 0 AND (az.stav_vyuctovani IS NULL OR az.stav_vyuctovani IN ('', 'O'))
             AND az.datum >= ? AND az.datum < ? + INTERVAL 1 MONTH)) FOR UPDATE)",
                       cases);
}

// Text that does not parse counts as zero; for a unit price this means that the item is skipped.
Decimal amount_of(const std::string& text) {
    return Decimal::parse(text).value_or(Decimal());
}

Decimal magnitude(Decimal value) {
    return value < Decimal() ? -value : value;
}

}  // namespace

// Settles the mode and the groups first, so that a refused choice takes no lock, then reads and
// rewrites, and words the message after the commit.
SyncStomagPricesResult sync_stomag_prices_for_billing(Call& call, const SyncStomagPricesInput& input) {
    const Db db = call.db("MariaDB není připojena.");
    // Any other mode, a missing one included, means full alignment, which also raises amounts.
    const bool cap_only = equals_ignore_case(trim(input.mode.value_or("")), "cap_only");
    std::vector<std::string> groups;
    // No list and an empty list both mean all four groups, while a list without one valid entry is
    // refused below.
    if (!input.groups || input.groups->empty()) {
        groups = {"1", "2", "3", "4"};
    } else {
        for (const std::string& entry : *input.groups) {
            const std::string group = trim(entry);
            // Keeps each of the groups 1 to 4 once, in the order given: " 3", "7", "3", "1"
            // becomes 3, 1.
            if (group.size() == 1 && group[0] >= '1' && group[0] <= '4' &&
                std::ranges::find(groups, group) == groups.end()) {
                groups.push_back(group);
            }
        }
        if (groups.empty()) fail("Nebyla vybrána žádná skupina ZULP / PZT / STOMAG.");
    }

    SyncStomagPricesResult result;
    // Half of the last kept decimal place: the computed price is rounded to cents, so a smaller
    // difference is no reason to write.
    const Decimal tolerance = *Decimal::parse("0.005");
    {
        // Declared before the transaction and so destroyed after it: the lock still holds when the
        // transaction ends.
        const BillingLock lock(db.on_failure("Chyba při načítání nevyúčtovaných položek ZULP/PZT/STOMAG: "));
        Transaction transaction(db);
        // A month outside the calendar finds nothing rather than failing the statement.
        const bool valid_month = input.month >= 1 && input.month <= 12 && input.year >= 1 && input.year <= 9999;
        // Both bounds of the period come from this day: month 3 covers the first of March up to,
        // but not including, the first of April.
        const std::string first_day =
            valid_month ? fmt::format("{:04}-{:02}-01", input.year, input.month) : std::string("9999-12-01");
        const auto candidates = db.on_failure("Chyba při načítání nevyúčtovaných položek ZULP/PZT/STOMAG: ")
                                    .all<Candidate>(candidate_select(), input.only_corrections ? 1 : 0,
                                                    input.only_corrections ? 1 : 0, first_day, first_day);
        for (const Candidate& item : candidates) {
            // The SELECT reads all groups, so the choice is applied here, before the item is
            // counted.
            if (std::ranges::find(groups, item.group) == groups.end()) continue;
            // From here each item ends in exactly one of skipped, unchanged or updated, so these
            // three add up to the checked count.
            ++result.checked_count;
            const Decimal unit_price = amount_of(item.unit_price);
            // Without a codebook price there is nothing to compare with, so the item keeps the
            // amount it has.
            if (unit_price <= Decimal()) {
                ++result.skipped_zero_in_codebook_count;
                continue;
            }
            const Decimal price = (amount_of(item.quantity) * unit_price).rounded(2);
            const Decimal current = amount_of(item.amount);
            // With quantity 2 and unit price 10.50 the price is 21.00. An amount of 20.00 is
            // raised in full alignment but stays when capping; 21.01 is rewritten in both, as it
            // lies more than 0.005 above.
            const bool rewrite = cap_only ? current > price + tolerance : magnitude(current - price) > tolerance;
            if (!rewrite) {
                ++result.unchanged_count;
                continue;
            }
            db.on_failure(fmt::format("Chyba při aktualizaci ceny ZULP/PZT/STOMAG (ID {}): ", item.id))
                .execute("UPDATE ambulantni_zulp_zum SET cena_uhrada = ? WHERE id = ?", price, item.id);
            ++result.updated_count;
        }
        transaction.commit();
    }

    // Labels follow the order in which the groups were chosen, so 3, 1 reads "PZT, LEKY".
    std::vector<std::string> labels;
    for (const std::string& group : groups) {
        for (const GroupRule& rule : group_rules) {
            if (rule.group == group) labels.emplace_back(rule.label);
        }
    }
    const std::string group_text = join(labels, ", ");
    const std::string period =
        input.only_corrections ? "u opravných položek (O)" : fmt::format("za období {:02}/{}", input.month, input.year);
    if (result.checked_count == 0) {
        result.message = fmt::format("Nebyla nalezena žádná nevyúčtovaná položka ({}) {}.", group_text, period);
    } else {
        // Each count picks its own Czech word form, so every verb below is chosen by the number
        // that it belongs to.
        const auto checked = static_cast<std::int64_t>(result.checked_count);
        const auto updated = static_cast<std::int64_t>(result.updated_count);
        const auto unchanged = static_cast<std::int64_t>(result.unchanged_count);
        const auto skipped = static_cast<std::int64_t>(result.skipped_zero_in_codebook_count);
        const std::string checked_text =
            fmt::format("{} {}", plural_form(checked, {"zkontrolována", "zkontrolovány", "zkontrolováno"}),
                        counted(checked, nouns::item));
        const std::string zero_priced = fmt::format("{} s nulovou cenou v číselníku", counted(skipped, nouns::item));
        if (!cap_only)
            result.message = fmt::format(
                "Kontrola {} {} (aktualizace na aktuální číselník): {}, {} {} (úhrada VZP × množství), {} již {} a {} "
                "{} s ruční cenou lékaře.",
                group_text, period, checked_text,
                plural_form(updated, {"aktualizována", "aktualizovány", "aktualizováno"}), updated, unchanged,
                plural_form(unchanged, {"odpovídala", "odpovídaly", "odpovídalo"}), zero_priced,
                plural_form(skipped, {"byla ponechána", "byly ponechány", "bylo ponecháno"}));
        else
            result.message = fmt::format(
                "Kontrola {} {} (snížení cen nad nové maximum): {}, {} {} {}, {} {} a {} {}.", group_text, period,
                checked_text, plural_form(updated, {"snížena", "sníženy", "sníženo"}), counted(updated, nouns::item),
                plural_form(updated,
                            {"přesahující maximum VZP", "přesahující maximum VZP", "přesahujících maximum VZP"}),
                unchanged,
                plural_form(unchanged, {"byla v limitu (ponechána beze změny)", "byly v limitu (ponechány beze změny)",
                                        "bylo v limitu (ponecháno beze změny)"}),
                zero_priced, plural_form(skipped, {"byla přeskočena", "byly přeskočeny", "bylo přeskočeno"}));
    }
    return result;
}

}  // namespace talvoran::billing
