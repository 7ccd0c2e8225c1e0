#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/vaccinations/vaccine_batch_sync.h"
#include "records/json.h"

namespace talvoran::vaccinations {

/// One row of the register's vaccine codebook.
struct VaccineCodebookRow {
    std::string kod;
    std::string nazev;
    std::string kod_sukl;
    std::optional<std::string> kod_dg;
    std::optional<std::string> nemoci_nazev;
    std::optional<std::string> platnost_od;
    std::optional<std::string> platnost_do;
};

/// The rows of the register's answer; fails with the Czech text of a refusal or of an answer without items.
std::vector<VaccineCodebookRow> vaccine_codebook_rows(const Json& answer, const std::string& address);

VaccineCodebookSyncResult sync_uzis_ockovaci_latka(Call& call, std::optional<std::string> mode_override,
                                                   std::optional<std::string> actor_username);

}  // namespace talvoran::vaccinations
