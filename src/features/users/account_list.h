/*
 * Declares the account row of the users' list and the call that returns it. The row's describe
 * method gives each field its outward name and thereby ties it to a column of the query, so a
 * renamed alias there needs a matching change here.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::users {

/// One account as the user administration shows it. Of each secret it tells only whether one is stored.
struct AppUserAccessRow {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string role;
    std::string phone;
    std::string email;
    // The same fallback that the query uses for an account without a workplace.
    std::int64_t default_workplace_id = 1;
    std::string default_card_type;
    std::string horni_zalozka;
    std::string dolni_zalozka;
    std::string rychla_sestava;
    // Passed on as stored; an account without any rights text gives an empty string.
    std::string prava;
    // Filled in after the query, from the account's workplace links.
    std::vector<std::int64_t> allowed_workplace_ids;
    std::string erp_mode;
    std::string erp_workplace_code;
    std::string erp_doctor_code;
    std::string sukl_region_code;
    bool erp_account_password_set = false;
    std::string erp_ca_cert_name;
    // True only when more than 100 bytes of certificate data are stored; a certificate name alone
    // does not count.
    bool erp_ca_cert_present = false;
    bool erp_ca_password_set = false;
    std::string erp_ssl_cert_name;
    bool erp_ssl_cert_present = false;
    bool erp_ssl_password_set = false;
    std::string epn_mode;
    std::string epn_icpe;
    std::string epn_ssz_code;

    // The query's aliases are the snake-case form of these names, as full_name is for fullName;
    // the exceptions are marked at the field.
    void describe(Fields& f) {
        f.field("id", id);
        f.field("username", username);
        f.field("fullName", full_name);
        f.field("role", role);
        f.field("phone", phone);
        f.field("email", email);
        // The query calls this column default_prac_id, so the name cannot be derived and is given
        // outright.
        f.field("defaultWorkplaceId", default_workplace_id).column("default_prac_id");
        f.field("defaultCardType", default_card_type);
        f.field("horniZalozka", horni_zalozka);
        f.field("dolniZalozka", dolni_zalozka);
        f.field("rychlaSestava", rychla_sestava);
        f.field("prava", prava);
        // The SELECT has no such column; without this mark the row reader would have nothing to
        // fill it from.
        f.field("allowedWorkplaceIds", allowed_workplace_ids).no_column();
        f.field("erpMode", erp_mode);
        f.field("erpWorkplaceCode", erp_workplace_code);
        f.field("erpDoctorCode", erp_doctor_code);
        f.field("suklRegionCode", sukl_region_code);
        f.field("erpAccountPasswordSet", erp_account_password_set);
        f.field("erpCaCertName", erp_ca_cert_name);
        f.field("erpCaCertPresent", erp_ca_cert_present);
        f.field("erpCaPasswordSet", erp_ca_password_set);
        f.field("erpSslCertName", erp_ssl_cert_name);
        f.field("erpSslCertPresent", erp_ssl_cert_present);
        f.field("erpSslPasswordSet", erp_ssl_password_set);
        f.field("epnMode", epn_mode);
        f.field("epnIcpe", epn_icpe);
        f.field("epnSszCode", epn_ssz_code);
    }
};

/// Every account for an administrator, the own account for anyone else.
std::vector<AppUserAccessRow> get_app_users_access(Call& call, std::optional<std::string> actor_username);

}  // namespace talvoran::users
