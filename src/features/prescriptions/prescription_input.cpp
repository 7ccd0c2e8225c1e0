/*
 * Describes the editor's input for a prescription and checks the composition of individually
 * prepared medicines. The composition is a JSON text within a line, so it gets a check of its own:
 * `iplp_composition_error` walks the parsed list and words the first fault in Czech, and
 * `read_iplp_ingredients` converts the text after that check has passed.
 */
#include "features/prescriptions/prescription_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "core/text.h"
#include "records/json.h"
#include "records/reader.h"

namespace talvoran::prescriptions {

void SavePrescriptionItemInput::describe(Fields& f) {
    f.record("SavePrescriptionItemInput");
    f.defaulted("id", id);
    // The shared fields follow `id` in the order set by `each`, and any value is taken for them.
    each([&](std::string_view key, auto& member) { f.defaulted(key, member).lenient(); });
}

void SavePatientPrescriptionInput::describe(Fields& f) {
    f.record("SavePatientPrescriptionInput");
    f.defaulted("id", id);
    f.required("patientId", patient_id);
    f.defaulted("workplaceId", workplace_id);
    // Texts and the flag take any value; the number of repeats must be a number.
    PrescriptionFields::each([&]<class Member>(std::string_view key, Member& member) {
        Field& field = f.defaulted(key, member);
        // `repeats` is the one 64-bit integer among the shared fields, so testing the type is
        // enough to keep it strict.
        if constexpr (!std::is_same_v<Member, std::int64_t>) field.lenient();
    });
    f.defaulted("epoukaz", epoukaz);
    f.defaulted("patientPhone", patient_phone);
    f.defaulted("patientEmail", patient_email);
    f.defaulted("ereceptNotification", erecept_notification);
    f.defaulted("items", items);
}

// The order here must match `ingredient_keys` below, which names the values of the array form by
// position.
void IplpIngredient::describe(Fields& f) {
    f.record("IplpIngredient");
    f.defaulted("code", code);
    f.defaulted("codeType", code_type);
    f.defaulted("name", name);
    f.defaulted("modifier", modifier);
    f.defaulted("quantity", quantity);
    f.defaulted("unit", unit);
}

namespace {

/// The keys of an ingredient, in the order of its array form, with the words the form uses for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> ingredient_keys = {{
    {"code", "kód"},
    {"codeType", "typ kódu"},
    {"name", "název"},
    {"modifier", "upřesnění"},
    {"quantity", "množství"},
    {"unit", "jednotka"},
}};

// Accepts an ingredient as an array or as an object; `number` counts from 1 and goes into the
// message.
std::optional<std::string> ingredient_error(const Json& ingredient, std::size_t number) {
    const auto not_text = [&](std::string_view what) {
        return fmt::format("složka {}: údaj „{}“ musí být text", number, what);
    };
    if (const auto* values = ingredient.as<Json::Array>()) {
        // Fewer than six values pass, more are refused. The test also keeps the index into
        // `ingredient_keys` below within range.
        if (values->size() > ingredient_keys.size())
            return fmt::format("složka {} má víc údajů než {}", number, ingredient_keys.size());
        for (std::size_t i = 0; i < values->size(); ++i) {
            if (!(*values)[i].as<std::string>()) return not_text(ingredient_keys[i].second);
        }
        return std::nullopt;
    }
    const auto* members = ingredient.as<Json::Object>();
    if (!members) return fmt::format("složka {} není zapsána jako složka s názvem, množstvím a jednotkou", number);
    std::array<bool, ingredient_keys.size()> seen{};
    // Members and not a structured binding: clang before 16 cannot capture one in the lambda.
    for (const auto& member : *members) {
        const auto known = std::find_if(ingredient_keys.begin(), ingredient_keys.end(),
                                        [&](const auto& entry) { return entry.first == member.first; });
        // Unknown keys are passed over, whatever their value.
        if (known == ingredient_keys.end()) continue;
        const auto index = static_cast<std::size_t>(known - ingredient_keys.begin());
        // `exchange` marks the key and returns the earlier mark, so the first "name" passes and a
        // second one is reported.
        if (std::exchange(seen[index], true))
            return fmt::format("složka {}: údaj „{}“ je uveden dvakrát", number, known->second);
        // A number is refused too: `{"quantity": 5}` fails where `{"quantity": "5"}` passes.
        if (!member.second.as<std::string>()) return not_text(known->second);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> iplp_composition_error(std::string_view stored) {
    if (is_blank(stored)) return std::nullopt;
    std::optional<Json> parsed;
    // A failed parse leaves `parsed` empty, and the message below replaces the parser's own.
    failure_of([&] { parsed = parse_json(stored, MemberOrder::as_written); });
    if (!parsed) return "složení není zapsáno jako seznam složek (JSON), ale jako jiný text";
    const auto* ingredients = parsed->as<Json::Array>();
    if (!ingredients) return "složení není seznam složek, ale jediná hodnota";
    for (std::size_t i = 0; i < ingredients->size(); ++i) {
        if (auto error = ingredient_error((*ingredients)[i], i + 1)) return error;
    }
    // An empty list also ends here: it reads, with no ingredients.
    return std::nullopt;
}

std::vector<IplpIngredient> read_iplp_ingredients(std::string_view stored) {
    if (is_blank(stored)) return {};
    // The message goes in as an argument, not as the format, so braces in it could do no harm.
    if (const auto error = iplp_composition_error(stored)) fail("{}", *error);
    return from_json_text<std::vector<IplpIngredient>>(stored);
}

}  // namespace talvoran::prescriptions
