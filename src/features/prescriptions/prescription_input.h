#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/prescriptions/epoukaz_metadata.h"
#include "features/prescriptions/prescription_fields.h"
#include "records/record.h"

namespace talvoran::prescriptions {

/// One prescribed line as the editor sends it.
struct SavePrescriptionItemInput : PrescriptionItemFields {
    std::optional<std::int64_t> id;

    void describe(Fields& f);
};

/// A prescription or voucher with its lines, and the patient's contact data when the editor changed them.
struct SavePatientPrescriptionInput : PrescriptionFields {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> workplace_id;
    std::optional<EpoukazMetadata> epoukaz;
    std::optional<std::string> patient_phone;
    std::optional<std::string> patient_email;
    std::optional<std::string> erecept_notification;
    std::vector<SavePrescriptionItemInput> items;

    void describe(Fields& f);
};

/// One ingredient of an individually prepared medicine, kept in a line's `iplp_json`.
struct IplpIngredient {
    std::string code;
    std::string code_type;
    std::string name;
    std::string modifier;
    std::string quantity;
    std::string unit;

    void describe(Fields& f);
};

/// What keeps a stored composition from being read, in Czech; nothing for one that reads, a blank one included.
std::optional<std::string> iplp_composition_error(std::string_view stored);
/// The ingredients of a line; none for a blank text. An unreadable text fails with what is wrong with it, so that a
/// medicine is never sent without the composition that the doctor wrote.
std::vector<IplpIngredient> read_iplp_ingredients(std::string_view stored);

}  // namespace talvoran::prescriptions
