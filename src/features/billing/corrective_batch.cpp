/*
 * Makes a new batch of character "O" out of chosen documents of an existing one. Under the billing
 * lock and in one transaction it reads the source header, locks the source's documents, refuses if
 * a chosen one is gone, takes the next batch number of the year and inserts the new header. Each
 * chosen document is then copied with its lines, and the care linked to the old document is
 * pointed at the copy. The source document is deleted last, and only on request, because the steps
 * before it read its rows. Both batches are renumbered before the commit, and the new one is
 * loaded after it.
 */
#include "features/billing/corrective_batch.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/failure.h"
#include "core/text.h"
#include "db/error.h"
#include "db/transaction.h"
#include "features/billing/batch_header.h"
#include "features/billing/batch_rules.h"
#include "features/billing/billing_lock.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/renumbering.h"

namespace talvoran::billing {
namespace {

// The source batch's header with the gaps already filled by the query, so that it can be written
// into the new batch as it is. The two period dates have no default and may be missing. The point
// value travels as text and is parsed into an exact Decimal, so no binary rounding gets in.
struct SourceHeader {
    std::string workplace;
    std::string insurer;
    std::string sentence_type;
    std::string batch_type;
    std::string icz;
    std::string branch_code;
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t number = 0;
    std::string insurance_kind;
    std::string version;
    std::optional<std::string> period_from;
    std::optional<std::string> period_to;
    std::string point_value;

    void describe(Fields& f) {
        f.field("workplace", workplace);
        f.field("insurer", insurer);
        f.field("sentenceType", sentence_type);
        f.field("batchType", batch_type);
        f.field("icz", icz);
        f.field("branchCode", branch_code);
        f.field("year", year);
        f.field("month", month);
        f.field("number", number);
        f.field("insuranceKind", insurance_kind);
        f.field("version", version);
        f.field("periodFrom", period_from);
        f.field("periodTo", period_to);
        f.field("pointValue", point_value);
    }
};

// The insurer's present point value wins over the one the source batch kept.
constexpr std::string_view source_header = R"(SELECT COALESCE(d.pracoviste_kod, '1') AS workplace,
    COALESCE(d.pojistovna_kod, '111') AS insurer, COALESCE(d.typ_vety, 'D') AS sentence_type,
    COALESCE(d.typ_davky, '98') AS batch_type, COALESCE(d.icz, ?) AS icz, COALESCE(d.pobocka_kod, '') AS branch_code,
    CAST(d.rok AS SIGNED) AS year, CAST(d.mesic AS SIGNED) AS month, CAST(d.cislo_davky AS SIGNED) AS number,
    COALESCE(d.druh_pojisteni, '1') AS insurance_kind, COALESCE(d.verze_dr, '6.2.48') AS version,
    DATE_FORMAT(d.obdobi_od, '%Y-%m-%d') AS period_from, DATE_FORMAT(d.obdobi_do, '%Y-%m-%d') AS period_to,
    CAST(COALESCE(NULLIF(p.hodnota_bodu, 0), NULLIF(d.hodnota_bodu, 0), 1.02) AS CHAR) AS point_value
FROM davky d LEFT JOIN pojistovny p ON TRIM(p.kod) = TRIM(d.pojistovna_kod) WHERE d.id = ? LIMIT 1)";

// Pairs by position with document_values: the first list names the columns of the INSERT, the
// second is what its SELECT reads for them. A column added, dropped or moved in one needs the same
// in the other, or values land in the wrong columns. The batch, number and position are not here,
// since copy_document sets them anew.
constexpr std::string_view document_columns =
    "zdrojova_tabulka_fm, typ_vety, cislo_listu, pocet_listu, pojistovna_kod, icp, variabilni_symbol, odbornost_kod, "
    "cislo_pojistence, zakladni_diagnoza, icp_zadatele, vs_zadatele, odbornost_zadatele, datum_pozadavku, "
    "kod_druhu_dopravy, pausal_doprava_kc, rok_registrace, mesic_registrace, typ_pripojisteni, celkem_cena_kc, "
    "celkem_body";
constexpr std::string_view document_values =
    "COALESCE(zdrojova_tabulka_fm, 'D98A'), COALESCE(typ_vety, 'A'), COALESCE(cislo_listu, 1), "
    "COALESCE(pocet_listu, 1), COALESCE(pojistovna_kod, ''), COALESCE(icp, ''), COALESCE(variabilni_symbol, ''), "
    "COALESCE(odbornost_kod, ''), COALESCE(cislo_pojistence, ''), COALESCE(zakladni_diagnoza, ''), icp_zadatele, "
    "vs_zadatele, odbornost_zadatele, datum_pozadavku, kod_druhu_dopravy, COALESCE(pausal_doprava_kc, 0), "
    "rok_registrace, mesic_registrace, typ_pripojisteni, COALESCE(celkem_cena_kc, 0), COALESCE(celkem_body, 0)";

// The columns leave out id, doklad_id and davka_id: the copy gets a new row id, and copy_document
// binds the other two to the new document and batch. A column missing from the list is not copied,
// and is lost when the source is removed.
struct LineTable {
    std::string_view table;
    std::string_view columns;
};

// The compensations and the address ids go along, or removing the source would lose them.
constexpr LineTable line_tables[] = {
    {"davka_diagnozy", "typ_vety, kod_diagnozy"},
    {"davka_vykony",
     "typ_vety, datum_vykonu, kod_vykonu, pocet, odbornost, body, diagnoza, cislo_pojistence, "
     "kvadrant, zub"},
    {"davka_polozky_l",
     "typ_vety, datum_podani, skupina_ltpr, kod_polozky, mnozstvi, uhrada_kc, zvysena_uhrada, "
     "diagnoza, kvadrant, zub"},
    {"davka_doprava",
     "typ_vety, datum, km, cislo_pojistence, pojistovna_kod, kod_nahrady, odkud_id_uir, "
     "odkud_typ_adr, odkud_obec, odkud_ulice, odkud_psc, kam_id_uir, kam_typ_adr, kam_obec, "
     "kam_ulice, kam_psc, cena_kc"},
    {"davka_registrace",
     "typ_vety, poradi_radku, cislo_pojistence, prijmeni, jmeno, datum_registrace, "
     "cena_kapitace_kc"},
    {"davka_nahrady", "typ_vety, typ_nahrady, cislo_pojistence"},
};

// The id finds the document's rows and lines, while the number is what the care rows carry in
// doklad_cislo, so copying needs both. The sentence type decides whether registrations have to
// move too.
struct SourceDocument {
    std::int64_t id = 0;
    std::int64_t number = 0;
    std::string sentence_type;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("number", number);
        f.field("sentenceType", sentence_type);
    }
};

/// The chosen documents that are no longer in the source batch, named as the screen showed them.
std::vector<std::string> gone_documents(const CreateCorrectiveBatchFromDocsInput& input,
                                        const std::vector<SourceDocument>& documents) {
    // The two input lists are matched by index. With ids 12 and 15, numbers 4001 and 4002, and 15
    // no longer in the batch, the result is "4002"; had the caller sent no numbers, it would be
    // "ID 15". A document moved to another batch counts as gone too, since the list compared
    // against holds the source batch's documents.
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < input.document_ids.size(); ++i) {
        const std::int64_t id = input.document_ids[i];
        if (std::ranges::find(documents, id, &SourceDocument::id) != documents.end()) continue;
        gone.push_back(i < input.document_numbers.size() ? std::to_string(input.document_numbers[i])
                                                         : fmt::format("ID {}", id));
    }
    return gone;
}

// Batch 12 of March 2024 gives "12 (03/2024)" at the end: the month is padded to two digits.
std::string default_notes(const SourceHeader& source) {
    return fmt::format("Opravná dávka k dávce č. {} ({:02}/{})", source.number, source.month, source.year);
}

// Copies one document and moves its care to the copy. The care is relinked whether or not `remove`
// is set, so a source document that stays keeps its lines but no longer owns the care rows that
// matched its link. Has to run inside the caller's transaction, as a stop halfway would leave care
// split between two documents.
void copy_document(const Db& db, const SourceHeader& source, const SourceDocument& document, std::int64_t batch_id,
                   std::int64_t batch_number, std::int64_t position, bool remove) {
    // Batch 57 and position 3 give document number 57003.
    const std::int64_t number = batch_number * 1000 + position;
    const std::int64_t copy_id =
        db.execute(fmt::format("INSERT INTO davka_doklady (davka_id, cislo_dokladu, poradi_v_davce, {}) "
                               "SELECT ?, ?, ?, {} FROM davka_doklady WHERE id = ?",
                               document_columns, document_values),
                   batch_id, number, position, document.id)
            .insert_id;
    // Reading by id gives the copied lines their new ids in the order of the old ones, so a later
    // read ordered by id shows the same sequence.
    for (const LineTable& lines : line_tables) {
        db.execute(
            fmt::format("INSERT INTO {0} (doklad_id, davka_id, {1}) SELECT ?, ?, {1} FROM {0} WHERE doklad_id = ? "
                        "ORDER BY id",
                        lines.table, lines.columns),
            copy_id, batch_id, document.id);
    }
    // Care is tied to its document by batch number, document number and year, not by a row id.
    // Where the year was never filled in, the date of the care has to fall in the source's year:
    // for 2024, from 1 January 2024 up to but not including 1 January 2025. Without that, a batch
    // of the same number from another year would lose its care. Both updates write the year, so
    // the moved rows have a complete link.
    for (const std::string_view table : {"ambulantni_vykony", "ambulantni_zulp_zum", "cesty"}) {
        const std::string set = fmt::format(
            "UPDATE {} SET stav_vyuctovani = 'U', davka_rok = ?, davka_cislo = ?, "
            "doklad_cislo = ? WHERE davka_cislo = ? AND doklad_cislo = ?",
            table);
        db.execute(set + " AND davka_rok = ?", source.year, batch_number, number, source.number, document.number,
                   source.year);
        db.execute(set + " AND davka_rok IS NULL AND datum >= MAKEDATE(?, 1) AND datum < MAKEDATE(? + 1, 1)",
                   source.year, batch_number, number, source.number, document.number, source.year, source.year);
    }
    // A registration has no document number, so it is found through the source document's lines by
    // the patient's number, compared without slashes and spaces: "123456/7890" equals
    // "1234567890". This reads the source's davka_registrace rows and therefore has to come before
    // the removal below.
    if (document.sentence_type == "H") {
        db.execute(R"(UPDATE registrace_kapitace r JOIN pacienti p ON p.id = r.pacient_id
            SET r.drok = ?, r.dcid = ?
            WHERE r.dcid = ? AND (r.drok = ? OR r.drok IS NULL) AND EXISTS (
                SELECT 1 FROM davka_registrace l WHERE l.doklad_id = ?
                AND REPLACE(REPLACE(COALESCE(l.cislo_pojistence, ''), '/', ''), ' ', '')
                    = REPLACE(REPLACE(COALESCE(p.rodne_cislo, ''), '/', ''), ' ', '')))",
                   source.year, batch_number, source.number, source.year, document.id);
    }
    // The lines go before the document that they point to, over the same table list that was
    // copied, so nothing is deleted here that has no copy.
    if (remove) {
        for (const LineTable& lines : line_tables) {
            db.execute(fmt::format("DELETE FROM {} WHERE doklad_id = ?", lines.table), document.id);
        }
        db.execute("DELETE FROM davka_doklady WHERE id = ?", document.id);
    }
}

}  // namespace

BillingBatch create_corrective_batch_from_documents(Call& call, const CreateCorrectiveBatchFromDocsInput& input) {
    const Db db = call.db("MariaDB není připojena.");
    ensure_billing_composite_keys(db);
    if (input.document_ids.empty()) fail("Vyberte alespoň jeden doklad k vyčlenění do opravné dávky.");

    std::int64_t batch_id = 0;
    {
        const Db creating = db.on_failure("Chyba při zakládání opravné dávky: ");
        // Declared before the transaction, so C++ destroys it after the transaction, on a failure
        // too. The lock thus covers everything from reading the header to the end of the
        // transaction.
        const BillingLock lock(creating);
        Transaction transaction(creating);
        const auto source = db.on_failure("Chyba načtení zdrojové dávky: ")
                                .first<SourceHeader>(source_header, default_icz, input.source_batch_id);
        if (!source) fail_as(RefusalKind::deleted_elsewhere, deleted_before_making);
        // Read again here: a document that another station removed from the batch meanwhile makes nothing.
        const auto documents = db.on_failure("Chyba načtení dokladů zdrojové dávky: ")
                                   .all<SourceDocument>(
                                       "SELECT CAST(id AS SIGNED) AS id, cislo_dokladu AS number, COALESCE(typ_vety, "
                                       "'A') AS sentence_type FROM davka_doklady WHERE davka_id = ? ORDER BY "
                                       "poradi_v_davce, cislo_dokladu, id FOR UPDATE",
                                       input.source_batch_id);
        // One missing document refuses the whole request. The check stands before the first
        // insert, so no header or number has been used by then.
        if (const auto gone = gone_documents(input, documents); !gone.empty()) {
            fail_gone("{} {} z dávky č. {} ({:02}/{}) mezitím smazala jiná stanice; nic se nevytvořilo.",
                      gone.size() == 1 ? "Doklad" : "Doklady", join(gone, ", "), source->number, source->month,
                      source->year);
        }
        // Numbers run through the whole year, across workplaces and insurers: if the highest is
        // 41, this batch gets 42, and the first batch of a year gets 1. The number is read and
        // used under the same billing lock, so another creation under that lock cannot take it in
        // between.
        const std::int64_t number = creating.one<std::int64_t>(
            "SELECT CAST(COALESCE(MAX(cislo_davky), 0) + 1 AS SIGNED) FROM davky WHERE rok = ?", source->year);
        const std::string notes = trim(input.notes);
        // The point value can be dereferenced because the query ends its choice with 1.02 and so
        // never gives null. Blank notes get the default text naming the source.
        batch_id = creating.insert("davky", {{"pracoviste_kod", source->workplace},
                                             {"pojistovna_kod", source->insurer},
                                             {"typ_vety", source->sentence_type},
                                             {"charakter_davky", "O"},
                                             {"typ_davky", source->batch_type},
                                             {"icz", source->icz},
                                             {"pobocka_kod", source->branch_code},
                                             {"rok", source->year},
                                             {"mesic", source->month},
                                             {"cislo_davky", number},
                                             {"druh_pojisteni", source->insurance_kind},
                                             {"verze_dr", source->version},
                                             {"obdobi_od", source->period_from},
                                             {"obdobi_do", source->period_to},
                                             {"hodnota_bodu", *Decimal::parse(source->point_value)},
                                             {"poznamky", notes.empty() ? default_notes(*source) : notes}});

        // From here on a failure names the copy.
        const Db copying = db.on_failure("Chyba kopírování dokladu do opravné dávky: ");
        // The loop runs over the batch's documents, not the caller's list. With 10, 11 and 12 in
        // the batch and 12 and 10 chosen, 10 gets position 1 and 12 gets position 2. An id sent
        // twice is still copied once.
        std::int64_t position = 0;
        for (const SourceDocument& document : documents) {
            if (std::ranges::find(input.document_ids, document.id) == input.document_ids.end()) continue;
            copy_document(copying, *source, document, batch_id, number, ++position, input.remove_from_source_batch);
        }
        // Renumbering waits until the last copy and removal are done. The source needs it only
        // when documents left it, as otherwise its positions have not changed.
        on_failure("Chyba kopírování dokladu do opravné dávky: ", [&] {
            renumber_batch_documents(db, batch_id);
            if (input.remove_from_source_batch) renumber_batch_documents(db, input.source_batch_id);
        });
        transaction.commit();
    }
    // Loaded after the block has ended, so the billing lock is not held while the answer is read.
    auto batch = load_billing_batch(db, batch_id);
    if (!batch) fail("Nepodařilo se načíst nově vytvořenou opravnou dávku.");
    return std::move(*batch);
}

}  // namespace talvoran::billing
