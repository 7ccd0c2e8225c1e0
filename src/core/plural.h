#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Czech words agree with the count before them: 1 soubor, 2–4 soubory, 0 and 5 or more souborů.
namespace talvoran {

/// The forms of a word (a noun, an adjective, a verb or a whole phrase) for one, for two to four and for the rest.
struct CountForms {
    std::string_view one;
    std::string_view few;
    std::string_view many;
};

/// The form that agrees with the count.
std::string_view plural_form(std::int64_t count, const CountForms& forms);

/// The count and its word: "1 výsledek", "3 výsledky", "5 výsledků".
std::string counted(std::int64_t count, const CountForms& forms);

/// The nouns that the program's summaries count.
namespace nouns {
inline constexpr CountForms patient{"pacient", "pacienti", "pacientů"};
inline constexpr CountForms visit{"návštěva", "návštěvy", "návštěv"};
inline constexpr CountForms procedure{"výkon", "výkony", "výkonů"};
inline constexpr CountForms prescription{"recept", "recepty", "receptů"};
inline constexpr CountForms document{"dokument", "dokumenty", "dokumentů"};
inline constexpr CountForms batch{"dávka", "dávky", "dávek"};
inline constexpr CountForms invoice{"faktura", "faktury", "faktur"};
inline constexpr CountForms codebook{"číselník", "číselníky", "číselníků"};
inline constexpr CountForms record{"záznam", "záznamy", "záznamů"};
inline constexpr CountForms item{"položka", "položky", "položek"};
}  // namespace nouns

}  // namespace talvoran
