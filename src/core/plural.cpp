/*
 * Chooses a word's form by the count's absolute value: -3 takes `few` as 3 does, while `counted`
 * still prints the minus.
 */
#include "core/plural.h"

#include <fmt/format.h>

namespace talvoran {

std::string_view plural_form(std::int64_t count, const CountForms& forms) {
    const std::int64_t n = count < 0 ? -count : count;
    if (n == 1) return forms.one;
    return n >= 2 && n <= 4 ? forms.few : forms.many;
}

std::string counted(std::int64_t count, const CountForms& forms) {
    return fmt::format("{} {}", count, plural_form(count, forms));
}

}  // namespace talvoran
