#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"
#include "features/sick_leave/inputs.h"
#include "features/sick_leave/sick_leave_record.h"

namespace talvoran::sick_leave {

struct CsszEpnServiceResult {
    bool success = true;
    std::string action;
    std::string message;
    std::string xml_request;
    std::string raw_response;
    std::optional<SickLeaveRecord> updated_sick_leave;

    void describe(Fields& f) {
        f.field("success", success);
        f.field("action", action);
        f.field("message", message);
        f.field("xmlRequest", xml_request);
        f.field("rawResponse", raw_response);
        f.field("updatedSickLeave", updated_sick_leave);
    }
};

/// What goes into a request besides the certificate.
struct RequestParties {
    std::string icpe;
    std::string doctor_name;
    std::string first_name;
    std::string last_name;
    std::string birth_number;  // without the slash
    std::string birth_date;    // "YYYY-MM-DD"
};

/// The request of one action; `operation` names its element. Values are escaped.
std::string epn_request_xml(std::string_view operation, const RequestParties& parties, const SickLeaveRecord& record);

/// Records one e-sick-leave action with the certificate and answers the request that it would send. Nothing is
/// transmitted.
CsszEpnServiceResult execute_cssz_epn_service(Call& call, const CsszEpnServiceRequestInput& input);

}  // namespace talvoran::sick_leave
