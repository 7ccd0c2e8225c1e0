#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

// What the interface sends to save visits, items, diagnoses and bundles. Texts of visits and items read null as
// empty; those of diagnoses and bundles refuse it. Quantities and prices come as texts and are read by the saves.
namespace talvoran::visits {

struct SaveVisitProcedureItem {
    std::optional<std::int64_t> id;
    std::string code;
    std::int64_t count = 0;
    std::string diagnosis;
    std::string specialty;
    std::string quadrant;
    std::string tooth;
    std::string price_kc;

    void describe(Fields& f) {
        f.record("SaveVisitProcedureItem");
        f.defaulted("id", id);
        f.defaulted("code", code).null_as_empty();
        f.defaulted("count", count).null_as_empty();
        f.defaulted("diagnosis", diagnosis).null_as_empty();
        f.defaulted("specialty", specialty).null_as_empty();
        f.defaulted("quadrant", quadrant).null_as_empty();
        f.defaulted("tooth", tooth).null_as_empty();
        f.defaulted("priceKc", price_kc).null_as_empty();
    }
};

struct SaveVisitZulpItem {
    std::optional<std::int64_t> id;
    std::string group_code;
    std::string code;
    std::string quantity;
    std::string price_kc;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;

    void describe(Fields& f) {
        f.record("SaveVisitZulpItem");
        f.defaulted("id", id);
        f.defaulted("groupCode", group_code).null_as_empty();
        f.defaulted("code", code).null_as_empty();
        f.defaulted("quantity", quantity).null_as_empty();
        f.defaulted("priceKc", price_kc).null_as_empty();
        f.defaulted("diagnosis", diagnosis).null_as_empty();
        f.defaulted("quadrant", quadrant).null_as_empty();
        f.defaulted("tooth", tooth).null_as_empty();
    }
};

struct CreateVisitInput {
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
    std::optional<std::string> finding_html;
    std::string blood_pressure;
    std::string weight_kg;
    std::string glycemic;
    std::string tyden;
    std::string pm;
    std::string moc_b;
    std::string moc_c;
    std::string pole1;
    std::string pole2;
    std::string pole3;
    std::string pole4;
    std::string spiro;
    std::string rtg;
    std::string fr;
    std::string referring_doctor;
    std::string referring_icz;
    std::string referring_specialty;
    std::string referring_request_date;
    /// None leaves the visit's stored items alone; an empty list removes them.
    std::optional<std::vector<SaveVisitProcedureItem>> procedures;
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
        f.defaulted("dekurzHtml", dekurz_html);
        f.defaulted("finding", finding).null_as_empty();
        f.defaulted("findingHtml", finding_html);
        f.defaulted("bloodPressure", blood_pressure).null_as_empty();
        f.defaulted("weightKg", weight_kg).null_as_empty();
        f.defaulted("glycemic", glycemic).null_as_empty();
        f.defaulted("tyden", tyden).null_as_empty();
        f.defaulted("pm", pm).null_as_empty();
        f.defaulted("mocB", moc_b).null_as_empty();
        f.defaulted("mocC", moc_c).null_as_empty();
        f.defaulted("pole1", pole1).null_as_empty();
        f.defaulted("pole2", pole2).null_as_empty();
        f.defaulted("pole3", pole3).null_as_empty();
        f.defaulted("pole4", pole4).null_as_empty();
        f.defaulted("spiro", spiro).null_as_empty();
        f.defaulted("rtg", rtg).null_as_empty();
        f.defaulted("fr", fr).null_as_empty();
        f.defaulted("referringDoctor", referring_doctor).null_as_empty();
        f.defaulted("referringIcz", referring_icz).null_as_empty();
        f.defaulted("referringSpecialty", referring_specialty).null_as_empty();
        f.defaulted("referringRequestDate", referring_request_date).null_as_empty();
        f.defaulted("procedures", procedures);
        f.defaulted("zulpItems", zulp_items);
    }
};

struct SavePatientZulpInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> visit_id;
    std::optional<std::int64_t> workplace_id;
    std::string date;
    std::string group_code;
    std::string code;
    std::string quantity;
    std::string price_kc;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;
    std::string insurance_code;
    std::string billing_status;

    void describe(Fields& f) {
        f.record("SavePatientZulpInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("visitId", visit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("date", date).null_as_empty();
        f.defaulted("groupCode", group_code).null_as_empty();
        f.defaulted("code", code).null_as_empty();
        f.defaulted("quantity", quantity).null_as_empty();
        f.defaulted("priceKc", price_kc).null_as_empty();
        f.defaulted("diagnosis", diagnosis).null_as_empty();
        f.defaulted("quadrant", quadrant).null_as_empty();
        f.defaulted("tooth", tooth).null_as_empty();
        f.defaulted("insuranceCode", insurance_code).null_as_empty();
        f.defaulted("billingStatus", billing_status).null_as_empty();
    }
};

struct SavePatientProcedureInput {
    std::optional<std::int64_t> id;
    std::int64_t patient_id = 0;
    std::optional<std::int64_t> visit_id;
    std::optional<std::int64_t> workplace_id;
    std::string date;
    std::string code;
    std::int64_t count = 0;
    std::string diagnosis;
    std::string specialty;
    std::string quadrant;
    std::string tooth;
    std::string price_kc;
    std::string insurance_code;
    std::string billing_status;

    void describe(Fields& f) {
        f.record("SavePatientProcedureInput");
        f.defaulted("id", id);
        f.required("patientId", patient_id);
        f.defaulted("visitId", visit_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("date", date).null_as_empty();
        f.defaulted("code", code).null_as_empty();
        f.defaulted("count", count).null_as_empty();
        f.defaulted("diagnosis", diagnosis).null_as_empty();
        f.defaulted("specialty", specialty).null_as_empty();
        f.defaulted("quadrant", quadrant).null_as_empty();
        f.defaulted("tooth", tooth).null_as_empty();
        f.defaulted("priceKc", price_kc).null_as_empty();
        f.defaulted("insuranceCode", insurance_code).null_as_empty();
        f.defaulted("billingStatus", billing_status).null_as_empty();
    }
};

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
