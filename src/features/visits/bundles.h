#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

// Named sets of procedures and material items that a doctor records together, in one step.
namespace talvoran::visits {

struct ProcedureBundleItemRow {
    std::int64_t id = 0;
    std::int64_t bundle_id = 0;
    std::string item_type;
    std::string group_code;
    std::string code;
    std::string name;
    std::string quantity;
    std::string unit_price_kc;
    std::string codebook_unit_price_kc;
    std::string diagnosis;
    std::int64_t points = 0;
    std::int64_t sort_order = 1;

    void describe(Fields& f) {
        f.record("ProcedureBundleItemRow");
        f.field("id", id);
        f.field("bundleId", bundle_id);
        f.field("itemType", item_type);
        f.field("groupCode", group_code);
        f.field("code", code);
        f.field("name", name);
        f.field("quantity", quantity);
        f.field("unitPriceKc", unit_price_kc);
        f.field("codebookUnitPriceKc", codebook_unit_price_kc);
        f.field("diagnosis", diagnosis);
        f.field("points", points);
        f.field("sortOrder", sort_order);
    }
};

struct ProcedureBundleRow {
    std::int64_t id = 0;
    std::string name;
    std::string default_diagnosis;
    std::int64_t sort_order = 1;
    std::vector<ProcedureBundleItemRow> items;

    void describe(Fields& f) {
        f.record("ProcedureBundleRow");
        f.field("id", id);
        f.field("name", name);
        f.field("defaultDiagnosis", default_diagnosis);
        f.field("sortOrder", sort_order);
        f.field("items", items).no_column();
    }
};

struct ApplyProcedureBundleResult {
    std::int64_t bundle_id = 0;
    std::string bundle_name;
    std::int64_t created_procedures_count = 0;
    std::int64_t created_zulp_count = 0;
    std::vector<VisitProcedureRow> procedures;
    std::vector<ZulpItemRow> zulp_items;
    std::string message;

    void describe(Fields& f) {
        f.record("ApplyProcedureBundleResult");
        f.field("bundleId", bundle_id);
        f.field("bundleName", bundle_name);
        f.field("createdProceduresCount", created_procedures_count);
        f.field("createdZulpCount", created_zulp_count);
        f.field("procedures", procedures);
        f.field("zulpItems", zulp_items);
        f.field("message", message);
    }
};

std::vector<ProcedureBundleRow> get_procedure_bundles(Call& call);
/// `read` is the bundle as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
ProcedureBundleRow save_procedure_bundle(Call& call, SaveProcedureBundleInput input,
                                         const std::optional<SaveProcedureBundleInput>& read);
/// `read` is the bundle as the station read it: the delete takes that bundle only, and none put under its id since;
/// `read_items` its items as the screen showed them, where a delete with an item stored otherwise or never shown takes
/// nothing.
void delete_procedure_bundle(Call& call, std::int64_t bundle_id, const std::optional<SaveProcedureBundleInput>& read,
                             const std::optional<std::vector<SaveProcedureBundleItemInput>>& read_items);
/// `read` is the item as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
ProcedureBundleRow save_procedure_bundle_item(Call& call, SaveProcedureBundleItemInput input,
                                              const std::optional<SaveProcedureBundleItemInput>& read);
/// `read` is the item as the station read it, which alone the delete takes.
void delete_procedure_bundle_item(Call& call, std::int64_t item_id,
                                  const std::optional<SaveProcedureBundleItemInput>& read);
/// Records every item of a bundle for the patient, all or nothing.
ApplyProcedureBundleResult apply_procedure_bundle_to_patient(Call& call, ApplyProcedureBundleInput input);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& bundle_compared_fields();

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& bundle_item_compared_fields();

/// "FROM … WHERE …" of an item as the list reads it, by its id.
const std::string& bundle_item_row();

}  // namespace talvoran::visits
