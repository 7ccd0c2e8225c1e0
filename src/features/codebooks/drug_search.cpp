#include "features/codebooks/drug_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/text.h"
#include "db/transaction.h"
#include "features/codebooks/agency_drug_terms.h"

namespace talvoran::codebooks {
namespace {

/// A character as the collation tells it apart from others: LIKE takes two characters for one when their weights
/// are equal, and never looks at two together.
using Letter = std::uint32_t;

/// The letters of every character met so far, by collation; the server gives each character's weights once.
class Alphabet {
public:
    /// Appends the letters of each text to `letters` and its length to `lengths`. Gives whether every letter of the
    /// texts weighs nothing, as a text that the collation takes for the empty one.
    bool spell(const Db& db, const std::string& collation, const std::vector<std::string_view>& texts,
               std::vector<Letter>& letters, std::vector<std::size_t>& lengths) {
        const std::lock_guard lock(mutex_);
        Spelling& spelling = spellings_[collation];
        if (spelling.by_weights.empty()) spelling.by_weights.emplace("", 0);
        std::vector<std::string> unknown;
        for (const std::string_view text : texts) {
            for (std::string_view rest = text; !rest.empty();) {
                const std::string_view before = rest;
                const char32_t c = take_char(rest);
                if (spelling.letters.contains(c)) continue;
                spelling.letters.emplace(c, 0);  // until the server has weighed it
                unknown.emplace_back(before.substr(0, before.size() - rest.size()));
            }
        }
        learn(db, collation, spelling, unknown);
        bool weightless = true;
        for (const std::string_view text : texts) {
            std::size_t length = 0;
            for (std::string_view rest = text; !rest.empty(); ++length) {
                const Letter letter = spelling.letters.at(take_char(rest));
                weightless = weightless && letter == 0;
                letters.push_back(letter);
            }
            lengths.push_back(length);
        }
        return weightless;
    }

private:
    struct Spelling {
        std::unordered_map<char32_t, Letter> letters;
        /// Letter 0 is that of the characters that weigh nothing.
        std::map<std::string, Letter> by_weights;
    };

    /// Asks the server for the weights of `characters`, some at a time.
    static void learn(const Db& db, const std::string& collation, Spelling& spelling,
                      const std::vector<std::string>& characters) {
        constexpr std::size_t batch = 100;
        for (std::size_t from = 0; from < characters.size(); from += batch) {
            const std::size_t to = std::min(characters.size(), from + batch);
            std::string sql;
            Params params;
            for (std::size_t i = from; i < to; ++i) {
                sql += fmt::format("{}SELECT {}, HEX(WEIGHT_STRING(CONVERT(? USING utf8mb4) COLLATE {}))",
                                   i > from ? " UNION ALL " : "", i, collation);
                params.push_back(characters[i]);
            }
            db.each_row(sql, params, [&](const Row& row) {
                const auto [at, weights] = row.as<std::tuple<std::int64_t, std::string>>();
                std::string_view bytes = characters[static_cast<std::size_t>(at)];
                const auto [letter, added] =
                    spelling.by_weights.emplace(weights, static_cast<Letter>(spelling.by_weights.size()));
                spelling.letters[take_char(bytes)] = letter->second;
            });
        }
    }

    std::mutex mutex_;
    std::map<std::string, Spelling> spellings_;
};

Alphabet& alphabet() {
    static Alphabet one;
    return one;
}

/// The agency's list in the searches' order, its three matched texts as letters.
struct HeldList {
    std::string stamps;
    std::string collation;
    struct Drug {
        std::uint32_t at = 0;
        std::uint16_t lengths[3] = {};
        bool prescribable = false;
        bool blue_stripe = false;
    };
    std::vector<std::string> codes;
    std::vector<Drug> drugs;
    std::vector<Letter> letters;
    std::int64_t blue_stripe_count = 0;
};

std::mutex held_mutex;
std::shared_ptr<const HeldList> held;

// The two lists' stamps, and when their tables were made: a restore makes them anew, also from a backup of before the
// stamps, whose stamps it keeps.
constexpr std::string_view stamps_query =
    "SELECT CONCAT(GROUP_CONCAT(CONCAT(tabulka, ':', razitko) ORDER BY tabulka SEPARATOR ' '), ' ', "
    "(SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, ':', COALESCE(CREATE_TIME, '')) ORDER BY TABLE_NAME SEPARATOR ' ') "
    "FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('cis_sukl_lp', "
    "'cis_vzp_leky'))) FROM ciselniky_razitka WHERE tabulka IN ('cis_sukl_lp', 'cis_vzp_leky') HAVING COUNT(*) = 2";

/// The one collation of the three matched columns, or nothing when they differ or are not of utf8mb4.
std::optional<std::string> matched_collation(const Db& db) {
    const auto collations = db.all<std::tuple<std::optional<std::string>>>(
        "SELECT COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME = 'cis_sukl_lp' AND COLUMN_NAME IN ('kod_sukl', 'nazev', 'atc_who')");
    if (collations.size() != 3) return std::nullopt;
    const auto& first = std::get<0>(collations.front());
    if (!first || !first->starts_with("utf8mb4_")) return std::nullopt;
    if (!std::all_of(first->begin(), first->end(), [](char c) { return is_ascii_alnum(c) || c == '_'; }))
        return std::nullopt;
    for (const auto& [collation] : collations)
        if (collation != first) return std::nullopt;
    return first;
}

std::shared_ptr<const HeldList> load(const Db& db, std::string stamps) {
    auto list = std::make_shared<HeldList>();
    list->stamps = std::move(stamps);
    const auto collation = matched_collation(db);
    if (!collation) return nullptr;
    list->collation = *collation;
    std::vector<std::string> texts;
    db.each_row("SELECT s.kod_sukl, s.nazev, COALESCE(s.atc_who, ''), (" PRESCRIPTION_CONDITION
                ") IS TRUE, (" BLUE_STRIPE_CONDITION ") IS TRUE FROM " AGENCY_FROM " ORDER BY " AGENCY_ORDER,
                {}, [&](const Row& row) {
                    auto [code, name, atc, prescribable, blue] =
                        row.as<std::tuple<std::string, std::string, std::string, bool, bool>>();
                    list->codes.push_back(code);
                    list->drugs.push_back({.prescribable = prescribable, .blue_stripe = blue});
                    texts.push_back(std::move(code));
                    texts.push_back(std::move(name));
                    texts.push_back(std::move(atc));
                });
    std::vector<std::size_t> lengths;
    alphabet().spell(db, list->collation, {texts.begin(), texts.end()}, list->letters, lengths);
    std::size_t at = 0;
    for (std::size_t i = 0; i < list->drugs.size(); ++i) {
        HeldList::Drug& drug = list->drugs[i];
        drug.at = static_cast<std::uint32_t>(at);
        for (std::size_t j = 0; j < 3; ++j) {
            drug.lengths[j] = static_cast<std::uint16_t>(lengths[i * 3 + j]);
            at += lengths[i * 3 + j];
        }
    }
    list->blue_stripe_count = db.one<std::int64_t>(BLUE_STRIPE_COUNT);
    return list;
}

/// The list held for `stamps`, read within the caller's snapshot when the one held is older.
std::shared_ptr<const HeldList> current_list(const Db& db, const std::string& stamps) {
    const std::lock_guard lock(held_mutex);
    if (!held || held->stamps != stamps) held = load(db, stamps);
    return held;
}

bool contains(std::span<const Letter> text, std::span<const Letter> word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end()) != text.end();
}

}  // namespace

void ensure_codebook_stamps(const Db& db) {
    db.run_once("codebooks.stamps", [&] {
        db.execute(
            "INSERT IGNORE INTO ciselniky_razitka (tabulka, razitko) VALUES ('cis_sukl_lp', UUID()), "
            "('cis_vzp_leky', UUID())");
        // After a restore or an import this workstation reads the lists again whatever they hold; the others tell a
        // restore by its tables made anew.
        const std::lock_guard lock(held_mutex);
        held.reset();
    });
}

void hold_agency_drugs(const Db& db) {
    // A database whose lists the program never loaded nor searched is left as it is.
    if (!db.exists("SELECT 1 FROM ciselniky_razitka")) return;
    ensure_codebook_stamps(db);
    Transaction snapshot(db);
    if (const auto stamps = db.first<std::string>(stamps_query)) current_list(db, *stamps);
    snapshot.commit();
}

void stamp_codebook(const Db& db, std::string_view table) {
    db.execute("REPLACE INTO ciselniky_razitka (tabulka, razitko) VALUES (?, UUID())", table);
}

std::optional<HeldDrugSearch> search_held_drugs(const Db& db, bool blue_stripe, const std::string& query,
                                                std::int64_t limit, std::string_view display) {
    // What the server alone can match goes to it.
    if (query.find_first_of("%_\\") != std::string::npos) return std::nullopt;
    ensure_codebook_stamps(db);
    // The stamps, the list and the rows shown are read at one moment.
    Transaction snapshot(db);
    const auto stamps = db.first<std::string>(stamps_query);
    if (!stamps) return std::nullopt;
    const auto list = current_list(db, *stamps);
    if (!list) return std::nullopt;
    HeldDrugSearch found;
    if (list->drugs.empty()) {
        found.agency_list_empty = true;
        return found;
    }
    found.total_count = blue_stripe ? list->blue_stripe_count : static_cast<std::int64_t>(list->drugs.size());

    std::vector<Letter> word;
    std::vector<std::size_t> spelled;
    // A text of letters that weigh nothing is the empty text to the server, which then matches every drug.
    if (alphabet().spell(db, list->collation, {query}, word, spelled) && !word.empty()) return std::nullopt;
    std::vector<std::size_t> hits;
    const std::span<const Letter> letters(list->letters);
    for (std::size_t i = 0; i < list->drugs.size() && hits.size() < static_cast<std::size_t>(limit); ++i) {
        const HeldList::Drug& drug = list->drugs[i];
        if (!(blue_stripe ? drug.blue_stripe : drug.prescribable)) continue;
        bool matches = word.empty();
        std::size_t at = drug.at;
        for (const std::uint16_t length : drug.lengths) {
            matches = matches || contains(letters.subspan(at, length), word);
            at += length;
        }
        if (matches) hits.push_back(i);
    }
    if (!hits.empty()) {
        std::string sql = fmt::format("{} WHERE s.kod_sukl IN (", display);
        Params codes;
        for (const std::size_t hit : hits) {
            sql += codes.empty() ? "?" : ", ?";
            codes.push_back(list->codes[hit]);
        }
        sql += ")";
        std::unordered_map<std::string, CodebookSearchRow> shown;
        db.each_row(sql, codes, [&](const Row& row) {
            auto drug = row.as<CodebookSearchRow>();
            shown.emplace(drug.code, std::move(drug));
        });
        for (const std::size_t hit : hits) {
            if (const auto row = shown.find(list->codes[hit]); row != shown.end())
                found.rows.push_back(std::move(row->second));
        }
    }
    snapshot.commit();
    return found;
}

}  // namespace talvoran::codebooks
