#include "features/prescriptions/prescription_input.h"

#include <type_traits>

#include "core/text.h"
#include "records/reader.h"

namespace talvoran::prescriptions {

void SavePrescriptionItemInput::describe(Fields& f) {
    f.record("SavePrescriptionItemInput");
    f.defaulted("id", id);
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
        if constexpr (!std::is_same_v<Member, std::int64_t>) field.lenient();
    });
    f.defaulted("epoukaz", epoukaz);
    f.defaulted("patientPhone", patient_phone);
    f.defaulted("patientEmail", patient_email);
    f.defaulted("ereceptNotification", erecept_notification);
    f.defaulted("items", items);
}

void IplpIngredient::describe(Fields& f) {
    f.record("IplpIngredient");
    f.defaulted("code", code);
    f.defaulted("codeType", code_type);
    f.defaulted("name", name);
    f.defaulted("modifier", modifier);
    f.defaulted("quantity", quantity);
    f.defaulted("unit", unit);
}

std::vector<IplpIngredient> read_iplp_ingredients(std::string_view stored) {
    if (is_blank(stored)) return {};
    return from_json_text<std::vector<IplpIngredient>>(stored);
}

}  // namespace talvoran::prescriptions
