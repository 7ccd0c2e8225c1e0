#include "features/vaccinations/commands.h"

#include "features/vaccinations/register_patient_services.h"
#include "features/vaccinations/vaccination_delete.h"
#include "features/vaccinations/vaccination_save.h"
#include "features/vaccinations/vaccination_send.h"
#include "features/vaccinations/vaccine_batch_sync.h"
#include "features/vaccinations/vaccine_codebook_sync.h"

namespace talvoran::vaccinations {

void add_commands(CommandTable& table) {
    table.add("save_patient_vaccination", save_patient_vaccination, {"input", "read"});
    table.add("send_vaccination_to_isin", send_vaccination_to_isin, {"vaccinationId", "actorUsername"});
    table.add("delete_patient_vaccination", delete_patient_vaccination,
              {"vaccinationId", "deleteRemoteIsin", "actorUsername"});
    table.add("execute_isin_patient_service", execute_isin_patient_service, {"input"});
    table.add("sync_uzis_ockovaci_latka", sync_uzis_ockovaci_latka, {"modeOverride", "actorUsername"});
    table.add("sync_sukl_vaccine_batches", sync_sukl_vaccine_batches, {"suklCode", "modeOverride", "actorUsername"});
}

}  // namespace talvoran::vaccinations
