#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::users {

/// One save of an account, from the administrator's forms or from the user's own settings. Texts come as sent; the
/// save trims them.
struct SaveAppUserAccessInput {
    std::string actor_username;
    std::int64_t user_id = 0;
    std::string username;
    std::string new_password;
    std::string full_name;
    std::string role;
    std::string phone;
    std::string email;
    std::int64_t default_workplace_id = 0;
    std::string default_card_type;
    std::string horni_zalozka;
    std::string dolni_zalozka;
    /// None keeps the stored value.
    std::optional<std::string> rychla_sestava;
    /// None keeps the stored value.
    std::optional<std::string> prava;
    std::vector<std::int64_t> allowed_workplace_ids;
    std::string erp_mode;
    std::string erp_workplace_code;
    std::string erp_doctor_code;
    std::string sukl_region_code;
    std::string erp_account_password;
    std::string erp_ca_cert_name;
    std::string erp_ca_cert_base64;
    std::string erp_ca_password;
    std::string erp_ssl_cert_name;
    std::string erp_ssl_cert_base64;
    std::string erp_ssl_password;
    std::string epn_mode;
    std::string epn_icpe;
    std::string epn_ssz_code;

    void describe(Fields& f) {
        f.record("SaveAppUserAccessInput");
        f.defaulted("actorUsername", actor_username);
        f.required("userId", user_id);
        f.defaulted("username", username);
        f.defaulted("newPassword", new_password);
        f.defaulted("fullName", full_name);
        f.defaulted("role", role);
        f.defaulted("phone", phone);
        f.defaulted("email", email);
        f.defaulted("defaultWorkplaceId", default_workplace_id);
        f.defaulted("defaultCardType", default_card_type);
        f.defaulted("horniZalozka", horni_zalozka);
        f.defaulted("dolniZalozka", dolni_zalozka);
        f.defaulted("rychlaSestava", rychla_sestava);
        f.defaulted("prava", prava);
        f.defaulted("allowedWorkplaceIds", allowed_workplace_ids);
        f.defaulted("erpMode", erp_mode);
        f.defaulted("erpWorkplaceCode", erp_workplace_code);
        f.defaulted("erpDoctorCode", erp_doctor_code);
        f.defaulted("suklRegionCode", sukl_region_code);
        f.defaulted("erpAccountPassword", erp_account_password);
        f.defaulted("erpCaCertName", erp_ca_cert_name);
        f.defaulted("erpCaCertBase64", erp_ca_cert_base64);
        f.defaulted("erpCaPassword", erp_ca_password);
        f.defaulted("erpSslCertName", erp_ssl_cert_name);
        f.defaulted("erpSslCertBase64", erp_ssl_cert_base64);
        f.defaulted("erpSslPassword", erp_ssl_password);
        f.defaulted("epnMode", epn_mode);
        f.defaulted("epnIcpe", epn_icpe);
        f.defaulted("epnSszCode", epn_ssz_code);
    }
};

/// Creates or changes one account, all or nothing.
/// `read` is the account as the administrator's station read it: a change refuses where a field that it changes from
/// that is stored otherwise.
void save_app_user_access(Call& call, SaveAppUserAccessInput input, std::optional<SaveAppUserAccessInput> read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& account_compared_fields();

}  // namespace talvoran::users
