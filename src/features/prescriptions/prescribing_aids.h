#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// Templates of compounded medicines and the practice's most frequent lines, shared by all doctors.
namespace talvoran::prescriptions {

struct MagistraliterTemplate {
    std::int64_t id = 0;
    std::string name;
    std::string formula;
    std::string dosage_ds;
    std::string quantity;
    std::string reimbursement_type;
    std::string notes;

    void describe(Fields& f) {
        f.record("MagistraliterTemplate");
        f.required("id", id);
        f.required("name", name);
        f.required("formula", formula);
        f.required("dosageDs", dosage_ds);
        f.required("quantity", quantity);
        f.required("reimbursementType", reimbursement_type);
        f.required("notes", notes);
    }
};

/// A line that the practice prescribes often, with the details of its latest prescription.
struct FrequentPrescriptionItem {
    std::string group_code;
    std::string code_sukl;
    std::string name;
    std::string supplement;
    std::string dosage_ds;
    std::string quantity;
    std::string price_unit;
    std::string reimbursement_mode;
    std::string diagnosis;
    std::string iplp_json;
    std::int64_t use_count = 0;

    void describe(Fields& f) {
        f.record("FrequentPrescriptionItem");
        f.field("groupCode", group_code);
        f.field("codeSukl", code_sukl);
        f.field("name", name);
        f.field("supplement", supplement);
        f.field("dosageDs", dosage_ds);
        f.field("quantity", quantity);
        f.field("priceUnit", price_unit);
        f.field("reimbursementMode", reimbursement_mode);
        f.field("diagnosis", diagnosis);
        f.field("iplpJson", iplp_json);
        f.field("useCount", use_count);
    }
};

std::vector<MagistraliterTemplate> get_magistraliter_templates(Call& call);
/// An `id` of 0 or less adds a template. `read` is the template as the station read it: a change refuses where a field
/// that it changes from that is stored otherwise.
void save_magistraliter_template(Call& call, MagistraliterTemplate item,
                                 const std::optional<MagistraliterTemplate>& read);
void delete_magistraliter_template(Call& call, std::int64_t id);
/// 300 lines by default, and between 20 and 600 when asked.
std::vector<FrequentPrescriptionItem> get_clinic_frequent_prescriptions(Call& call, std::optional<std::int64_t> limit);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& compounding_template_compared_fields();

}  // namespace talvoran::prescriptions
