/*
 * Reprices a month's ZULP items against the VZP code lists through the command and checks the
 * stored prices and the Czech summary. The fixture enters one material and one drug with known
 * prices; the test then adds items that differ in group, quantity, batch and date. A capping run,
 * an updating run, a run without matching items, a refused one and one that fails midway follow on
 * the same rows, so each expected price depends on the calls before it.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class ZulpPriceSyncTest : public CommandTest {
protected:
    ZulpPriceSyncTest() {
        // The first price column is 0 in both rows, so the price has to come from the second one:
        // 18.9 for the material and 4 for the drug.
        db.execute(
            "INSERT INTO cis_vzp_pzt (kod, nazev, max_uhrada_vzp, konecna_cena_mfc) VALUES "
            "('0012345', 'Obvaz', 0, 18.9)");
        db.execute("INSERT INTO cis_vzp_leky (kod, nazev, uhrada_1, max_cena_konecna) VALUES ('0000502', 'Lék', 0, 4)");
    }
    std::int64_t add_item(std::string_view group, std::string_view code, double quantity, double price,
                          const Assignments& more = {}) const {
        const auto id = db.insert("ambulantni_zulp_zum", {{"pacient_id", patient},
                                                          {"datum", "2026-03-02"},
                                                          {"skupina", group},
                                                          {"kod_polozky", code},
                                                          {"mnozstvi", quantity},
                                                          {"cena_uhrada", price}});
        // Applied after the insert, so `more` can also replace a column set above, such as the
        // date.
        if (!more.empty()) db.update("ambulantni_zulp_zum", more, "id = ?", id);
        return id;
    }
    // Compares the column's text, so 10 reads as "10.00"; `at(0)` throws when the item does not
    // exist.
    std::string price_of(std::int64_t id) const {
        return rows(fmt::format("SELECT cena_uhrada FROM ambulantni_zulp_zum WHERE id = {}", id)).at(0);
    }
    json sync(const json& more) {
        json input = {{"year", 2026}, {"month", 3}};
        input.update(more);
        return call("sync_stomag_prices_for_billing", {{"input", input}});
    }

    const std::int64_t patient = add_patient();
};

TEST_F(ZulpPriceSyncTest, UpdatesOrCapsTheMonthsUnbilledItems) {
    // The limit for 1.5 pieces is 18.9 × 1.5 = 28.35, which lies between the prices of `cheap` and
    // `dear`. The space before the code must not stop it from being found.
    const auto cheap = add_item("3", " 0012345", 1.5, 10);
    const auto dear = add_item("3", "0012345", 1.5, 40);
    const auto drug = add_item("", "0000502", 0, 1);
    const auto unknown = add_item("1", "9999999", 1, 7);
    // An item that already has a batch number, and below it one dated the day after the month
    // ends: neither may be counted or changed.
    const auto billed = add_item("3", "0012345", 1, 1, {{"davka_cislo", 4}});
    const auto elsewhere = add_item("3", "0012345", 1, 1, {{"datum", "2026-04-01"}});

    // Groups are trimmed, the repeated 3 does not count its items twice, and the unknown 9 and x
    // are passed over beside valid ones. The drug has no group and the unknown code is in group 1,
    // so just `cheap` and `dear` are checked.
    const json capped = sync({{"mode", " CAP_ONLY "}, {"groups", {" 3", "3", "4 ", "9", "x"}}});
    EXPECT_EQ(capped, json({{"checkedCount", 2},
                            {"updatedCount", 1},
                            {"unchangedCount", 1},
                            {"skippedZeroInCodebookCount", 0},
                            {"message",
                             "Kontrola PZT, STOMAG za období 03/2026 (snížení cen nad nové maximum): "
                             "zkontrolovány 2 položky, snížena 1 položka přesahující maximum VZP, 1 byla "
                             "v limitu (ponechána beze změny) a 0 položek s nulovou cenou v číselníku bylo "
                             "přeskočeno."}}));
    EXPECT_EQ(price_of(dear), "28.35");
    // Capping lowers 40 to 28.35 but does not raise 10.
    EXPECT_EQ(price_of(cheap), "10.00");

    // Without groups all four unbilled March items are checked, even the one with an empty group.
    // `cheap` rises from 10 to 28.35 and `drug` from 1 to 4, `dear` already stands at 28.35, and
    // the code missing from the lists is counted among the zero prices.
    const json all_groups = sync({{"mode", "cap-only"}});
    EXPECT_THAT(
        all_groups,
        Has({{"checkedCount", 4}, {"updatedCount", 2}, {"unchangedCount", 1}, {"skippedZeroInCodebookCount", 1}}));
    // An unknown mode updates.
    EXPECT_THAT(all_groups["message"].get<std::string>(),
                HasSubstr("(aktualizace na aktuální číselník): zkontrolovány 4 položky, aktualizovány 2 (úhrada VZP × "
                          "množství), 1 již odpovídala a 1 položka s nulovou cenou v číselníku byla ponechána s ruční "
                          "cenou lékaře."));
    EXPECT_EQ(price_of(cheap), "28.35");
    // A quantity of 0 is priced as one piece; multiplied as it stands it would give 0.
    EXPECT_EQ(price_of(drug), "4.00");
    EXPECT_EQ(price_of(unknown), "7.00");
    EXPECT_EQ(price_of(billed), "1.00");
    EXPECT_EQ(price_of(elsewhere), "1.00");

    EXPECT_THAT(sync({{"onlyCorrections", true}}),
                Has({{"message",
                      "Nebyla nalezena žádná nevyúčtovaná položka (LEKY, IVLP, PZT, STOMAG) u opravných "
                      "položek (O)."}}));
    // Groups that are all unknown are an error, whereas leaving the groups out means all of them.
    EXPECT_EQ(
        error_of("sync_stomag_prices_for_billing", {{"input", {{"year", 2026}, {"month", 3}, {"groups", {"9"}}}}}),
        "Nebyla vybrána žádná skupina ZULP / PZT / STOMAG.");

    const auto before = checksums();
    // Puts both prices out of step again, so that the next run has two rows to write and can fail
    // on the second.
    db.execute("UPDATE ambulantni_zulp_zum SET cena_uhrada = 1 WHERE id IN (?, ?)", cheap, dear);
    const auto changed = checksums();
    fail_on("UPDATE ON ambulantni_zulp_zum", fmt::format("NEW.id = {}", dear));
    EXPECT_THAT(error_of("sync_stomag_prices_for_billing", {{"input", {{"year", 2026}, {"month", 3}}}}),
                StartsWith(fmt::format("Chyba při aktualizaci ceny ZULP/PZT/STOMAG (ID {}): ", dear)));
    stop_failing();
    // If `cheap` was written before `dear` failed, that write must be rolled back too.
    EXPECT_EQ(checksums(), changed);
    // Proves that the checksums notice a changed price; without this the equality above could hold
    // for nothing.
    EXPECT_NE(before, changed);
}

}  // namespace
}  // namespace talvoran::test
