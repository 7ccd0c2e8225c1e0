#pragma once

#include <string>

// The fields that a stored receipt and the save's input share. Each list calls `add(key, member, column)` for every
// field, in the order of the array form; `column` is the stored column that the row reads.
namespace talvoran::cash {

/// The sale's registration: the taxpayer, the premises and till, and the codes that the registration gave.
struct ReceiptEetFields {
    std::string dic_poplatnika;
    std::string id_provozovny;
    std::string id_pokladny;
    std::string fik;
    std::string bkp;
    std::string pkp;
    std::string eet_status;

    template <class Add>
    void each(Add&& add) {
        add("dicPoplatnika", dic_poplatnika, "dic_poplatnika");
        add("idProvozovny", id_provozovny, "id_provozovny");
        add("idPokladny", id_pokladny, "id_pokladny");
        add("fik", fik, "fik");
        add("bkp", bkp, "bkp");
        add("pkp", pkp, "pkp");
        add("eetStatus", eet_status, "eet_stav");
    }
};

/// Who pays: the patient, or an employer with its identifiers and address.
struct ReceiptPayerFields {
    std::string payer_type;
    std::string payer_ico;
    std::string payer_dic;
    std::string payer_name;
    std::string payer_street;
    std::string payer_zip;
    std::string payer_city;

    template <class Add>
    void each(Add&& add) {
        add("payerType", payer_type, "platce_typ");
        add("payerIco", payer_ico, "platce_ico");
        add("payerDic", payer_dic, "platce_dic");
        add("payerName", payer_name, "platce_nazev");
        add("payerStreet", payer_street, "platce_ulice");
        add("payerZip", payer_zip, "platce_psc");
        add("payerCity", payer_city, "platce_obec");
    }
};

}  // namespace talvoran::cash
