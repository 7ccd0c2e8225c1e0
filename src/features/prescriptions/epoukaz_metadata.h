/*
 * Holds the voucher's details as plain values, nearly all of them text. Dates, sizes and amounts
 * stay as they were typed, since nothing here parses or checks them; code that needs a number or a
 * date has to convert it and cope with an empty or malformed text.
 */
#pragma once

#include <string>

#include "records/record.h"

namespace talvoran::prescriptions {

/// The data of an electronic voucher, kept with its prescription as a JSON document. No value is ever refused.
struct EpoukazMetadata {
    std::string stav_poukazu;
    std::string stav_schvalovani;
    std::string specifikace_pozadavku;
    std::string zduvodneni;
    std::string poznamka_pro_zp;
    std::string zadanka_zp;
    std::string zadanka_pzs;
    std::string stanovisko_zp;
    std::string poznamka_zp;
    std::string datum_vyjadreni_zp;
    std::string pozadovana_uhrada;
    std::string parovy_organ;
    std::string stupen_inkontinence;
    std::string sirka_sedu;
    std::string hloubka_sedu;
    std::string evidencni_cislo_zp;
    // The flags need their initializers: unlike the strings, a bool without one would start with
    // an indeterminate value.
    bool pomucka_docasna = false;
    // A text although it counts months, so an empty value can be told from zero.
    std::string docasna_pocet_mesicu;
    std::string vlastnik_zp;
    std::string icp_delegujiciho_ol;
    std::string skupina_zp;
    std::string merna_jednotka;
    std::string datum_signalni_kod;
    std::string rana_lokalizace;
    std::string rana_popis;
    std::string rana_delka;
    std::string rana_sirka;
    std::string rana_hloubka;
    std::string foniatrie_indikacni_skupina;
    std::string optika_typ_pomucky;
    std::string optika_vzdalenost;
    bool blokovat_pro_vydejnu = false;
    std::string vydejna_kod_blokace;
    bool souhlas_pacienta_urcena_vydejna = false;
    bool notifikovat_vydejnu = false;
    std::string vydejna_email;

    void describe(Fields& f);
};

}  // namespace talvoran::prescriptions
