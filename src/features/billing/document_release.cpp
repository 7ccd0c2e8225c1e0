/*
 * Takes billed care off its document, either to state "O" for correction or to no state at all.
 * The two document commands share change_document, which locks the document, hands it with its
 * batch's number and year to the command's own step, commits, and answers the batch's detail. Care
 * is found by batch number, document number and year, so the batch has to be read before anything
 * is unlinked. Steps that look through the document's lines come before the lines are deleted, and
 * renumbering comes after. A single care item is released on its own by its row id, without
 * touching a document.
 */
#include "features/billing/document_release.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "db/error.h"
#include "db/transaction.h"
#include "features/billing/billing_lock.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

constexpr std::string_view not_connected = "MariaDB není připojena.";
constexpr std::string_view reading_failed = "Chyba načtení dokladu: ";
// The order matters: unlink_care gives its row counts in this order, and the release command reads
// index 0 as ambulantni_vykony and index 1 as ambulantni_zulp_zum.
constexpr std::string_view care_tables[] = {"ambulantni_vykony", "ambulantni_zulp_zum", "cesty"};

struct Document {
    std::int64_t batch_id = 0;
    std::int64_t number = 0;
    std::string insured_number;
    std::string sentence_type;

    void describe(Fields& f) {
        f.field("batchId", batch_id);
        f.field("number", number);
        f.field("insuredNumber", insured_number);
        f.field("sentenceType", sentence_type);
    }
};

// The two parts of a care row's link that come from the batch; the document number is the third.
// It is missing when the batch row does not exist, and the callers then skip what needs the link.
struct BatchKey {
    std::int64_t number = 0;
    std::int64_t year = 0;

    void describe(Fields& f) {
        f.field("number", number);
        f.field("year", year);
    }
};

/// `gone` is the refusal where another station removed the document from its batch meanwhile.
Document read_document(const Db& db, std::int64_t document_id, std::string_view gone) {
    auto document = db.first<Document>(
        "SELECT CAST(davka_id AS SIGNED) AS batch_id, CAST(cislo_dokladu AS SIGNED) AS number, "
        "COALESCE(cislo_pojistence, '') AS insured_number, COALESCE(typ_vety, 'A') AS sentence_type "
        "FROM davka_doklady WHERE id = ? LIMIT 1 FOR UPDATE",
        document_id);
    if (!document) fail_as(RefusalKind::deleted_elsewhere, gone);
    return std::move(*document);
}

std::optional<BatchKey> read_batch(const Db& db, std::int64_t batch_id) {
    return db.first<BatchKey>(
        "SELECT CAST(cislo_davky AS SIGNED) AS number, CAST(rok AS SIGNED) AS year FROM davky WHERE id = ? LIMIT 1",
        batch_id);
}

/// Sets the care billed on the document to `state`; gives the rows changed per table. The year is two conditions,
/// so that each uses the index on the link.
std::vector<std::int64_t> unlink_care(const Db& db, const BatchKey& batch, std::int64_t document_number,
                                      const std::optional<std::string>& state) {
    // The first update takes rows that carry the year, the second those without one, whose date
    // has to lie in the batch's year: for 2024, from 1 January 2024 to before 1 January 2025. No
    // row is counted twice, since the first update clears the batch number that the second one
    // asks for. An empty `state` leaves the care without a billing state.
    std::vector<std::int64_t> changed;
    for (const std::string_view table : care_tables) {
        const std::string set = fmt::format(
            "UPDATE {} SET stav_vyuctovani = ?, davka_rok = NULL, davka_cislo = NULL, doklad_cislo = NULL WHERE "
            "davka_cislo = ? AND doklad_cislo = ?",
            table);
        std::int64_t rows =
            db.execute(set + " AND davka_rok = ?", state, batch.number, document_number, batch.year).rows;
        rows += db.execute(set + " AND davka_rok IS NULL AND datum >= MAKEDATE(?, 1) AND datum < MAKEDATE(? + 1, 1)",
                           state, batch.number, document_number, batch.year, batch.year)
                    .rows;
        changed.push_back(rows);
    }
    return changed;
}

/// A capitation document's registrations are free again once it goes.
void free_registrations(const Db& db, std::int64_t document_id, const BatchKey& batch) {
    // Registrations are matched through the document's davka_registrace lines by patient number
    // without slashes and spaces. It therefore has to run before delete_document; afterwards the
    // join would find no line and the registrations would stay tied to the batch.
    db.execute(R"(UPDATE registrace_kapitace r JOIN pacienti p ON p.id = r.pacient_id
        JOIN davka_registrace l ON l.doklad_id = ?
            AND REPLACE(REPLACE(COALESCE(l.cislo_pojistence, ''), '/', ''), ' ', '')
                = REPLACE(REPLACE(COALESCE(p.rodne_cislo, ''), '/', ''), ' ', '')
        SET r.dpob = NULL, r.drok = NULL, r.dcid = NULL
        WHERE r.dcid = ? AND (r.drok = ? OR r.drok IS NULL))",
               document_id, batch.number, batch.year);
}

void delete_document(const Db& db, std::int64_t document_id) {
    // Lines first, then the document they belong to. A new line table has to be added here, or its
    // rows would outlive the document.
    for (const std::string_view table :
         {"davka_diagnozy", "davka_vykony", "davka_polozky_l", "davka_doprava", "davka_registrace", "davka_nahrady"}) {
        db.execute(fmt::format("DELETE FROM {} WHERE doklad_id = ?", table), document_id);
    }
    db.execute("DELETE FROM davka_doklady WHERE id = ?", document_id);
}

/// Runs `change` on the document under the billing lock in one transaction, then answers its batch's detail.
template <class Change>
BillingBatchDetail change_document(Call& call, std::int64_t document_id, std::string_view gone, Change change) {
    const Db db = call.db(not_connected);
    ensure_billing_composite_keys(db);
    std::int64_t batch_id = 0;
    // The lock and the transaction live inside the try block, so both are already destroyed when
    // the handler runs. The refusal given as `gone` passes on unchanged, recognised by comparing
    // its text; other errors get the reading prefix but keep their refusal kind. A reworded
    // message in between would therefore be prefixed as well.
    try {
        const BillingLock lock(db);
        Transaction transaction(db);
        const Document document = read_document(db, document_id, gone);
        batch_id = document.batch_id;
        change(db, document, read_batch(db, document.batch_id));
        transaction.commit();
    } catch (const std::runtime_error& cause) {
        if (cause.what() == gone) throw;
        // Said after the step's words, still of its kind.
        throw Failure(fmt::format("{}{}", reading_failed, cause.what()), refusal_of(cause));
    }
    return load_batch_detail(db, batch_id);
}

}  // namespace

BillingBatchDetail release_billing_document_for_correction(Call& call, const ReleaseBillingDocumentInput& input) {
    return change_document(
        call, input.document_id, deleted_elsewhere,
        [&](const Db& db, const Document& document, const std::optional<BatchKey>& batch) {
            // Zeros stand for a batch row that is missing: nothing could be unlinked by number, so
            // both fallbacks below are tried.
            std::vector<std::int64_t> released{0, 0, 0};
            if (batch) released = unlink_care(db, *batch, document.number, "O");
            // Care whose link no longer names the document is found by its patient and line.
            const std::string insured = replace_all(replace_all(document.insured_number, " ", ""), "/", "");
            // Patients without a number compare as an empty text in the fallback, so an empty
            // insured number would match them. Such a document gets no fallback.
            if (!insured.empty()) {
                constexpr std::string_view fallback = R"(UPDATE {0} a JOIN pacienti p ON p.id = a.pacient_id
                JOIN {1} l ON l.doklad_id = ? AND l.{2} = a.datum AND l.{3} = a.{3}
                SET a.stav_vyuctovani = 'O', a.davka_rok = NULL, a.davka_cislo = NULL, a.doklad_cislo = NULL
                WHERE REPLACE(REPLACE(COALESCE(p.rodne_cislo, ''), '/', ''), ' ', '') = ?)";
                // Runs only if the link found no procedure at all. It then takes care of the same
                // patient whose date and code equal a line of this document, which is why it has
                // to precede the deletion. Placeholders {0} to {3} are the care table, the line
                // table, the line's date column and the code column that both tables share. Trips
                // have no such fallback.
                if (released[0] == 0) {
                    db.execute(fmt::format(fallback, "ambulantni_vykony", "davka_vykony", "datum_vykonu", "kod_vykonu"),
                               input.document_id, insured);
                }
                if (released[1] == 0) {
                    db.execute(
                        fmt::format(fallback, "ambulantni_zulp_zum", "davka_polozky_l", "datum_podani", "kod_polozky"),
                        input.document_id, insured);
                }
            }
            // Without this flag the document and its lines stay in the batch and only the care is
            // set free. With it, a capitation document's registrations are freed first, while its
            // lines still exist, then the rows go and the remaining documents are renumbered.
            if (input.remove_from_batch) {
                if (batch && document.sentence_type == "H") free_registrations(db, input.document_id, *batch);
                delete_document(db, input.document_id);
                renumber_batch_documents(db, document.batch_id);
            }
        });
}

BillingBatchDetail delete_billing_document_from_batch(Call& call, std::int64_t document_id) {
    return change_document(call, document_id, deleted_before,
                           [&](const Db& db, const Document& document, const std::optional<BatchKey>& batch) {
                               // The care ends with no state instead of "O". There is no search by
                               // patient and line here, so care that does not carry this
                               // document's link stays as it is. If the batch row is missing, the
                               // document is still deleted.
                               if (batch) {
                                   unlink_care(db, *batch, document.number, std::nullopt);
                                   if (document.sentence_type == "H") free_registrations(db, document_id, *batch);
                               }
                               delete_document(db, document_id);
                               renumber_batch_documents(db, document.batch_id);
                           });
}

void release_patient_item_for_correction(Call& call, const ReleasePatientItemForCorrectionInput& input) {
    const Db db = call.db(not_connected);
    ensure_billing_composite_keys(db);
    // Case and outer spaces do not matter: " vykon " picks ambulantni_vykony. The table name in
    // the SQL below is one of three fixed texts chosen here, while the id is bound as a value. An
    // unknown type fails before the lock is taken.
    const std::string type = to_upper(trim(input.item_type));
    std::string_view table;
    std::string_view failed;
    if (type == "ZULP") {
        table = "ambulantni_zulp_zum";
        failed = "Chyba při uvolňování položky ZULP k opravě: ";
    } else if (type == "VYKON" || type == "PROCEDURE") {
        table = "ambulantni_vykony";
        failed = "Chyba při uvolňování výkonu k opravě: ";
    } else if (type == "CESTA" || type == "TRIP") {
        table = "cesty";
        failed = "Chyba při uvolňování cesty k opravě: ";
    } else {
        fail("Neznámý typ položky k uvolnění: {}", input.item_type);
    }
    const Db releasing = db.on_failure(std::string(failed));
    const BillingLock lock(releasing);
    const auto released =
        releasing.execute(fmt::format("UPDATE {} SET stav_vyuctovani = 'O', davka_rok = NULL, davka_cislo = NULL, "
                                      "doklad_cislo = NULL WHERE id = ?",
                                      table),
                          input.item_id);
    if (released.rows == 0) fail_as(RefusalKind::deleted_elsewhere, deleted_elsewhere);
}

}  // namespace talvoran::billing
