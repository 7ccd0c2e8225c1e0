#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "core/decimal.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::invoices {

/// One insurer of `pojistovny`; decimals travel as text both ways.
struct InsuranceCompany {
    std::string code;
    std::string name;
    std::string contract_icz;
    std::string point_value;
    std::string point_value_ns;
    std::string capitation_fee;
    std::string transport_code;
    std::string transport_points;
    std::string transport_kc;
    bool other_insurers_trips = false;
    std::string invoice_header;
    std::string invoice_footer;
    std::string address_name;
    std::string address_street;
    std::string address_zip;
    std::string address_city;
    std::string web;

    void describe(Fields& f) {
        f.record("InsuranceCompany");
        f.required("code", code);
        f.required("name", name);
        f.required("contractIcz", contract_icz);
        f.required("pointValue", point_value);
        f.defaulted("pointValueNs", point_value_ns);
        f.defaulted("capitationFee", capitation_fee);
        f.defaulted("transportCode", transport_code);
        f.defaulted("transportPoints", transport_points);
        f.defaulted("transportKc", transport_kc);
        f.defaulted("otherInsurersTrips", other_insurers_trips);
        f.defaulted("invoiceHeader", invoice_header);
        f.defaulted("invoiceFooter", invoice_footer);
        f.required("addressName", address_name);
        f.required("addressStreet", address_street);
        f.required("addressZip", address_zip);
        f.required("addressCity", address_city);
        f.required("web", web);
    }
};

/// A number as the insurer form sends it: a decimal comma or point, a sign and an exponent; nothing else.
std::optional<Decimal> parse_insurer_number(std::string_view text);

std::vector<InsuranceCompany> get_insurance_companies(Call& call);
/// `read` is the insurer as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
void save_insurance_company(Call& call, const InsuranceCompany& item, const std::optional<InsuranceCompany>& read);
/// `read` is the insurer as the station read it, which alone the delete takes: not one that the defaults put back.
void delete_insurance_company(Call& call, const std::string& code, const std::optional<InsuranceCompany>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& insurer_compared_fields();

}  // namespace talvoran::invoices
