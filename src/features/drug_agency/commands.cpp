#include "features/drug_agency/commands.h"

#include "features/drug_agency/prescription_send.h"

namespace talvoran::drug_agency {

void add_commands(CommandTable& table) {
    table.add("send_prescription_to_sukl", send_prescription_to_sukl, {"prescriptionId", "actorUsername"});
}

}  // namespace talvoran::drug_agency
