#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::cash {

/// One workplace of the practice. A reply never carries its certificate or password, only whether they are stored.
struct ClinicFacility {
    std::int64_t id = 0;
    std::string icz;
    std::string icp;
    std::string pcz;
    std::string ico;
    std::string specialty_code;
    std::string specialty_prescription;
    std::string name;
    std::string facility_type;
    std::string variable_symbol;
    std::string stamp_text;
    bool include_in_capitation = false;
    bool eet_enabled = false;
    std::string eet_mode;
    std::string eet_dic_poplatnika;
    std::string eet_id_provozovny;
    std::string eet_id_pokladny;
    std::string eet_cert_name;
    bool eet_cert_present = false;
    std::string eet_cert_base64;
    std::string eet_cert_password;
    bool eet_cert_password_set = false;
    std::string accounting_header;

    void describe(Fields& f) {
        f.record("ClinicFacility");
        f.required("id", id);
        f.required("icz", icz);
        f.required("icp", icp);
        f.required("pcz", pcz);
        f.required("ico", ico);
        f.required("specialtyCode", specialty_code);
        f.required("specialtyPrescription", specialty_prescription);
        f.required("name", name);
        f.required("facilityType", facility_type);
        f.required("variableSymbol", variable_symbol);
        f.required("stampText", stamp_text);
        f.defaulted("includeInCapitation", include_in_capitation);
        f.defaulted("eetEnabled", eet_enabled);
        f.defaulted("eetMode", eet_mode);
        f.defaulted("eetDicPoplatnika", eet_dic_poplatnika);
        f.defaulted("eetIdProvozovny", eet_id_provozovny);
        f.defaulted("eetIdPokladny", eet_id_pokladny);
        f.defaulted("eetCertName", eet_cert_name);
        f.defaulted("eetCertPresent", eet_cert_present);
        f.defaulted("eetCertBase64", eet_cert_base64);
        f.defaulted("eetCertPassword", eet_cert_password);
        f.defaulted("eetCertPasswordSet", eet_cert_password_set);
        f.defaulted("accountingHeader", accounting_header);
    }
};

std::vector<ClinicFacility> get_clinic_facilities(Call& call);
/// Writes the workplace and shares its registration settings with the other workplaces of its operator. `read` is the
/// workplace as the station read it: a change refuses where a field that it changes from that is stored otherwise.
void save_clinic_facility(Call& call, ClinicFacility item, const std::optional<ClinicFacility>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& facility_compared_fields();

}  // namespace talvoran::cash
