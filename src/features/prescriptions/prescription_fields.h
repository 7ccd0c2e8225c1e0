#pragma once

#include <cstdint>
#include <string>

namespace talvoran::prescriptions {

/// What a prescription says of itself, from `docType` to `insuranceCode`: the stored prescription and the editor's
/// input share it.
struct PrescriptionFields {
    std::string doc_type;
    std::string issue_date;
    std::string issue_time;
    std::string id_sukl;
    std::string barcode_sukl;
    std::int64_t repeats = 0;
    /// As stored until `normalize_period_days`, then a number of days.
    std::string validity_days;
    bool blue_stripe = false;
    std::string note_rcp;
    std::string insurance_code;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        add("docType", doc_type);
        add("issueDate", issue_date);
        add("issueTime", issue_time);
        add("idSukl", id_sukl);
        add("barcodeSukl", barcode_sukl);
        add("repeats", repeats);
        add("validityDays", validity_days);
        add("blueStripe", blue_stripe);
        add("noteRcp", note_rcp);
        add("insuranceCode", insurance_code);
    }
};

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
