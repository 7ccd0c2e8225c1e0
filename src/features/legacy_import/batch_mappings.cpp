/*
 * Describes how the exported invoices, batches, documents and their records are turned into table
 * rows. batch_mappings lists the mappings in an order that matters: invoices, batches and
 * documents record their new numbers in the id maps, later mappings look them up there, and the
 * diagnoses gathered on the way are written last. The closures share one BatchState, which numbers
 * the documents, remembers the batch of each and pairs the batches of 2015 whose identifiers do
 * not agree. That state is made anew on each call and keeps counting, so one list serves one
 * import.
 */
#include <cstdlib>
#include <memory>

#include "core/text.h"
#include "features/legacy_import/mapping.h"

namespace talvoran::legacy_import {
namespace {

// Only identifiers that begin like this take part in the pairing; the rest are found by exact
// lookup alone.
constexpr std::string_view historical_prefix = "20150622-";

/// The whole number after the last "-", leading zeros dropped; 0 when there is none.
std::int64_t suffix_of(std::string_view id) {
    // Without a "-", rfind gives npos and adding 1 wraps to 0, so the whole text would be
    // examined. The callers here check the prefix first, which always holds a "-".
    const std::string_view suffix = id.substr(id.rfind('-') + 1);
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow.
    // "20150622-007" gives 7, while "20150622-" and "20150622-7a" give 0.
    if (suffix.empty() || suffix.size() > 18 || !is_all_digits(suffix)) return 0;
    return std::strtoll(std::string(suffix).c_str(), nullptr, 10);
}

// Used for points: text that integer_value does not accept counts as 0 and so adds nothing to a
// sum.
std::int64_t whole_or_zero(std::string_view text) {
    const auto value = integer_value(text);
    return value ? std::strtoll(value->c_str(), nullptr, 10) : 0;
}

/// Some batches of the year 2015 carry other identifiers than their documents name; they are paired by type, by a
/// mirrored number and, where that is not enough, by their points.
struct HistoricalBatches {
    // A batch as Davky.xml has it. `id` is its new number in `davky`, `points` the total that the
    // batch itself states.
    struct Batch {
        std::int64_t id = 0;
        std::int64_t suffix = 0;
        std::string type;
        std::int64_t points = 0;
    };
    // A batch as the documents name it. `points` is summed over those documents, and `paired`
    // makes sure that the name is given to one batch at most.
    struct Named {
        std::string legacy_id;
        std::int64_t suffix = 0;
        std::string type;
        std::int64_t points = 0;
        bool paired = false;
    };

    std::vector<Batch> batches;
    std::vector<Named> named;
    // Holds positions in `named` rather than pointers, because the vector moves its elements as it
    // grows. The keys are case-folded, so two spellings that differ only in case share one entry.
    std::map<std::string, std::size_t, std::less<>> named_positions;
    bool paired = false;

    void add_batch(std::string_view legacy_id, std::int64_t id, std::string type, std::int64_t points) {
        // A batch whose suffix cannot be read is left out, since the mirrored number is computed
        // from it.
        if (!legacy_id.starts_with(historical_prefix) || suffix_of(legacy_id) <= 0) return;
        batches.push_back({id, suffix_of(legacy_id), std::move(type), points});
    }

    void add_document(std::string_view batch_id, std::string_view type, std::int64_t points) {
        if (!batch_id.starts_with(historical_prefix)) return;
        const std::string key = fold_case(batch_id);
        auto found = named_positions.find(key);
        if (found == named_positions.end()) {
            found = named_positions.emplace(key, named.size()).first;
            // The points start at 0 because the line after this block adds them for new and known
            // names alike. The first spelling met is the one kept.
            named.push_back({std::string(batch_id), suffix_of(batch_id), std::string(type), 0, false});
        }
        named[found->second].points += points;
    }

    /// Enters each pair in the map of batches; once, before the first document needs it.
    void pair(IdMap& batch_ids) {
        // The flag is set even when there is nothing to pair, so whatever is added after the first
        // call stays unpaired. All batches must be read and all primary documents scanned before
        // that call.
        if (paired) return;
        paired = true;
        // Batches choose in the order in which they were read, and a name once taken is gone for
        // the later ones, so the order of rows can change the result.
        for (const auto& batch : batches) {
            // The two numberings run in opposite directions: suffix 10 is expected as 104, suffix
            // 11 as 103.
            const std::int64_t expected = 114 - batch.suffix;
            Named* best = nullptr;
            // Pairs compare by their first part, and false sorts before true, so equal points beat
            // a closer number. For a batch with suffix 10 and 500 points, the name 106 with 500
            // points ranks (false, 2) and wins over 104 with 450 points, which ranks (true, 0).
            const auto rank = [&](const Named& n) {
                return std::pair(n.points != batch.points, std::llabs(n.suffix - expected));
            };
            for (auto& candidate : named) {
                // The type must match exactly and the number may be off by 6 at most, but never
                // above 108. Suffix 10 thus accepts 98 to 108, and suffix 7, expected as 107,
                // accepts 101 to 108.
                if (candidate.paired || candidate.suffix > 108 || std::llabs(candidate.suffix - expected) > 6 ||
                    candidate.type != batch.type)
                    continue;
                // The strict comparison keeps the earlier name when two rank the same.
                if (!best || rank(candidate) < rank(*best)) best = &candidate;
            }
            // A batch left without a partner can still be found by its own identifier, which was
            // entered when its row was made.
            if (!best) continue;
            best->paired = true;
            // Enters the documents' name for the batch beside its own, so that batch_of needs no
            // special case for these batches.
            batch_ids.set(best->legacy_id, batch.id);
        }
    }
};

/// What the batch files share while they are read.
struct BatchState {
    // Filled by the scans of the primary documents and by the rows of Davky.xml, then used by the
    // first call of batch_of.
    HistoricalBatches historical;
    /// Documents are numbered on across their nine files.
    std::int64_t documents = 0;
    /// The batch of each document, by its identifier; 0 when it has none.
    IdMap document_batches;
    /// That of the document being made.
    std::int64_t current_batch = 0;
};

using State = std::shared_ptr<BatchState>;

// Looks without creating: a map that was never filled gives the same empty answer as an unknown
// identifier.
std::optional<std::int64_t> find_in(const ImportContext& context, std::string_view map, std::string_view id) {
    const auto found = context.id_maps.find(map);
    return found == context.id_maps.end() ? std::nullopt : found->second.find(id);
}

/// The batch that the record names, else that of its document, which for a document is its parent.
std::optional<std::int64_t> batch_of(const ExportRow& row, ImportContext& context, BatchState& state) {
    // Pairing has to come before the lookup, or the first document of a historical batch would
    // miss it. The index operator creates the map if no batch was read.
    state.historical.pair(context.id_maps["davky"]);
    if (const auto batch = find_in(context, "davky", row.get("ID dávky"))) return batch;
    // A record without a batch of its own inherits one: if its "ID dokladu" names a document in
    // batch 12, it gets 12. This works only for documents already made, so a parent has to be read
    // before its children.
    const auto of_document = state.document_batches.find(row.get("ID dokladu"));
    // A stored 0 means that the document is known but has no batch, which must not pass for a
    // batch number.
    if (of_document && *of_document > 0) return of_document;
    return std::nullopt;
}

using FieldList = std::vector<std::string_view>;

/// The first of the fields that is not empty. One of blanks counts, and then converts to NULL or the default.
std::string_view first_given(const ExportRow& row, const FieldList& fields) {
    // The order of the list decides when a row fills several of its fields.
    for (const auto field : fields) {
        if (!row.get(field).empty()) return row.get(field);
    }
    return {};
}

// The closure outlives this call and keeps the field names as views, so they have to come from
// literals or other storage that lasts as long. The same holds for the functions below that take
// field names.
ColumnValue any_text(FieldList fields, std::size_t limit) {
    return [=](const ExportRow& row, ImportContext&) { return Param(text_value(first_given(row, fields), limit)); };
}

ColumnValue any_text_else(FieldList fields, std::string fallback, std::size_t limit) {
    return
        [=](const ExportRow& row, ImportContext&) { return Param(text_or(first_given(row, fields), fallback, limit)); };
}

ColumnValue any_integer(FieldList fields, Value fallback) {
    return
        [=](const ExportRow& row, ImportContext&) { return Param(integer_value(first_given(row, fields), fallback)); };
}

ColumnValue any_number(FieldList fields, Value fallback) {
    return
        [=](const ExportRow& row, ImportContext&) { return Param(number_value(first_given(row, fields), fallback)); };
}

ColumnValue date_else(std::string_view field, std::string fallback) {
    return [=](const ExportRow& row, ImportContext&) { return Param(date_value(row.get(field), fallback)); };
}

// Captures the shared pointer by value, so the state lives as long as any mapping that needs it.
ColumnValue record_batch(State state) {
    return [state](const ExportRow& row, ImportContext& context) { return Param(batch_of(row, context, *state)); };
}

// The record mappings come after all document files in the list, so the map this refers to is
// complete by then.
ColumnValue record_document() {
    return reference("davka_doklady", "ID dokladu");
}

// The number written as `id` is also entered under the old "Id" when the row is made, which lets
// the batches find their invoice. The two columns that the schema step adds are filled by the last
// two entries, so that step must stay with them.
TableMapping invoices() {
    return {
        .file = "Faktury.xml",
        .table = "faktury",
        .schema = {"ALTER TABLE `faktury` ADD COLUMN IF NOT EXISTS `splatnost_dnu` INT NULL, ADD COLUMN IF NOT EXISTS "
                   "`pojistovna_pro_tisk` VARCHAR(10) NULL"},
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("Id")},
                    {"cislo_faktury", integer("Číslo", "0")},
                    {"typ_faktury", text("Typ faktury", 20)},
                    {"pojistovna_kod", text_else("Pojišťovna", "111", 4)},
                    {"icz", text_else("IČZ", "00000000", 8)},
                    {"ico", text("IČO", 15)},
                    {"ico_odberatele", text("IČOodberatele", 15)},
                    {"datum_vystaveni", date_else("Datum vystavení", "2017-01-01")},
                    {"datum_splatnosti", date_else("Datum splatnosti", "2017-01-31")},
                    {"obdobi_od", date("Datum od")},
                    {"obdobi_do", date("Datum do")},
                    {"celkem_za_davky", number("CelkemZaDávky", "0.00")},
                    {"celkem_za_kapitaci", number("CelkemZaKapitaci", "0.00")},
                    {"castka_celkem", number("Částka", "0.00")},
                    {"druh_pece", text("Druh péče", 20)},
                    {"druh_uhrady", text("Druh úhrady", 20)},
                    {"adresa_nazev", text("Adresa Název", 150)},
                    {"adresa_ulice", text("Adresa Ulice", 150)},
                    {"adresa_psc", text("Adresa PSČ", 10)},
                    {"adresa_mesto", text("Adresa Město", 100)},
                    {"zahlavi", text("Záhlaví")},
                    {"pata", text("Pata")},
                    {"podpis", text("Podpis", 150)},
                    {"poznamka_pro_zp", text("Poznámka pro ZP")},
                    {"poznamky_interni", text("Poznámky")},
                    {"splatnost_dnu", integer("Splatnost ve dnech")},
                    {"pojistovna_pro_tisk", text("PojišťovnaProTisk", 10)}},
        .made = [](const ExportRow& row,
                   ImportContext& context) { context.id_maps["faktury"].set(row.get("Id"), context.row_number); },
    };
}

// Both the stored type and the pairing use this, so an empty "DTYP" counts as "98" in both. The
// result is compared with the two digits in a document file's name.
std::string batch_type(const ExportRow& row) {
    return text_or(trim(row.get("DTYP")), "98");
}

// Has to come after the invoices, which it refers to, and before the documents, which look up
// their batch in the map filled here.
TableMapping batches(State state) {
    return {
        .file = "Davky.xml",
        .table = "davky",
        .columns = {{"id", row_number()},
                    {"legacy_id", legacy_id("ID")},
                    {"faktura_id", reference("faktury", "ID Faktury")},
                    {"pracoviste_kod", text("Pracoviště", 20)},
                    {"pojistovna_kod",
                     [](const ExportRow& row, ImportContext&) {
                         // The insurer's code is taken from the row's own field, then from the
                         // codebook's field, and is "111" when both are blank. Trimming comes
                         // before each test, so blanks alone do not block the next choice.
                         std::string code = trim(row.get("C_Poj"));
                         if (code.empty()) code = trim(row.get("PojišťovnaZčíselníku"));
                         return Param(text_or(code, "111", 4));
                     }},
                    {"typ_vety", text_else("TYP", "D", 1)},
                    {"charakter_davky", text_else("CHAR", "P", 1)},
                    {"typ_davky",
                     [](const ExportRow& row, ImportContext&) { return Param(text_or(batch_type(row), "98", 2)); }},
                    {"icz", text_else("DICO", "00000000", 8)},
                    {"pobocka_kod", text("DPOB", 4)},
                    {"rok", integer("DROK", "1996")},
                    {"mesic", integer("DMES", "1")},
                    {"cislo_davky", integer("DCID", "1")},
                    {"pocet_dokladu", integer("DPOC", "0")},
                    {"celkem_bodu", integer("DBODY", "0")},
                    {"celkem_fin_kc", number("DFIN", "0.00")},
                    {"druh_pojisteni", text_else("DDPP", "1", 1)},
                    {"doplnek_typu", text("DDTYP", 1)},
                    {"obdobi_od", date("Od data")},
                    {"obdobi_do", date("Do data")},
                    {"hodnota_bodu", number("Hodnota bodu")},
                    {"uhrazeno_kc", number("Uhrazeno")},
                    {"uhrazeno_dne", date("Uhrazeno dne")},
                    {"predano_info", text("Předáno", 100)},
                    {"poznamky", text("Poznámky")}},
        .made =
            [state](const ExportRow& row, ImportContext& context) {
                // Enters the batch under its own identifier; a historical one gets the documents'
                // name for it later, in the pairing.
                context.id_maps["davky"].set(row.get("ID"), context.row_number);
                // The new row number goes along because the pairing later maps a name directly to
                // it. "DBODY" is the total that is compared with the sum of the documents' points.
                state->historical.add_batch(trim(row.get("ID")), context.row_number, batch_type(row),
                                            whole_or_zero(row.get("DBODY")));
            },
    };
}

/// The primary documents, which alone name the historical batches.
constexpr std::string_view primary_document_files[] = {"D98A.xml", "D90E.xml", "D81A.xml",
                                                       "D05P.xml", "D36J.xml", "D80H.xml"};
// The first file empties the table and carries the scans. The Z files follow the primary ones, so
// their documents can find a parent, and through it a batch, among those already made.
constexpr std::string_view document_files[] = {"D98A.xml", "D90E.xml", "D81A.xml", "D05P.xml", "D36J.xml",
                                               "D80H.xml", "D98Z.xml", "D90Z.xml", "D81Z.xml"};

// One shape serves all nine files. Their columns have different names, hence the lists of
// alternatives, which are tried from left to right; "HCID", "ECID" and "PCID" all end in
// `cislo_dokladu`. `first` is true for one file only, the one that empties the table and starts
// the scans.
TableMapping documents(State state, std::string_view file, bool first) {
    // Cuts off the four characters of ".xml": "D98A.xml" gives "D98A", whose last letter, "A",
    // becomes `typ_vety`.
    const std::string_view source = file.substr(0, file.size() - 4);
    TableMapping mapping{
        .file = file,
        .table = "davka_doklady",
        .emptied = first,
        .columns =
            {// Evaluated first for each row, so the columns after it see the row's own number.
             {"id", [state](const ExportRow&, ImportContext&) { return Param(++state->documents); }},
             {"legacy_id", legacy_id("ID")},
             {"davka_id",
              [state](const ExportRow& row, ImportContext& context) {
                  // The result is kept in the state because the `made` step below stores it for
                  // the document's children. There 0 stands for no batch, while the column gets an
                  // empty parameter instead.
                  state->current_batch = batch_of(row, context, *state).value_or(0);
                  return state->current_batch > 0 ? Param(state->current_batch) : Param();
              }},
             {"nadrazeny_doklad_id", reference("davka_doklady", "ID dokladu")},
             {"zdrojova_tabulka_fm", fixed(std::string(source))},
             {"typ_vety", fixed(std::string(source.substr(source.size() - 1)))},
             {"cislo_dokladu", any_integer({"HCID", "ECID", "PCID"}, "0")},
             {"cislo_listu", any_integer({"HSTR", "ESTR"}, "1")},
             {"pocet_listu", any_integer({"HPOC", "EPOC"}, "1")},
             {"poradi_v_davce", any_integer({"HPOR", "EPOR", "PPOR"}, "1")},
             {"pojistovna_kod", any_text({"HCPO", "ECPO", "PCPO"}, 4)},
             {"typ_pripojisteni", any_text({"HTPP", "ETPP"}, 1)},
             {"icp", any_text_else({"HICO", "EICO", "PICO", "HICP"}, "", 8)},
             {"variabilni_symbol", any_text({"HVAR", "EVAR", "PVAR"}, 6)},
             {"odbornost_kod", any_text_else({"HODB", "EODB", "PODB"}, "", 3)},
             {"cislo_pojistence", any_text({"HROD", "EROD"}, 20)},
             {"zakladni_diagnoza", any_text({"HZDG", "EZDG"}, 10)},
             {"icp_zadatele", any_text({"EICZ", "HICZ"}, 8)},
             {"vs_zadatele", text("EVARZ", 6)},
             {"odbornost_zadatele", text("EODZ", 3)},
             {"datum_pozadavku", date("EDAT")},
             {"kod_druhu_dopravy", text("HKOD", 2)},
             {"pausal_doprava_kc", number("VKC")},
             {"rok_registrace", integer("HROK")},
             {"mesic_registrace", integer("HMES")},
             {"celkem_cena_kc", any_number({"HCCEL", "ECCEL", "PHCEL", "HCEL"}, "0.00")},
             {"celkem_body", any_integer({"HCBOD", "ECBOD", "PCBOD", "HBOD"}, "0")}},
        .made =
            [state](const ExportRow& row, ImportContext& context) {
                // This is the running number that the `id` column has just used, not
                // context.row_number, because the numbering goes on from file to file.
                const auto id = state->documents;
                context.id_maps["davka_doklady"].set(row.get("ID"), id);
                // Stored even when it is 0; batch_of tells that apart from a real batch.
                state->document_batches.set(row.get("ID"), state->current_batch);
                // The codes collected here are written to the codebook by the last mapping of the
                // list.
                context.diagnoses.add(row.get_any({"HZDG", "EZDG"}));
            },
    };
    if (first) {
        // The historical batches are paired from the points of all their documents, so those are summed first.
        for (const auto primary : primary_document_files) {
            // Takes the two digits after the "D", so "D98A.xml" gives "98", the form in which
            // batch_type gives the type of a batch.
            const std::string type(primary.substr(1, 2));
            mapping.scans.push_back({primary, [state, type](const ExportRow& row, ImportContext&) {
                                         // Trimmed just as the identifier is in the batches'
                                         // `made` step, so that stray blanks cannot hide the
                                         // prefix.
                                         state->historical.add_document(
                                             trim(row.get("ID dávky")), type,
                                             whole_or_zero(row.get_any({"HCBOD", "ECBOD", "PCBOD"})));
                                     }});
        }
    }
    return mapping;
}

/// The first file of a record table empties it; the others add to it.
void add_records(std::vector<TableMapping>& mappings, std::initializer_list<std::string_view> files,
                 const TableMapping& shape) {
    bool first = true;
    for (const auto file : files) {
        // Each file gets its own copy of the shape, but the copied closures still point to the
        // same BatchState. `file` and `emptied` are overwritten here, so callers leave them out.
        TableMapping mapping = shape;
        mapping.file = file;
        mapping.emptied = first;
        first = false;
        mappings.push_back(std::move(mapping));
    }
}

/// The record's diagnosis joins the codebook's, without a name.
std::function<void(const ExportRow&, ImportContext&)> harvest(std::string_view field) {
    // The closure keeps only a view of the field name, so callers pass a literal.
    return [field](const ExportRow& row, ImportContext& context) { context.diagnoses.add(row.get(field)); };
}

}  // namespace

std::vector<TableMapping> batch_mappings() {
    // All the closures below share this one object; a second one would cut the records off from
    // the batches of their documents.
    const State state = std::make_shared<BatchState>();
    std::vector<TableMapping> mappings;
    mappings.push_back(invoices());
    mappings.push_back(batches(state));
    bool first = true;
    // Every file gets a mapping of its own, but the numbering and the remembered batches run
    // through all of them.
    for (const auto file : document_files) {
        mappings.push_back(documents(state, file, first));
        first = false;
    }
    // Here and in the record tables below, `typ_vety` is fixed to the last letter of the file
    // names, and the document and batch are found through the maps filled earlier. No `id` is
    // written, since no mapping in this list refers to these rows. A procedure without a code is
    // passed over and reported with the given reason.
    add_records(mappings, {"D98V.xml", "D90V.xml", "D05V.xml", "D81V.xml"},
                {.table = "davka_vykony",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("V")},
                             {"datum_vykonu", date("VDAT")},
                             {"kod_vykonu", text_else("VKOD", "", 5)},
                             {"pocet", integer("VPOC", "1")},
                             {"odbornost", text("VODB", 3)},
                             {"body", integer("VBOD")},
                             {"diagnoza", text("VDIA", 10)},
                             {"cislo_pojistence", text("VROD", 20)},
                             {"kvadrant", text("VKVA", 1)},
                             {"zub", text("VZUB", 1)}},
                 .keep = [](const ExportRow& row, const ImportContext&) { return !trim_view(row.get("VKOD")).empty(); },
                 .skipped = because("výkon dokladu bez kódu: nepřevzat"),
                 .made = harvest("VDIA")});
    // These rows are themselves diagnoses, so the code that is stored is also the one that is
    // gathered for the codebook.
    add_records(mappings, {"D98G.xml", "D90G.xml", "D81G.xml"},
                {.table = "davka_diagnozy",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("G")},
                             {"kod_diagnozy", text_else("GCIS", "", 10)}},
                 .made = harvest("GCIS")});
    add_records(mappings, {"D98L.xml", "D90L.xml", "D81L.xml"},
                {.table = "davka_polozky_l",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("L")},
                             {"datum_podani", date("LDAT")},
                             {"skupina_ltpr", text_else("LTPR", "1", 1)},
                             {"kod_polozky", text_else("LKOD", "", 10)},
                             {"mnozstvi", number("LMNO", "1.000")},
                             {"uhrada_kc", number("LFIN", "0.00")},
                             {"zvysena_uhrada", text("LZVL", 1)},
                             {"diagnoza", text("LVDG", 10)},
                             {"kvadrant", text("LKVA", 1)},
                             {"zub", text("LZUB", 1)}}});
    // This export supplies no insured person's number for these rows, so the column is set to
    // nothing explicitly.
    add_records(mappings, {"D98N.xml"},
                {.table = "davka_nahrady",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("N")},
                             {"typ_nahrady", text_else("NTYP", "", 5)},
                             {"cislo_pojistence", fixed(std::nullopt)}}});
    add_records(mappings, {"D36V.xml"},
                {.table = "davka_doprava",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("V")},
                             {"datum", date("VDAT")},
                             {"km", integer("VKM", "0")},
                             {"cislo_pojistence", text("VROD", 20)},
                             {"pojistovna_kod", text("VCPO", 4)},
                             {"kod_nahrady", text("VKN", 2)},
                             {"odkud_id_uir", text("OIDADR", 10)},
                             {"odkud_typ_adr", integer("OTYPADR", "0")},
                             {"odkud_obec", text("ODKUD1", 30)},
                             {"odkud_ulice", text("ODKUD2", 30)},
                             {"odkud_psc", text("OPSC", 5)},
                             {"kam_id_uir", text("KIDADR", 10)},
                             {"kam_typ_adr", integer("KTYPADR", "0")},
                             {"kam_obec", text("KAM1", 30)},
                             {"kam_ulice", text("KAM2", 30)},
                             {"kam_psc", text("KPSC", 5)},
                             {"cena_kc", number("Kč")}}});
    // Missing names and numbers become empty text, while a missing date or price is given no
    // default.
    add_records(mappings, {"D80I.xml"},
                {.table = "davka_registrace",
                 .columns = {{"legacy_id", legacy_id("ID")},
                             {"doklad_id", record_document()},
                             {"davka_id", record_batch(state)},
                             {"typ_vety", fixed("I")},
                             {"poradi_radku", integer("IPOR", "1")},
                             {"cislo_pojistence", text_else("ICIP", "", 20)},
                             {"prijmeni", text_else("IPRI", "", 50)},
                             {"jmeno", text_else("IJME", "", 50)},
                             {"datum_registrace", date("IDAT")},
                             {"cena_kapitace_kc", number("Cena")}}});
    // Has no file of its own and must stay last, because its rows are the diagnoses collected
    // while the others were made. The table is not emptied, and INSERT IGNORE passes over a code
    // that is already there, so existing names are not overwritten.
    mappings.push_back({
        .table = "cis_mkn10",
        .emptied = false,
        .verb = "INSERT IGNORE INTO",
        // The values come from `gathered`.
        .columns = {{"kod", {}},
                    {"znak_hvezdicka", {}},
                    {"pohlavi_omezeni", {}},
                    {"vek_od", {}},
                    {"vek_do", {}},
                    {"nazev", {}}},
        .gathered =
            [](const ImportContext& context) {
                std::vector<Params> rows;
                // The values go by position and have to follow `columns`: the code, four empty
                // ones, the name. A code that came without a name gets itself as the name, so
                // "I10" is stored as "I10" in both places.
                for (const auto& [code, name] : context.diagnoses.entries())
                    rows.push_back(
                        {text_or(code, "", 10), Param(), Param(), Param(), Param(), text_or(name, code, 255)});
                return rows;
            },
    });
    return mappings;
}

}  // namespace talvoran::legacy_import
