/*
 * Binds the JSON-style keys of save requests to C++ members: each record names itself in describe
 * and hands a Fields object its members one by one, stating whether a key is required and what a
 * null means. Records derived from VisitDetails, ProcedureFields or ZulpFields pass the inherited
 * members through each instead of naming them. The patient item records go to save_patient_zulp
 * and save_patient_procedure, which take the same type a second time for the state that the
 * station had read. Trimming, cutting to length and fallbacks happen in those saves, so the
 * members here hold the texts as sent.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/visits/visit_fields.h"
#include "records/record.h"

// What the interface sends to save visits, items, diagnoses and bundles. Texts of visits and items read null as
// empty; those of diagnoses and bundles refuse it. Quantities and prices come as texts and are read by the saves.
namespace talvoran::visits {

// An item nested in CreateVisitInput. It carries no patient, visit or date of its own, because the
// surrounding visit has them.
struct SaveVisitProcedureItem : ProcedureFields {
    std::optional<std::int64_t> id;

    void describe(Fields& f) {
        f.record("SaveVisitProcedureItem");
        f.defaulted("id", id);
        // The lambda is generic because the inherited members differ in type: the code is a text,
        // the count a number. A member that each gains is bound here without a change to this
        // record.
        each([&](std::string_view key, auto& member) { f.defaulted(key, member).null_as_empty(); });
    }
};

struct SaveVisitZulpItem : ZulpFields {
    std::optional<std::int64_t> id;

    void describe(Fields& f) {
        f.record("SaveVisitZulpItem");
        f.defaulted("id", id);
        each([&](std::string_view key, auto& member) { f.defaulted(key, member).null_as_empty(); });
    }
};

// One request for a visit together with its items. Plain texts read an absent key and a null alike
// as empty; the optional members tell "not sent" from "sent empty", and a save has to keep that
// difference.
struct CreateVisitInput : VisitDetails {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> seznam_gravidit_id;
    std::optional<std::int64_t> workplace_id;
    std::string visit_type;
    std::string date;
    std::string time;
    std::string primary_diagnosis;
    std::string secondary_diagnoses;
    std::string dekurz;
    /// None keeps the stored rich text; an empty one clears it.
    std::optional<std::string> dekurz_html;
    std::string finding;
    // Optional for the same reason as dekurz_html: an absent text and an empty one are different
    // requests.
    std::optional<std::string> finding_html;
    std::string blood_pressure;
    std::string weight_kg;
    /// None leaves the visit's stored items alone; an empty list removes them.
    std::optional<std::vector<SaveVisitProcedureItem>> procedures;
    // The same rule as for procedures: no list and an empty list must not be confused.
    std::optional<std::vector<SaveVisitZulpItem>> zulp_items;

    void describe(Fields& f) {
        f.record("CreateVisitInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("seznamGraviditId", seznam_gravidit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("visitType", visit_type).null_as_empty();
        f.defaulted("date", date).null_as_empty();
        f.defaulted("time", time).null_as_empty();
        f.defaulted("primaryDiagnosis", primary_diagnosis).null_as_empty();
        f.defaulted("secondaryDiagnoses", secondary_diagnoses).null_as_empty();
        f.defaulted("dekurz", dekurz).null_as_empty();
        // Bound without null_as_empty on purpose: turning a null into an empty text would ask for
        // the stored rich text to be cleared.
        f.defaulted("dekurzHtml", dekurz_html);
        f.defaulted("finding", finding).null_as_empty();
        f.defaulted("findingHtml", finding_html);
        f.defaulted("bloodPressure", blood_pressure).null_as_empty();
        f.defaulted("weightKg", weight_kg).null_as_empty();
        each([&](std::string_view key, auto& member) { f.defaulted(key, member).null_as_empty(); });
        // Both lists are bound without null_as_empty too, since an empty list stands for removing
        // the stored items.
        f.defaulted("procedures", procedures);
        f.defaulted("zulpItems", zulp_items);
    }
};

struct SavePatientZulpInput : ZulpFields {
    // An id of 1 or more changes that stored item; none, 0 or a negative one makes
    // save_patient_zulp write a new row.
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    // A value below 1 counts as no visit. A linked visit must belong to patient_id, and its
    // workplace replaces workplace_id.
    std::optional<std::int64_t> visit_id;
    std::optional<std::int64_t> workplace_id;
    // Used only where no linked visit supplies a date; a text that cannot be read as a date gives
    // way to today.
    std::string date;
    // Cut to 4 characters by the save; left empty, it becomes the patient's own insurer.
    std::string insurance_code;
    // On a change, an empty state keeps a stored "O" and drops any other stored state.
    std::string billing_status;

    void describe(Fields& f) {
        f.record("SavePatientZulpInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("visitId", visit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("date", date).null_as_empty();
        each([&](std::string_view key, auto& member) { f.defaulted(key, member).null_as_empty(); });
        f.defaulted("insuranceCode", insurance_code).null_as_empty();
        f.defaulted("billingStatus", billing_status).null_as_empty();
    }
};

// The procedure counterpart of SavePatientZulpInput, with the same rules for id, visit, workplace,
// date and insurer, which both saves settle through place_item.
struct SavePatientProcedureInput : ProcedureFields {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> visit_id;
    std::optional<std::int64_t> workplace_id;
    std::string date;
    std::string insurance_code;
    std::string billing_status;

    void describe(Fields& f) {
        f.record("SavePatientProcedureInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("visitId", visit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("date", date).null_as_empty();
        each([&](std::string_view key, auto& member) { f.defaulted(key, member).null_as_empty(); });
        f.defaulted("insuranceCode", insurance_code).null_as_empty();
        f.defaulted("billingStatus", billing_status).null_as_empty();
    }
};

// Every member but the id is required, the note included, whereas the bulk form lets name and note
// be left out.
struct CreatePatientDiagnosisInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::string code_mkn10;
    std::string name;
    std::string diag_type;
    std::string note;

    void describe(Fields& f) {
        f.record("CreatePatientDiagnosisInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.required("codeMkn10", code_mkn10);
        f.required("name", name);
        f.required("diagType", diag_type);
        f.required("note", note);
    }
};

// One diagnosis of a bulk request. It has no patient and no type of its own: the patients are
// listed once in the surrounding record.
struct BulkDiagnosisItemInput {
    std::string code_mkn10;
    std::string name;
    std::string note;

    void describe(Fields& f) {
        f.record("BulkDiagnosisItemInput");
        f.required("codeMkn10", code_mkn10);
        f.defaulted("name", name);
        f.defaulted("note", note);
    }
};

struct BulkAddPatientDiagnosesInput {
    std::vector<std::int64_t> patient_ids;
    std::vector<BulkDiagnosisItemInput> diagnoses;
    // Both flags are bound as defaulted, so these initial values are what a request that leaves
    // the keys out gets.
    bool skip_duplicates = true;
    bool set_first_as_primary = false;

    void describe(Fields& f) {
        f.record("BulkAddPatientDiagnosesInput");
        f.required("patientIds", patient_ids);
        f.required("diagnoses", diagnoses);
        f.defaulted("skipDuplicates", skip_duplicates);
        f.defaulted("setFirstAsPrimary", set_first_as_primary);
    }
};

struct SaveProcedureBundleInput {
    std::optional<std::int64_t> id;
    std::string name;
    std::string default_diagnosis;
    std::optional<std::int64_t> sort_order;

    void describe(Fields& f) {
        f.record("SaveProcedureBundleInput");
        f.optional("id", id);
        f.required("name", name);
        f.defaulted("defaultDiagnosis", default_diagnosis);
        f.optional("sortOrder", sort_order);
    }
};

// One line of a bundle, tied to it by bundle_id. Type and code must be sent, while group, name,
// quantity, price and diagnosis may be left out.
struct SaveProcedureBundleItemInput {
    std::optional<std::int64_t> id;
    std::int64_t bundle_id = 0;
    std::string item_type;
    std::string group_code;
    std::string code;
    std::string name;
    std::string quantity;
    std::string unit_price_kc;
    std::string diagnosis;
    std::optional<std::int64_t> sort_order;

    void describe(Fields& f) {
        f.record("SaveProcedureBundleItemInput");
        f.optional("id", id);
        f.required("bundleId", bundle_id);
        f.required("itemType", item_type);
        f.defaulted("groupCode", group_code);
        f.required("code", code);
        f.defaulted("name", name);
        f.defaulted("quantity", quantity);
        f.defaulted("unitPriceKc", unit_price_kc);
        f.defaulted("diagnosis", diagnosis);
        f.optional("sortOrder", sort_order);
    }
};

// Names the patient and the bundle to apply; the remaining members describe where and when the
// items belong, and can be left out.
struct ApplyProcedureBundleInput {
    std::int64_t patient_id = 0;
    std::int64_t bundle_id = 0;
    std::optional<std::int64_t> visit_id;
    std::optional<std::int64_t> workplace_id;
    std::string date;
    std::string insurance_code;
    std::string fallback_diagnosis;
    std::string specialty;

    void describe(Fields& f) {
        f.record("ApplyProcedureBundleInput");
        f.required("patientId", patient_id);
        f.required("bundleId", bundle_id);
        f.optional("visitId", visit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("date", date);
        f.defaulted("insuranceCode", insurance_code);
        f.defaulted("fallbackDiagnosis", fallback_diagnosis);
        f.defaulted("specialty", specialty);
    }
};

}  // namespace talvoran::visits
