/*
 * Enters the vaccination and register commands in the command table. Each entry names the
 * arguments as they are sent and says what the command does with a stored record: saves, deletes
 * or sends one, or touches none.
 */
#include "features/vaccinations/commands.h"

#include "features/vaccinations/register_patient_services.h"
#include "features/vaccinations/vaccination_delete.h"
#include "features/vaccinations/vaccination_save.h"
#include "features/vaccinations/vaccination_send.h"
#include "features/vaccinations/vaccine_batch_sync.h"
#include "features/vaccinations/vaccine_codebook_sync.h"

namespace talvoran::vaccinations {

void add_commands(CommandTable& table) {
    // The record saved is the vaccination; the patient it belongs to is named by another id of the
    // same input.
    table.add("save_patient_vaccination", save_patient_vaccination, {"input", "read"})
        .saves("vaccination", "input.id", vaccination_compared_fields(), "FROM ockovani_isin WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .of_patient("input.patientId");
    table.add("send_vaccination_to_isin", send_vaccination_to_isin, {"vaccinationId", "actorUsername"})
        .sends("vaccination", "vaccinationId");
    table
        .add("delete_patient_vaccination", delete_patient_vaccination,
             {"vaccinationId", "deleteRemoteIsin", "actorUsername"})
        .deletes("vaccination", "vaccinationId");
    // Counts as sending the patient, though the answer may also write a RID and document numbers
    // to the card.
    table.add("execute_isin_patient_service", execute_isin_patient_service, {"input"})
        .sends("patient", "input.patientId");
    table.add("sync_uzis_ockovaci_latka", sync_uzis_ockovaci_latka, {"modeOverride", "actorUsername"})
        .no_stored_record();
    table.add("sync_sukl_vaccine_batches", sync_sukl_vaccine_batches, {"suklCode", "modeOverride", "actorUsername"})
        .no_stored_record();
}

}  // namespace talvoran::vaccinations
