#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "features/drug_agency/erp_settings.h"
#include "features/prescriptions/prescription_row.h"
#include "records/record.h"

// The request that creates an e-prescription at the agency.
namespace talvoran::drug_agency {

/// The patient's card as the requests use it; every value is text, none absent.
struct PatientCard {
    std::string jmeno;
    std::string prijmeni;
    std::string rodne_cislo;
    std::string datum_narozeni;
    std::string pojistovna_kod;
    std::string telefon;
    std::string email;
    std::string notifikace_erecept;
    std::string ulice;
    std::string obec;
    std::string psc;
    std::string kontaktni_adresa;
    std::string vaha_kg;
    std::string pohlavi;
    std::string rodina;

    void describe(Fields& f);
};

/// What one send determines once and every part of it uses.
struct SendValues {
    std::string endpoint;
    LocalTime sending_instant;
    std::string sending_time_stamp;
    std::string validity_date;
    bool family = false;
    std::string insurer_code;
    std::string notification_phone;
    std::string notification_email;
    std::string notification_kind;
    std::string specialty_code;
    std::string prescribing_specialty_code;
    std::string doctor_phone;
    std::string message_id;
    std::string signer_subject;
    std::string workplace_icp;
    std::string namespace_base;
};

struct DrugPackage {
    std::string form;
    std::string strength;
    std::string package;
};
/// Nothing when the codebook lacks the code or cannot be read.
using DrugLookup = std::function<std::optional<DrugPackage>(const std::string& code)>;

/// Fails only when an item's composition cannot be read: a medicine never goes without it.
std::string build_prescription_create_request(const prescriptions::PrescriptionRow& prescription,
                                              const PatientCard& patient, const SendValues& values,
                                              const ErpUserSettings& doctor, const DrugLookup& lookup);

class XmlLines;

/// The pieces shared with the voucher.
std::optional<double> read_number(std::string_view text);
void write_signature_template(XmlLines& xml, int level, std::string_view subject);
std::string contact_address(const PatientCard& patient);
/// The patient's identity at level 5, its elements named with `prefix` ("er:" or "erp2:").
void write_patient_identity(XmlLines& xml, std::string_view prefix, const PatientCard& patient);
/// Whole kilograms; empty for no weight.
std::string weight_kg(std::string_view stored);
std::string package_count(std::string_view quantity);
std::string reimbursement_code(std::string_view mode);
std::string dosage_text(std::string_view dosage);
/// A gram quantity with six decimals, trailing zeros dropped down to three.
std::string ingredient_quantity(std::string_view quantity, std::string_view unit);
/// "F", "M" or empty, from the stored sex or else the birth number.
std::string patient_sex(std::string_view stored, std::string_view birth_number);

}  // namespace talvoran::drug_agency
