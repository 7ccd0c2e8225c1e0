#pragma once

#include <string>
#include <string_view>

#include "features/drug_agency/prescription_request.h"

// The request that creates an e-voucher for medical devices at the agency.
namespace talvoran::drug_agency {

struct VoucherRequest {
    std::string text;
    /// Sent for the insurer's approval: the state that the send stores.
    bool for_approval = false;
};

VoucherRequest build_voucher_create_request(const prescriptions::PrescriptionRow& voucher, const PatientCard& patient,
                                            const SendValues& values, const ErpUserSettings& doctor);

bool requires_wound_healing_data(std::string_view code);

}  // namespace talvoran::drug_agency
