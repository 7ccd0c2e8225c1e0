/*
 * Reads a user's stored choices for building batches and turns freely written text into lists of
 * codes. get_user_billing_batch_prefs looks for the named user, then the first user in the table,
 * then uses built-in values, and hands the stored text to the four readers. Each reader splits it
 * with pieces_of, skips what it doesn't recognize and keeps first occurrences in order. Three of
 * them supply a default for an empty result; the workplace reader leaves that to the caller, which
 * can ask the database. The queries need the columns that ensure_user_choice_columns adds.
 */
#include "features/billing/batch_preferences.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "features/settings/system_parameters.h"

namespace talvoran::billing {
namespace {

// The stored text as it is, before the readers interpret it.
struct StoredChoice {
    std::string username;
    std::string insurers;
    std::string types;
    std::string kinds;
    std::string workplaces;

    void describe(Fields& f) {
        f.field("username", username);
        f.field("insurers", insurers);
        f.field("types", types);
        f.field("kinds", kinds);
        f.field("workplaces", workplaces);
    }
};

constexpr std::string_view choice_select = R"(SELECT COALESCE(username, '') AS username,
    COALESCE(vyber_pojistoven_davky, '') AS insurers, COALESCE(vyber_typu_davek, '') AS types,
    COALESCE(vyber_typu_pojisteni_davky, '') AS kinds, COALESCE(vyber_pracovist_davky, '') AS workplaces
FROM uzivatele)";

// Line breaks, commas and semicolons all separate, so "111, 201;205" gives three pieces. No piece
// is empty, which read_insurance_kinds relies on when it looks at piece[0].
std::vector<std::string> pieces_of(std::string_view stored) {
    std::string separated(stored);
    for (char& c : separated) {
        if (c == '\r' || c == ',' || c == ';') c = '\n';
    }
    std::vector<std::string> pieces;
    for (const std::string_view piece : split(separated, '\n')) {
        if (std::string trimmed = trim(piece); !trimmed.empty()) pieces.push_back(std::move(trimmed));
    }
    return pieces;
}

std::string first_word(std::string_view piece) {
    const auto words = split_whitespace(piece);
    return words.empty() ? std::string() : std::string(words.front());
}

template <class T>
void add_once(std::vector<T>& list, T value) {
    if (std::ranges::find(list, value) == list.end()) list.push_back(std::move(value));
}

// The tests run from top to bottom and the first match wins, so a word can outrank a number tested
// later: "90 ambulant" gives "98". Words are matched in lower case, and unrecognized text gives
// nothing.
std::optional<std::string> batch_type_of(const std::string& piece) {
    const std::string lower = to_lower(piece);
    const bool prefixes = char_count(piece) > 1;
    const auto starts = [&](std::string_view a, std::string_view b = {}) {
        // Any text starts with an empty string, so without the check on `b` a call with one
        // prefix, such as starts("81"), would match every longer piece.
        return prefixes && (piece.starts_with(a) || (!b.empty() && piece.starts_with(b)));
    };
    if (contains(lower, "jednodenn") || lower == "jp") return "JP";
    if (starts("98", "01") || contains(lower, "ambulant")) return "98";
    if (starts("81") || contains(lower, "stomat")) return "81";
    if (starts("90", "02") || contains(lower, "vyžádan") || contains(lower, "vyzadan")) return "90";
    if (starts("36") || contains(lower, "návštěv") || contains(lower, "navstev") || contains(lower, "doprav")) {
        return "36";
    }
    // A lone "5" is accepted as "05", which the two-character prefix would miss.
    if (starts("05") || piece == "5" || contains(lower, "nepravidel")) return "05";
    if (starts("80") || contains(lower, "kapita")) return "80";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> read_insurer_codes(std::string_view stored) {
    std::vector<std::string> codes;
    for (const std::string& piece : pieces_of(stored)) {
        const std::string word = first_word(piece);
        // These spellings all collapse into "111", so "6000" and "111" together give one entry.
        // Any other word needs exactly three leading digits: "201" is kept, "2010" is skipped.
        if (word == "6000" || word == "7600" || word.starts_with("111")) {
            add_once(codes, std::string("111"));
        } else if (std::string digits = leading_digits(word); digits.size() == 3) {
            add_once(codes, std::move(digits));
        }
    }
    if (codes.empty()) codes.emplace_back("111");
    return codes;
}

std::vector<std::string> read_batch_types(std::string_view stored) {
    std::vector<std::string> types;
    for (const std::string& piece : pieces_of(stored)) {
        if (auto type = batch_type_of(piece)) add_once(types, std::move(*type));
    }
    if (types.empty()) types.emplace_back("98");
    return types;
}

std::vector<std::string> read_insurance_kinds(std::string_view stored) {
    std::vector<std::string> kinds;
    for (const std::string& piece : pieces_of(stored)) {
        // Only the first character counts, so a kind may be followed by a description: "3 - text"
        // gives "3".
        if (piece[0] >= '1' && piece[0] <= '4') add_once(kinds, std::string(1, piece[0]));
    }
    if (kinds.empty()) kinds.emplace_back("1");
    return kinds;
}

std::vector<std::int64_t> read_workplace_ids(std::string_view stored) {
    std::vector<std::int64_t> ids;
    for (const std::string& piece : pieces_of(stored)) {
        const auto id = parse_integer(first_word(piece));
        // Text that isn't a number and ids below 1 are skipped.
        if (id && *id >= 1) add_once(ids, *id);
    }
    return ids;
}

// The columns allow NULL, and choice_select turns NULL into an empty string to fit the plain
// strings of StoredChoice.
void ensure_user_choice_columns(const Db& db) {
    db.ensure_once("billing.user_choice_columns", {R"(ALTER TABLE uzivatele
        ADD COLUMN IF NOT EXISTS vyber_pojistoven_davky TEXT NULL,
        ADD COLUMN IF NOT EXISTS vyber_typu_davek TEXT NULL,
        ADD COLUMN IF NOT EXISTS vyber_typu_pojisteni_davky TEXT NULL,
        ADD COLUMN IF NOT EXISTS vyber_pracovist_davky TEXT NULL)"});
}

UserBillingBatchPrefs get_user_billing_batch_prefs(Call& call, const std::optional<std::string>& username) {
    const std::string name = trim(username.value_or(""));
    const Db db = call.db("MariaDB není připojena.");
    // The built-in administrator's preset; it fills blanks only.
    db.try_execute(R"(UPDATE uzivatele SET
        vyber_pojistoven_davky = COALESCE(NULLIF(TRIM(vyber_pojistoven_davky), ''), '111'),
        vyber_typu_davek = COALESCE(NULLIF(TRIM(vyber_typu_davek), ''), '80'),
        vyber_typu_pojisteni_davky = COALESCE(NULLIF(TRIM(vyber_typu_pojisteni_davky), ''), '1'),
        vyber_pracovist_davky = COALESCE(NULLIF(TRIM(vyber_pracovist_davky), ''), '1\n2\n3')
        WHERE LOWER(username) = 'talvoran')");

    std::optional<StoredChoice> choice;
    // A blank name skips this search. A failed query leaves `choice` empty, just like an unknown
    // user, so the next step covers both.
    if (!name.empty()) {
        failure_of([&] {
            choice =
                db.first<StoredChoice>(std::string(choice_select) + " WHERE LOWER(username) = LOWER(?) LIMIT 1", name);
        });
    }
    // Borrows the choices of the user with the lowest id. The returned username is then that
    // user's, not the requested one.
    if (!choice) {
        failure_of([&] { choice = db.first<StoredChoice>(std::string(choice_select) + " ORDER BY id ASC LIMIT 1"); });
    }
    // Reached when there are no users or both queries failed; only here is the requested name
    // passed back as it came.
    const StoredChoice stored = choice.value_or(StoredChoice{name, "111", "98", "1", "1\n2\n3"});

    UserBillingBatchPrefs prefs{.username = stored.username,
                                .insurer_codes = read_insurer_codes(stored.insurers),
                                .batch_types = read_batch_types(stored.types),
                                .insurance_kinds = read_insurance_kinds(stored.kinds),
                                .workplace_ids = read_workplace_ids(stored.workplaces)};
    // With nothing usable stored, all workplaces in the table are chosen, and 1, 2 and 3 if the
    // table is empty or can't be read.
    if (prefs.workplace_ids.empty()) {
        failure_of([&] {
            prefs.workplace_ids = db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pracoviste ORDER BY id");
        });
        if (prefs.workplace_ids.empty()) prefs.workplace_ids = {1, 2, 3};
    }
    prefs.vzp_dr_version = settings::ensure_vzp_dr_version(db);
    return prefs;
}

}  // namespace talvoran::billing
