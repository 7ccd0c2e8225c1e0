/*
 * Brings a visits database up to what the rest of the feature reads and writes, in two independent
 * steps: adding columns to `navstevy`, and filling an empty `soubory_vykonu` with default bundles
 * and their items. The SQL is held in constants, and the functions decide when it runs. The column
 * step may be repeated, since each column is added only if absent. The seeding step depends on the
 * table's current contents, so it can act again after the table has been emptied.
 */
#include "features/visits/upkeep.h"

#include "db/transaction.h"

namespace talvoran::visits {
namespace {

// Each column is checked by itself: a table that already has `pole_1` and `pole_2` gains just the
// others, and an existing column keeps its type and place. The order of the clauses matters,
// because `pole_2` goes after `pole_1` and `spiro` after `fr`, so the column named by AFTER must
// already exist or be added earlier in the statement.
constexpr std::string_view visit_columns = R"(ALTER TABLE navstevy
    ADD COLUMN IF NOT EXISTS seznam_gravidit_id BIGINT UNSIGNED NULL AFTER pacient_id,
    ADD COLUMN IF NOT EXISTS pracoviste_id INT UNSIGNED NULL AFTER cas,
    ADD COLUMN IF NOT EXISTS pole_1 VARCHAR(100) NULL AFTER nalez,
    ADD COLUMN IF NOT EXISTS pole_2 VARCHAR(100) NULL AFTER pole_1,
    ADD COLUMN IF NOT EXISTS pole_3 VARCHAR(100) NULL AFTER pole_2,
    ADD COLUMN IF NOT EXISTS pole_4 VARCHAR(100) NULL AFTER pole_3,
    ADD COLUMN IF NOT EXISTS pm DATE NULL AFTER pole_4,
    ADD COLUMN IF NOT EXISTS fr DECIMAL(6,2) NULL AFTER glykemie,
    ADD COLUMN IF NOT EXISTS spiro TEXT NULL AFTER fr,
    ADD COLUMN IF NOT EXISTS rtg TEXT NULL AFTER spiro,
    ADD COLUMN IF NOT EXISTS zadajici_lekar_legacy_id VARCHAR(64) NULL,
    ADD COLUMN IF NOT EXISTS zadajici_lekar_oznaceni VARCHAR(50) NULL,
    ADD COLUMN IF NOT EXISTS zadajici_icz VARCHAR(8) NULL,
    ADD COLUMN IF NOT EXISTS zadajici_odbornost VARCHAR(3) NULL,
    ADD COLUMN IF NOT EXISTS datum_zadosti_ol DATE NULL,
    ADD COLUMN IF NOT EXISTS tyden VARCHAR(30) NULL,
    ADD COLUMN IF NOT EXISTS moc_b VARCHAR(50) NULL,
    ADD COLUMN IF NOT EXISTS moc_c VARCHAR(50) NULL)";

// The legacy ids here must match those in `default_bundle_items` exactly: its inner join silently
// drops the items of a bundle whose legacy id is not found.
constexpr std::string_view default_bundles = R"(INSERT IGNORE INTO soubory_vykonu
    (legacy_id, nazev, diagnoza_vychozi, poradi) VALUES
    ('20141124-153743-53215483156964183000', 'cílené vyšetření', NULL, 1),
    ('20141124-153837-01032507652416825300', 'kontrola', NULL, 2),
    ('20141208-064658-04144751466810703300', 'obstřik 3x', NULL, 3),
    ('20141208-064529-22466477332636714000', 'obstřik bursa', NULL, 4),
    ('20141128-082159-66082545090466738000', 'obstřik kloubu', NULL, 5),
    ('20171219-100506-82571610819394514191', 'pokus', NULL, 6),
    ('20141124-153926-63264613784849644000', 'skt', 'A014', 7))";

// Each item names its bundle by the bundle's place in `default_bundles`, and finds its id by the bundle's legacy id:
// the database gives the bundles new ids, never one that a deleted bundle had.
constexpr std::string_view default_bundle_items = R"(INSERT INTO soubory_vykonu_polozky
    (soubor_id, typ, skupina, kod, nazev, mnozstvi, cena_mj, diagnoza, poradi)
WITH defaults (bundle, legacy_id) AS (VALUES
    (1, '20141124-153743-53215483156964183000'),
    (2, '20141124-153837-01032507652416825300'),
    (3, '20141208-064658-04144751466810703300'),
    (4, '20141208-064529-22466477332636714000'),
    (5, '20141128-082159-66082545090466738000'),
    (6, '20171219-100506-82571610819394514191'),
    (7, '20141124-153926-63264613784849644000')),
items (bundle, typ, skupina, kod, mnozstvi, cena_mj, diagnoza, poradi) AS (VALUES
    (1, 'V', NULL, '66022', 1.000, NULL, NULL, 1),
    (1, 'V', NULL, '09543', 1.000, NULL, NULL, 2),
    (1, 'Z', '1', '0055823', 1.000, NULL, NULL, 24),
    (2, 'V', NULL, '66023', 1.000, NULL, NULL, 3),
    (2, 'V', NULL, '09543', 1.000, NULL, NULL, 4),
    (3, 'V', NULL, '66811', 1.000, NULL, NULL, 15),
    (3, 'V', NULL, '09511', 1.000, NULL, NULL, 16),
    (3, 'V', NULL, '66949', 1.000, NULL, NULL, 17),
    (3, 'Z', '1', '0000502', 0.300, 45.32, NULL, 18),
    (4, 'V', NULL, '66811', 1.000, NULL, NULL, 12),
    (4, 'Z', '1', '0000502', 0.100, 15.11, NULL, 13),
    (5, 'V', NULL, '66949', 1.000, NULL, NULL, 9),
    (5, 'Z', '1', '0000502', 0.100, 15.11, NULL, 10),
    (6, 'V', NULL, '00937', 1.000, NULL, NULL, 22),
    (6, 'Z', '1', '0000489', 12.000, NULL, NULL, 23),
    (7, 'V', NULL, '66023', 1.000, NULL, NULL, 5),
    (7, 'V', NULL, '09233', 1.000, NULL, 'A011', 6),
    (7, 'V', NULL, '61247', 1.000, NULL, NULL, 7),
    (7, 'V', NULL, '51851', 1.000, NULL, NULL, 8),
    (7, 'Z', '1', '0000489', 0.200, NULL, 'A012', 21))
SELECT b.id, items.typ, items.skupina, items.kod, NULL, items.mnozstvi, items.cena_mj, items.diagnoza, items.poradi
FROM items JOIN defaults ON defaults.bundle = items.bundle JOIN soubory_vykonu b ON b.legacy_id = defaults.legacy_id
ORDER BY items.bundle, items.poradi)";

}  // namespace

// In MariaDB an ALTER TABLE implicitly commits the transaction open on its connection, so call
// this before a save opens its own.
void ensure_visit_columns(const Db& db) {
    db.ensure_once("visit columns", {visit_columns,
                                     "ALTER TABLE navstevy ADD COLUMN IF NOT EXISTS zaznam_dekurz_html MEDIUMTEXT NULL "
                                     "COMMENT 'Sanitizované formátované HTML záznamu (dekurzu)'",
                                     "ALTER TABLE navstevy ADD COLUMN IF NOT EXISTS nalez_html MEDIUMTEXT NULL "
                                     "COMMENT 'Sanitizované formátované HTML objektivního nálezu'"});
}

void seed_procedure_bundles(const Db& db) {
    // Only a count of 0 seeds, and only the call whose insert took the bundles adds their items, so that neither a
    // failed count nor two first listings at once double the default items.
    const auto seed = [&] {
        // The count and both inserts share one transaction, and `commit` is reached only after the
        // items are in, so bundles are not committed without them.
        Transaction transaction(db);
        // One bundle of any kind is enough to stop the seeding, so a single deleted default does
        // not come back; deleting all of them brings the whole set back at the next call.
        if (db.one<std::int64_t>("SELECT COUNT(*) FROM soubory_vykonu") != 0) return;
        // If two calls both count 0 and the first inserts seven bundles, the second has its rows
        // ignored as duplicates, gets 0 and leaves the items to the first.
        if (db.execute(default_bundles).rows == 0) return;
        db.execute(default_bundle_items);
        transaction.commit();
    };
    failure_of(seed);
}

}  // namespace talvoran::visits
