#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "records/record.h"

// Whose settings an exchange with the drug agency uses, and where it goes.
namespace talvoran::drug_agency {

/// One doctor's settings for the agency. Passwords arrive opened; none of it ever goes into a reply.
struct ErpUserSettings {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string phone;
    std::string erp_mode;
    std::string erp_workplace_code;
    std::string erp_doctor_code;
    std::string erp_account_pass;
    std::string erp_ca_name;
    std::string erp_ca_pass;
    std::string erp_ca_b64;
    std::string erp_ssl_name;
    std::string erp_ssl_pass;
    std::string erp_ssl_b64;
    std::string sukl_region_code;

    void describe(Fields& f);
};

enum class ErpMode { off, test, production };
ErpMode erp_mode_of(std::string_view mode);

/// By id when an account has it, else by login or full name, else the best-ranked account. Only an account that is off
/// ("Vypnuto") borrows the settings of the first production-ready doctor; nobody named is an error, never a
/// colleague's key.
ErpUserSettings load_erp_user_settings(const Db& db, std::optional<std::int64_t> user_id,
                                       const std::optional<std::string>& username);

enum class SuklService { erecept, epoukaz, lekar };

/// "https://host[:port]" followed by the service's path; a mode other than "provoz" goes to the test address.
std::string sukl_service_base_url(const Db& db, std::string_view mode, bool voucher);
std::string sukl_medication_record_url(const Db& db, std::string_view mode);

/// What precedes "/erp/…" in the agency's namespace URIs.
std::string sukl_namespace_base(const Db& db);

}  // namespace talvoran::drug_agency
