#pragma once

#include <string>

namespace talvoran::prescriptions {

/// What a prescribed line says, from `groupCode` to `iplpJson`: the stored line and the editor's input share it.
struct PrescriptionItemFields {
    std::string group_code;
    std::string code_sukl;
    std::string name;
    std::string supplement;
    std::string dosage_ds;
    std::string quantity;
    std::string price_unit;
    std::string reimbursement_mode;
    std::string diagnosis;
    std::string dont_substitute_note;
    std::string iplp_json;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        add("groupCode", group_code);
        add("codeSukl", code_sukl);
        add("name", name);
        add("supplement", supplement);
        add("dosageDs", dosage_ds);
        add("quantity", quantity);
        add("priceUnit", price_unit);
        add("reimbursementMode", reimbursement_mode);
        add("diagnosis", diagnosis);
        add("dontSubstituteNote", dont_substitute_note);
        add("iplpJson", iplp_json);
    }
};

}  // namespace talvoran::prescriptions
