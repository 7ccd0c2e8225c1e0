#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::cash {

/// One fee of the practice's price list, offered as a receipt line.
struct CashFeeTemplate {
    std::int64_t id = 0;
    std::string purpose;
    double amount = 0;
    std::int32_t sort_order = 0;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("purpose", purpose);
        f.field("amount", amount);
        f.field("sortOrder", sort_order);
    }
};

struct SaveCashFeeTemplateInput {
    std::optional<std::int64_t> id;
    std::string purpose;
    double amount = 0;
    std::int32_t sort_order = 0;

    void describe(Fields& f) {
        f.record("SaveCashFeeTemplateInput");
        f.optional("id", id);
        f.required("purpose", purpose);
        f.required("amount", amount);
        f.defaulted("sortOrder", sort_order);
    }
};

/// The whole price list in its order; empty when it cannot be read.
std::vector<CashFeeTemplate> list_cash_fee_templates(const Db& db);

/// `read` is the fee as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
std::vector<CashFeeTemplate> save_cash_fee_template(Call& call, SaveCashFeeTemplateInput input,
                                                    const std::optional<SaveCashFeeTemplateInput>& read);
/// `read` is the fee as the station read it, which alone the delete takes.
std::vector<CashFeeTemplate> delete_cash_fee_template(Call& call, std::int64_t template_id,
                                                      const std::optional<SaveCashFeeTemplateInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& fee_compared_fields();

}  // namespace talvoran::cash
