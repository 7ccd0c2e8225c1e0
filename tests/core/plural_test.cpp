#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "core/plural.h"

namespace talvoran {
namespace {

using testing::IsEmpty;

TEST(Plural, TheWordAgreesWithTheCount) {
    const CountForms result{"výsledek", "výsledky", "výsledků"};
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {0, "0 výsledků"},   {1, "1 výsledek"},   {2, "2 výsledky"},   {4, "4 výsledky"},  {5, "5 výsledků"},
        {11, "11 výsledků"}, {21, "21 výsledků"}, {-1, "-1 výsledek"}, {-3, "-3 výsledky"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(counted(count, result), text) << count;
    EXPECT_EQ(plural_form(1, {"Importován", "Importovány", "Importováno"}), "Importován");
    EXPECT_EQ(plural_form(3, {"Importován", "Importovány", "Importováno"}), "Importovány");
    EXPECT_EQ(plural_form(0, {"Importován", "Importovány", "Importováno"}), "Importováno");
}

// Words that follow a value in a text without agreeing with it: verbs, adverbs, prepositions, abbreviations (which do
// not decline), and the English of the argument decoder's messages. A noun or an adjective after a count comes from
// `counted` or `plural_form`.
const std::set<std::string, std::less<>> unbound = {
    "a",         "i",        "k",           "ke",         "s",    "v",      "z",        "ze",         "ve",
    "do",        "na",       "po",          "pro",        "se",   "u",      "až",       "již",        "aktuálně",
    "mezitím",   "je",       "má",          "nemá",       "není", "běží",   "obsahuje", "neobsahuje", "neuvádí",
    "nepřijímá", "nepřijal", "neodpověděl", "byl",        "byla", "bylo",   "nebyl",    "nebyla",     "proběhla",
    "selhal",    "selhala",  "selhalo",     "dokl",       "at",   "cannot", "column",   "elements",   "has",
    "is",        "missing",  "not",         "parameters", "with",
};

// Texts where what follows a placeholder is no count: the older program's numbered field names, and the words of a
// list's refusal that name the list ("z dokladu odebrala", "formulář zavřete").
const std::pair<std::string_view, std::string_view> kept_word_for_word[] = {
    {"settings_mappings.cpp", "Název pole {"},
    {"settings_mappings.cpp", "Název pole{} pobyty"},
    {"compared_list.cpp", "mezitím jiná stanice {} odebrala"},
    {"compared_list.cpp", "nebo {} zavřete a otevřete znovu"},
};

struct Literal {
    std::string text;
    int line = 0;
    bool after_plus = false;
};

/// The string literals of a source, adjacent ones joined as the compiler joins them; raw literals (SQL, scripts) are
/// left out.
std::vector<Literal> literals_of(const std::string& source) {
    std::vector<Literal> found;
    int line = 1;
    std::size_t at = 0;
    bool joining = false;
    std::size_t after_last = 0;
    while (at < source.size()) {
        const char c = source[at];
        if (c == '\n') ++line;
        if (c == '/' && at + 1 < source.size() && source[at + 1] == '/') {
            at = source.find('\n', at);
            continue;
        }
        if (c == '\'') {  // a character literal
            at += source[at + 1] == '\\' ? 4 : 3;
            continue;
        }
        if (c == 'R' && at + 1 < source.size() && source[at + 1] == '"') {
            const std::size_t open = source.find('(', at);
            const std::string close = ")" + source.substr(at + 2, open - at - 2) + "\"";
            const std::size_t end = source.find(close, open);
            line += int(std::count(source.begin() + long(at), source.begin() + long(end), '\n'));
            at = end + close.size();
            joining = false;
            continue;
        }
        if (c != '"') {
            if (!std::isspace(static_cast<unsigned char>(c))) joining = false;
            ++at;
            continue;
        }
        std::string text;
        for (++at; at < source.size() && source[at] != '"'; ++at) {
            if (source[at] == '\\') text += source[at++];
            text += source[at];
        }
        ++at;
        if (joining && source.find_first_not_of(" \t\n", after_last) == at - text.size() - 2) {
            found.back().text += text;
        } else {
            const std::size_t before = source.find_last_not_of(" \t\n", at - text.size() - 3);
            found.push_back({text, line, before != std::string::npos && source[before] == '+'});
        }
        joining = true;
        after_last = at;
    }
    return found;
}

/// Each place where a text writes a value (a placeholder, or what stands before a `+`) before a word.
std::vector<std::string> words_after_values(const std::filesystem::path& file, const std::string& root) {
    std::ifstream in(file);
    std::stringstream source;
    source << in.rdbuf();
    std::vector<std::string> found;
    // A word of small letters: capitals begin a sentence, SQL or a code.
    static const std::regex placeholder(R"re((\{[0-9]*(:[^}]*)?\}|^) ([a-z\xc3-\xc5][^\s.,;:!?()"'{}/]*))re");
    static const std::regex sql(R"(\b(SELECT|FROM|WHERE|DELETE|UPDATE|INSERT|JOIN)\b)");
    for (const auto& literal : literals_of(source.str())) {
        const bool kept =
            std::any_of(std::begin(kept_word_for_word), std::end(kept_word_for_word), [&](const auto& text) {
                return file.filename() == text.first && literal.text.find(text.second) != std::string::npos;
            });
        if (kept || std::regex_search(literal.text, sql)) continue;
        for (std::sregex_iterator match(literal.text.begin(), literal.text.end(), placeholder), end; match != end;
             ++match) {
            if ((*match)[1].length() == 0 && !literal.after_plus) continue;
            if (match->position() > 0 && literal.text[std::size_t(match->position()) - 1] == '{') continue;  // "{{"
            const std::string word = (*match)[3];
            if (unbound.contains(word)) continue;
            // The pattern reads bytes: an accented capital shares its first byte with small letters.
            static const std::string_view capitals[] = {"Á", "Č", "Ď", "É", "Ě", "Í", "Ň", "Ó",
                                                        "Ř", "Š", "Ť", "Ú", "Ů", "Ý", "Ž"};
            if (std::ranges::any_of(capitals, [&](std::string_view capital) { return word.starts_with(capital); }))
                continue;
            found.push_back(
                fmt::format("{}:{}: {}", std::filesystem::relative(file, root).string(), literal.line, match->str()));
        }
    }
    return found;
}

TEST(Plural, TheProgramWritesNoCountBeforeAWordButThroughItsForms) {
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TALVORAN_NATIVE_SOURCES)) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        ++files;
        for (auto& each : words_after_values(entry.path(), TALVORAN_NATIVE_SOURCES)) found.push_back(std::move(each));
    }
    EXPECT_GT(files, 300);
    EXPECT_THAT(found, IsEmpty());
}

}  // namespace
}  // namespace talvoran
