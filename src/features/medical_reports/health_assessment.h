#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

namespace talvoran::medical_reports {

/// The patient's fields of the medical finding for the social-security office.
struct PosouzeniZsData {
    std::string contact_address;
    std::string posouzeni_zs_adresa;
    std::string posouzeni_zs_prohlidka;
    std::string posouzeni_zs_oa_no;
    std::string posouzeni_zs_vyzadano;
    std::string posouzeni_zs_lhuta;
    std::string posouzeni_zs_subj;
    std::string posouzeni_zs_sobestacnost;
    std::string posouzeni_zs_pomoc_sobestacnost;
    std::string posouzeni_zs_pomoc_pece;
    std::string posouzeni_zs_osetrovani;
    std::string posouzeni_zs_klinicky_nalez;
    std::string posouzeni_zs_soucasna_terapie;
    std::string posouzeni_zs_dg;
    std::string posouzeni_zs_funkcni_postizeni;
    std::string posouzeni_zs_prilohy;
    std::string posouzeni_zs_jmeno_lekare;

    void describe(Fields& f);
};

/// One office that the finding may be addressed to.
struct AdresaPosouzeniZsItem {
    std::int64_t id = 0;
    std::string popis;
    std::string adresa;
    std::int32_t poradi = 0;

    void describe(Fields& f);
};

struct PosouzeniZsResult {
    PosouzeniZsData data;
    std::vector<AdresaPosouzeniZsItem> addresses;

    void describe(Fields& f);
};

struct SavePatientPosouzeniZsInput {
    std::int64_t patient_id = 0;
    PosouzeniZsData fields;

    void describe(Fields& f);
};

/// The rows of the legacy export, each as its office's name and address.
std::vector<std::pair<std::string, std::string>> read_assessment_address_export(std::string_view text);

/// Fills an empty addressee list from the legacy export, else with two offices. Never fails.
void ensure_assessment_addresses_table(const Db& db);

PosouzeniZsResult get_patient_posouzeni_zs(Call& call, std::int64_t patient_id);
/// `read` is the list as the station read it: the addresses that it changed, added or removed are written, and
/// another station's changes stay.
std::vector<AdresaPosouzeniZsItem> save_adresy_posouzeni_zs(
    Call& call, const std::vector<AdresaPosouzeniZsItem>& items,
    const std::optional<std::vector<AdresaPosouzeniZsItem>>& read);
/// `read` is the finding as the station read it: a save refuses where a field that it changes from that is stored
/// otherwise.
void save_patient_posouzeni_zs(Call& call, const SavePatientPosouzeniZsInput& input,
                               const std::optional<SavePatientPosouzeniZsInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& finding_compared_fields();
/// The fields of an address that a save of the list compares.
const std::vector<ComparedField>& address_compared_fields();

}  // namespace talvoran::medical_reports
