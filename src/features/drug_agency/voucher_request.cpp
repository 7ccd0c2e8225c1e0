/*
 * Turns a saved voucher, its patient and the sender's data into the text of the SOAP message that
 * creates the voucher at the agency. The helpers reduce loosely typed stored text to the codes and
 * formats written here, falling back to a default or to an empty text that leaves the element out.
 * The device code is settled first, since group, quantity, unit, review data and approval depend
 * on it. Only the voucher's first item goes into the message.
 */
#include "features/drug_agency/voucher_request.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "core/text.h"
#include "core/xml_text.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/patient_identification.h"
#include "features/drug_agency/xml_lines.h"

namespace talvoran::drug_agency {

namespace {

// This code sets off special handling in several places: group 01 unless one is stored, quantity
// 999, no SpecifikacePozadavku, and a wound block even when its location is blank. It also stands
// in the wound list below, so it goes for approval.
constexpr std::string_view incontinence_code = "0082747";
constexpr std::string_view unknown_device = "9999999";

// Gives seven characters: a short code is padded in front, 82747 becoming 0082747, and a long one
// loses its end. The padding matters because the codes are compared as text later.
std::string device_code(std::string_view stored) {
    std::string code = trim(stored);
    // A line saved without a code carries zeros.
    if (code.empty() || code == "0000000") return std::string(unknown_device);
    if (code.size() < 7) code.insert(0, 7 - code.size(), '0');
    return code.substr(0, 7);
}

// The first match wins, so the order is the rule: a stored group beats all, and a seat size gives
// 07 even on a Poukaz-F. 04 is what remains for a known code.
std::string device_group(const prescriptions::EpoukazMetadata& data, std::string_view code, std::string_view doc_type) {
    if (!is_blank(data.skupina_zp)) return trim(data.skupina_zp);
    if (code == incontinence_code) return "01";
    if (!is_blank(data.stupen_inkontinence)) return "02";
    if (!is_blank(data.sirka_sedu) || !is_blank(data.hloubka_sedu)) return "07";
    if (equals_ignore_case(doc_type, "Poukaz-F")) return "08";
    if (equals_ignore_case(doc_type, "Poukaz-O")) return "09";
    if (code == unknown_device) return "99";
    return "04";
}

// Unreadable text counts as 1. The lower limit is the smallest value that two decimals can show,
// so a tiny quantity does not become 0.00. 2.0004 is written as 2, and 2.5 as 2.50.
std::string device_quantity(std::string_view stored, std::string_view code) {
    if (code == incontinence_code) return "999";
    double value = read_number(stored).value_or(1);
    if (value < 0.01) value = 0.01;
    if (value > 1e9) value = 1e9;
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 0.001) return fmt::format("{:.0f}", whole);
    return fmt::format("{:.2f}", value);
}

std::string device_reimbursement(std::string_view incontinence, std::string_view mode) {
    const std::string degree = trim(incontinence);
    if (degree == "1" || degree == "2" || degree == "3") return "UHR" + degree;
    const std::string text = to_upper(trim_view(mode));
    if (text == "I" || text == "UHR1" || text == "ZAKLADNI" || text == "ZÁKLADNÍ") return "UHR1";
    if (text == "Z" || text == "UHR2" || text == "ZVYSENA" || text == "ZVÝŠENÁ") return "UHR2";
    if (text == "UHR3") return "UHR3";
    if (text == "P" || contains(text, "PACIENT") || contains(text, "SAMOPL")) return "PACIENT";
    return "UHR1";
}

std::string paired_organ(std::string_view stored) {
    const std::string text = to_upper(trim_view(stored));
    if (text == "L" || text == "LEVA" || text == "LEVÁ") return "L";
    if (text == "P" || text == "PRAVA" || text == "PRAVÁ") return "P";
    if (text == "O" || text == "OBE" || text == "OBĚ") return "O";
    // Here a letter counts only with a separator behind it: L - LEVÁ gives L, while PACIENT gives
    // nothing. The caller leaves the element out for an empty result.
    for (const std::string_view side : {"P", "L", "O"}) {
        for (const std::string_view separator : {" ", "-", "\u2013"}) {
            if (text.starts_with(std::string(side) + std::string(separator))) return std::string(side);
        }
    }
    return "";
}

// 42 becomes 42.0. A value that is unreadable or outside 0.1 to 99.9 gives an empty text, so it is
// left out instead of stopping the voucher.
std::string seat_size(std::string_view stored) {
    if (is_blank(stored)) return "";
    const auto value = read_number(stored);
    if (!value || *value < 0.1 || *value > 99.9) return "";
    return fmt::format("{:.1f}", *value);
}

}  // namespace

// Compares the whole trimmed code, so it needs the padded form: 0082747 matches, 82747 does not.
// The builder passes the result of device_code.
bool requires_wound_healing_data(std::string_view code) {
    static constexpr std::array<std::string_view, 8> codes = {"0082747", "0142942", "0201137", "0201138",
                                                              "0201139", "0201140", "0201141", "0201142"};
    const std::string_view trimmed = trim_view(code);
    return std::find(codes.begin(), codes.end(), trimmed) != codes.end();
}

// The voucher must hold at least one item, as front() on an empty list is undefined. The returned
// flag repeats the approval state written into the message, so the caller need not work it out
// again.
VoucherRequest build_voucher_create_request(const prescriptions::PrescriptionRow& voucher, const PatientCard& patient,
                                            const SendValues& values, const ErpUserSettings& doctor) {
    const prescriptions::PrescriptionItemRow& item = voucher.items.front();
    const prescriptions::EpoukazMetadata data = voucher.epoukaz.value_or(prescriptions::EpoukazMetadata{});
    const std::string code = device_code(item.code_sukl);
    const bool wound = requires_wound_healing_data(code);
    const std::string organ = paired_organ(data.parovy_organ);

    XmlLines xml;
    xml.line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    xml.line(
        0, fmt::format(R"(<!-- HTTP POST {} | Content-Type: text/xml;charset=UTF-8 | SOAPAction: "ZalozitPoukaz" -->)",
                       xml_escape(values.endpoint)));
    const std::string base = xml_escape(values.namespace_base);
    xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                            R"(xmlns:cuep="{0}/erp/cuep" xmlns:erp2="{0}/erp/common" )"
                            R"(xmlns:ds="http://www.w3.org/2000/09/xmldsig#">)",
                            base));
    xml.line(1, "<soapenv:Header/>");
    xml.open(1, "soapenv:Body");
    xml.open(2, "cuep:ZalozeniPredpisuDotaz");
    xml.open(3, "cuep:Doklad");
    xml.text(4, "cuep:DatumVystaveni", values.sending_instant.format("%Y-%m-%d"));
    xml.text(4, "cuep:PlatnostDo", values.validity_date);
    xml.raw(4, "cuep:Rodina", values.family ? "true" : "false");

    xml.open(4, "cuep:Pacient");
    write_patient_identity(xml, "erp2:", patient);
    xml.text(5, "cuep:CP", patient.rodne_cislo);
    xml.text(5, "cuep:ZP", values.insurer_code);
    xml.optional(5, "cuep:Telefon", values.notification_phone);
    xml.optional(5, "cuep:Email", values.notification_email);
    // For wound codes the kind of notification is left out, though phone and email still go.
    if (!wound) xml.optional(5, "cuep:Notifikace", values.notification_kind);
    xml.optional(5, "cuep:Hmotnost", weight_kg(patient.vaha_kg));
    xml.optional(5, "cuep:KontaktniAdresa", contact_address(patient));
    xml.close(4, "cuep:Pacient");

    xml.open(4, "cuep:Predepisujici");
    xml.text(5, "cuep:Uzivatel", doctor.erp_doctor_code);
    xml.text(5, "cuep:ICP", values.workplace_icp);
    xml.text(5, "cuep:PZS", doctor.erp_workplace_code);
    xml.text(5, "cuep:Telefon", values.doctor_phone);
    xml.text(5, "cuep:Odbornost", values.prescribing_specialty_code);
    xml.close(4, "cuep:Predepisujici");

    // Collected apart because the Revize element is written only when something is in it. Its
    // lines already carry their indent, which is why they are added at level 0.
    XmlLines review;
    if (code != incontinence_code) review.optional(5, "cuep:SpecifikacePozadavku", trim(data.specifikace_pozadavku));
    review.optional(5, "cuep:Zduvodneni", trim(data.zduvodneni));
    review.optional(5, "cuep:ZadankaZP", trim(data.zadanka_zp));
    review.optional(5, "cuep:ZadankaPZS", trim(data.zadanka_pzs));
    review.optional(5, "cuep:DatumSignalniKod", trim(data.datum_signalni_kod));
    review.optional(5, "cuep:EvidencniCisloZP", trim(data.evidencni_cislo_zp));
    if (code == incontinence_code || !is_blank(data.rana_lokalizace)) {
        review.open(5, "cuep:SignalniKodLokalizace");
        review.text(6, "cuep:AnatomickaLokalizaceRany", trim(data.rana_lokalizace));
        review.text(6, "cuep:PopisRanyOkraju", trim(data.rana_popis));
        // A decimal comma becomes a point: 2,5 is sent as 2.5.
        review.text(6, "cuep:VelikostRanyDelka", replace_all(trim_view(data.rana_delka), ",", "."));
        review.text(6, "cuep:VelikostRanySirka", replace_all(trim_view(data.rana_sirka), ",", "."));
        review.text(6, "cuep:VelikostRanyHloubka", replace_all(trim_view(data.rana_hloubka), ",", "."));
        review.close(5, "cuep:SignalniKodLokalizace");
    }
    if (!review.str().empty()) {
        xml.open(4, "cuep:Revize");
        xml.line(0, review.str());
        xml.close(4, "cuep:Revize");
    }

    // Shared by the three kinds of voucher below, each of which puts it first in its own wrapper
    // element.
    const auto item_block = [&](int level) {
        xml.open(level, "cuep:ZPL");
        xml.text(level + 1, "cuep:Kod", code);
        xml.text(level + 1, "cuep:Nazev", truncate_chars(item.name, 70));
        xml.text(level + 1, "cuep:Skupina", device_group(data, code, voucher.doc_type));
        xml.text(level + 1, "cuep:Mnozstvi", device_quantity(item.quantity, code));
        if (!is_blank(data.merna_jednotka)) {
            xml.text(level + 1, "cuep:MJ", trim(data.merna_jednotka));
        } else if (code == unknown_device) {
            // A unit is filled in only for the unknown code; any other device without one goes
            // without the element.
            xml.raw(level + 1, "cuep:MJ", "ks");
        }
        xml.raw(level + 1, "cuep:Uhrada", device_reimbursement(data.stupen_inkontinence, item.reimbursement_mode));
        xml.raw(level + 1, "cuep:Nezamenovat", is_blank(item.dont_substitute_note) ? "false" : "true");
        // An id below 1 is sent as 1.
        xml.raw(level + 1, "cuep:ID_ZP_Zdroj", std::to_string(item.id < 1 ? 1 : item.id));
        xml.close(level, "cuep:ZPL");
    };
    if (equals_ignore_case(voucher.doc_type, "Poukaz-F")) {
        xml.open(4, "cuep:Foniatricka");
        item_block(5);
        xml.text(5, "cuep:IndikacniSkupina", trim_or(data.foniatrie_indikacni_skupina, "1"));
        xml.optional(5, "cuep:ParovyOrgan", organ);
        xml.close(4, "cuep:Foniatricka");
    } else if (equals_ignore_case(voucher.doc_type, "Poukaz-O")) {
        xml.open(4, "cuep:Opticka");
        item_block(5);
        xml.text(5, "cuep:TypPomucky", trim_or(data.optika_typ_pomucky, "BRYLE"));
        xml.optional(5, "cuep:Vzdalenost", trim(data.optika_vzdalenost));
        xml.optional(5, "cuep:ParovyOrgan", organ);
        xml.close(4, "cuep:Opticka");
    } else {
        // Every type other than Poukaz-F and Poukaz-O ends up here.
        xml.open(4, "cuep:Lecebna");
        item_block(5);
        const std::string degree = trim(data.stupen_inkontinence);
        // The same three degrees choose UHR1 to UHR3 above, so degree and reimbursement agree.
        if (degree == "1" || degree == "2" || degree == "3") xml.raw(5, "cuep:StupenInkontinence", degree);
        if (data.pomucka_docasna) {
            xml.raw(5, "cuep:Docasna", "DOCASNA");
            xml.optional(5, "cuep:DocasnaPocetMesicu", trim(data.docasna_pocet_mesicu));
        }
        const std::string owner = to_lower(trim_view(data.vlastnik_zp));
        // Blank, 0, ne and false mean no, and the element is then left out; any other text, such
        // as ano, means yes.
        if (!owner.empty() && owner != "0" && owner != "ne" && owner != "false") xml.raw(5, "cuep:VlastnikZP", "true");
        if (const std::string icp = keep_ascii_digits_max(trim_view(data.icp_delegujiciho_ol), 8); icp.size() == 8)
            xml.raw(5, "cuep:ICPDelegujicihoOL", icp);
        xml.optional(5, "cuep:ParovyOrgan", organ);
        xml.optional(5, "cuep:SirkaSedu", seat_size(data.sirka_sedu));
        xml.optional(5, "cuep:HloubkaSedu", seat_size(data.hloubka_sedu));
        xml.close(4, "cuep:Lecebna");
    }

    // The point goes before the cut: E11.9 becomes E119. A blank diagnosis is sent as Z000.
    const std::string diagnosis = truncate_chars(replace_all(trim_view(item.diagnosis), ".", ""), 5);
    xml.text(4, "cuep:Diagnoza", diagnosis.empty() ? "Z000" : diagnosis);
    const std::string note = trim(voucher.note_rcp);
    // Each line break character becomes one space, so a CR LF pair leaves two.
    if (!note.empty())
        xml.text(4, "cuep:Pozn", truncate_chars(replace_all(replace_all(note, "\r", " "), "\n", " "), 1000));
    xml.optional(4, "cuep:PoznamkaPredepisujiciProZP", trim(data.poznamka_pro_zp));
    xml.raw(4, "cuep:DruhPojisteni", "VEREJNE");
    // Only CEKA_NA_PODKLADY is carried over; with any other stored state the voucher starts as
    // PREDEPSANY.
    const bool waiting = equals_ignore_case(trim_view(data.stav_poukazu), "CEKA_NA_PODKLADY");
    xml.raw(4, "cuep:StavPoukazu", waiting ? "CEKA_NA_PODKLADY" : "PREDEPSANY");
    // Wound codes go for approval whatever is stored.
    const bool for_approval = wound || equals_ignore_case(trim_view(data.stav_schvalovani), "KE_SCHVALENI");
    xml.raw(4, "cuep:StavSchvalovani", for_approval ? "KE_SCHVALENI" : "NEVYZADUJE_SCHVALENI");
    // The dispensary details depend on the blocking flag and are dropped without it, even when
    // filled in. The code is sent only when eleven digits come out.
    if (data.blokovat_pro_vydejnu) {
        xml.raw(4, "cuep:BlokovatProVydejnu", "true");
        if (const std::string dispensary = keep_ascii_digits_max(data.vydejna_kod_blokace, 11); dispensary.size() == 11)
            xml.raw(4, "cuep:VydejnaKodBlokace", dispensary);
        if (data.souhlas_pacienta_urcena_vydejna) xml.raw(4, "cuep:SouhlasPacientaUrcenaVydejna", "true");
        xml.optional(4, "cuep:VydejnaEmail", trim(data.vydejna_email));
        if (data.notifikovat_vydejnu) xml.raw(4, "cuep:NotifikovatVydejnu", "true");
    }
    xml.close(3, "cuep:Doklad");
    write_message_header(xml, 3, "erp2:", epoukaz_schema_version, values.message_id, values.sending_time_stamp);
    // This placeholder is what the exchange replaces with the real signature; the envelope above
    // declares the ds prefix for it.
    write_signature_template(xml, 3, values.signer_subject);
    xml.close(2, "cuep:ZalozeniPredpisuDotaz");
    xml.close(1, "soapenv:Body");
    xml.line(0, "</soapenv:Envelope>");
    return {xml.str(), for_approval};
}

}  // namespace talvoran::drug_agency
