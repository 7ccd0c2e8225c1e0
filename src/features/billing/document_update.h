#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/billing/batch_detail.h"
#include "records/record.h"

namespace talvoran::billing {

struct UpdateBillingDocumentProcedureInput {
    std::optional<std::int64_t> id;
    std::string date;
    std::string code;
    std::int32_t count = 0;
    std::string specialty;
    std::int64_t points = 0;
    std::string diagnosis;
    std::string insured_number;
    std::string quadrant;
    std::string tooth;

    void describe(Fields& f) {
        f.record("UpdateBillingDocumentProcedureInput");
        f.optional("id", id);
        f.required("date", date);
        f.required("code", code);
        f.required("count", count);
        f.required("specialty", specialty);
        f.required("points", points);
        f.required("diagnosis", diagnosis);
        f.required("insuredNumber", insured_number);
        f.defaulted("quadrant", quadrant);
        f.defaulted("tooth", tooth);
    }
};

struct UpdateBillingDocumentZulpInput {
    std::optional<std::int64_t> id;
    std::string date;
    std::string group_code;
    std::string item_code;
    std::string quantity;
    std::string reimbursement_kc;
    std::string increased_reimbursement;
    std::string diagnosis;
    std::string quadrant;
    std::string tooth;

    void describe(Fields& f) {
        f.record("UpdateBillingDocumentZulpInput");
        f.optional("id", id);
        f.required("date", date);
        f.required("groupCode", group_code);
        f.required("itemCode", item_code);
        f.required("quantity", quantity);
        f.required("reimbursementKc", reimbursement_kc);
        f.defaulted("increasedReimbursement", increased_reimbursement);
        f.defaulted("diagnosis", diagnosis);
        f.defaulted("quadrant", quadrant);
        f.defaulted("tooth", tooth);
    }
};

struct UpdateBillingDocumentInput {
    std::int64_t document_id = 0;
    std::string insured_number;
    std::string primary_diagnosis;
    std::string icp;
    std::string specialty_code;
    std::string variable_symbol;
    std::string requester_icp;
    std::string requester_specialty;
    std::string request_date;
    std::vector<std::string> secondary_diagnoses;
    std::vector<UpdateBillingDocumentProcedureInput> procedures;
    std::vector<UpdateBillingDocumentZulpInput> zulp_items;

    void describe(Fields& f) {
        f.record("UpdateBillingDocumentInput");
        f.required("documentId", document_id);
        f.required("insuredNumber", insured_number);
        f.required("primaryDiagnosis", primary_diagnosis);
        f.required("icp", icp);
        f.required("specialtyCode", specialty_code);
        f.defaulted("variableSymbol", variable_symbol);
        f.defaulted("requesterIcp", requester_icp);
        f.defaulted("requesterSpecialty", requester_specialty);
        f.defaulted("requestDate", request_date);
        f.defaulted("secondaryDiagnoses", secondary_diagnoses);
        f.defaulted("procedures", procedures);
        f.defaulted("zulpItems", zulp_items);
    }
};

/// Rewrites one document's header and its G, V and L lines, then answers its batch's detail. `read` is the document
/// as the station read it: a change refuses where a field of the header, or of a line by its id, that it changes from
/// that is stored otherwise, and what it left as read stays as another station stored it.
BillingBatchDetail update_billing_document(Call& call, const UpdateBillingDocumentInput& input,
                                           const std::optional<UpdateBillingDocumentInput>& read);

/// The secondary diagnoses as codes, in order, without the primary one or repeats, at most four.
std::vector<std::string> secondary_diagnosis_codes(const std::vector<std::string>& texts, std::string_view primary);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& batch_document_compared_fields();
/// The same of each V and L line, compared with its own row by its id.
const std::vector<ComparedField>& batch_document_procedure_fields();
const std::vector<ComparedField>& batch_document_item_fields();
/// A line's row by its id and its document's.
inline constexpr std::string_view batch_document_procedure_row = "FROM davka_vykony WHERE id = ? AND doklad_id = ?";
inline constexpr std::string_view batch_document_item_row = "FROM davka_polozky_l WHERE id = ? AND doklad_id = ?";
/// All the document's lines of each kind, by its id.
inline constexpr std::string_view batch_document_procedures_stored = "FROM davka_vykony WHERE doklad_id = ?";
inline constexpr std::string_view batch_document_items_stored = "FROM davka_polozky_l WHERE doklad_id = ?";

}  // namespace talvoran::billing
