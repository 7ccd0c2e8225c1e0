#pragma once

#include <cstdint>
#include <string>

namespace talvoran::vaccinations {

/// What a dose says, from `vaccineCode` to `nextDateTo`: the stored vaccination and the save's input share it.
struct VaccinationFields {
    std::string vaccine_code;
    std::string sukl_code;
    std::string vaccine_name;
    std::string batch;
    std::string expiration;
    std::int64_t dose_order = 1;
    std::string route;
    std::string site_and_disease;
    std::string vaccination_type;
    bool self_payer = false;
    std::string next_date_from;
    std::string next_date_to;

    /// Calls `add(key, member)` for every field, in the order of the array form.
    template <class Add>
    void each(Add&& add) {
        add("vaccineCode", vaccine_code);
        add("suklCode", sukl_code);
        add("vaccineName", vaccine_name);
        add("batch", batch);
        add("expiration", expiration);
        add("doseOrder", dose_order);
        add("route", route);
        add("siteAndDisease", site_and_disease);
        add("vaccinationType", vaccination_type);
        add("selfPayer", self_payer);
        add("nextDateFrom", next_date_from);
        add("nextDateTo", next_date_to);
    }
};

}  // namespace talvoran::vaccinations
