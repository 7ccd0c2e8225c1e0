/*
 * Builds the SOAP text that creates a prescription at the agency, ending with a signature block
 * whose values are still empty. Stored texts pass through small converters that turn free input
 * such as quantities, dosage, weight or sex into the forms written to the XML, falling back to a
 * default or an empty text when they cannot be read. build_prescription_create_request writes the
 * parts in order: dates, patient, prescriber, items, note, message header and signature.
 * Identifiers, times and addresses of services come ready from the caller, and drug details come
 * through the lookup.
 */
#include "features/drug_agency/prescription_request.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "core/text.h"
#include "core/xml_text.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/patient_identification.h"
#include "features/drug_agency/xml_lines.h"
#include "features/prescriptions/prescription_input.h"

namespace talvoran::drug_agency {

void PatientCard::describe(Fields& f) {
    f.record("PatientCard");
    f.column_only("jmeno", jmeno);
    f.column_only("prijmeni", prijmeni);
    f.column_only("rodne_cislo", rodne_cislo);
    f.column_only("datum_narozeni", datum_narozeni);
    f.column_only("pojistovna_kod", pojistovna_kod);
    f.column_only("telefon", telefon);
    f.column_only("email", email);
    f.column_only("notifikace_erecept", notifikace_erecept);
    f.column_only("ulice", ulice);
    f.column_only("obec", obec);
    f.column_only("psc", psc);
    f.column_only("kontaktni_adresa", kontaktni_adresa);
    f.column_only("vaha_kg", vaha_kg);
    f.column_only("pohlavi", pohlavi);
    f.column_only("rodina", rodina);
}

// Accepts a comma or a point as the decimal mark, so "1,5" gives 1.5. The whole trimmed text must
// be a number: "2 ks" gives nothing, as does an empty text.
std::optional<double> read_number(std::string_view text) {
    const std::string number = replace_all(trim_view(text), ",", ".");
    if (number.empty()) return std::nullopt;
    const char* start = number.data();
    // from_chars takes a minus sign but not a plus, so the plus is skipped here.
    if (*start == '+') ++start;
    double value = 0;
    const auto [end, error] = std::from_chars(start, number.data() + number.size(), value);
    // from_chars also reads "inf" and "nan", which later rounding and formatting could not use.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// Decides between the two item forms in write_item. One sign is enough: group 2, a missing or zero
// code, the code IPLP, a cannabis prescription, or a stored composition. The composition wins even
// when the line also has a normal drug code.
bool is_prepared_medicine(const prescriptions::PrescriptionItemRow& item, std::string_view doc_type) {
    const std::string code = trim(item.code_sukl);
    // A line saved without a code carries zeros.
    return trim(item.group_code) == "2" || code.empty() || code == "0000000" || equals_ignore_case(code, "IPLP") ||
           equals_ignore_case(doc_type, "recept-konopí") || !is_blank(item.iplp_json);
}

// Shorter codes get zeros in front and longer ones keep their first seven characters: "1234"
// becomes 0001234.
std::string seven_digits(std::string code) {
    if (code.size() < 7) code.insert(0, 7 - code.size(), '0');
    return code.substr(0, 7);
}

}  // namespace

// DigestValue and SignatureValue stay empty for the signing step. The empty reference URI means
// the whole document, and the enveloped-signature transform leaves this block out of the digest;
// without it, filling in the signature would change what was signed. The ds prefix must be
// declared by an outer element, as the envelope below does.
void write_signature_template(XmlLines& xml, int level, std::string_view subject) {
    xml.open(level, "ds:Signature");
    xml.open(level + 1, "ds:SignedInfo");
    xml.line(level + 2, R"(<ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)");
    xml.line(level + 2, R"(<ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>)");
    xml.line(level + 2, R"(<ds:Reference URI="">)");
    xml.open(level + 3, "ds:Transforms");
    xml.line(level + 4, R"(<ds:Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)");
    xml.close(level + 3, "ds:Transforms");
    xml.line(level + 3, R"(<ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>)");
    xml.line(level + 3, "<ds:DigestValue/>");
    xml.close(level + 2, "ds:Reference");
    xml.close(level + 1, "ds:SignedInfo");
    xml.line(level + 1, "<ds:SignatureValue/>");
    xml.open(level + 1, "ds:KeyInfo");
    xml.open(level + 2, "ds:X509Data");
    xml.text(level + 3, "ds:X509SubjectName", subject);
    xml.close(level + 2, "ds:X509Data");
    xml.close(level + 1, "ds:KeyInfo");
    xml.close(level, "ds:Signature");
}

namespace {

void write_item(XmlLines& xml, const prescriptions::PrescriptionItemRow& item, std::size_t position,
                std::string_view doc_type, const DrugLookup& lookup) {
    constexpr int level = 4;
    xml.open(level, "er:PLP");
    xml.raw(level + 1, "er:Mnozstvi", package_count(item.quantity));
    xml.text(level + 1, "er:Navod", dosage_text(item.dosage_ds));
    // The point is removed before the cut, so "J06.9" is sent as J069 and the point does not use
    // up one of the five characters.
    xml.optional(level + 1, "er:Diagnoza", truncate_chars(replace_all(trim_view(item.diagnosis), ".", ""), 5));
    xml.raw(level + 1, "er:Uhrada", reimbursement_code(item.reimbursement_mode));
    if (is_prepared_medicine(item, doc_type)) {
        const std::string name = trim(item.name);
        const std::string supplement = trim(item.supplement);
        xml.open(level + 1, "er:IPLP");
        // The preparation text falls back from the supplement to the name and then to a fixed
        // text, so the element has content.
        xml.text(level + 2, "er:PostupPripravy",
                 truncate_chars(!supplement.empty() ? supplement
                                : !name.empty()     ? name
                                                    : "IPLP Magistraliter",
                                4000));
        xml.text(level + 2, "er:Nazev", name.empty() ? "IPLP Magistraliter" : truncate_chars(name, 146));
        const auto ingredients = on_failure("Nelze přečíst složení IPLP: ",
                                            [&] { return prescriptions::read_iplp_ingredients(item.iplp_json); });
        for (const auto& ingredient : ingredients) {
            const std::string ingredient_name = trim(ingredient.name);
            // An ingredient without a name is left out whole, with its quantity and code.
            if (ingredient_name.empty()) continue;
            const std::string unit = to_lower(trim_view(ingredient.unit));
            xml.open(level + 2, "er:Slozka");
            // The number and the unit must agree: ingredient_quantity turns milligrams into grams,
            // so 500 mg is written as 0.500 with the unit g. Packages and pieces both go out as ks
            // with their number unchanged.
            xml.raw(level + 3, "er:Mnozstvi", ingredient_quantity(ingredient.quantity, unit));
            xml.raw(level + 3, "er:Jednotka", unit == "bal." || unit == "bal" || unit == "ks" ? "ks" : "g");
            xml.text(level + 3, "er:Nazev", truncate_chars(ingredient_name, 200));
            const std::string digits = keep_ascii_digits(ingredient.code);
            if (!digits.empty()) {
                xml.text(level + 3,
                         equals_ignore_case(trim_view(ingredient.code_type), "HVLP") ? "er:HVLPReg" : "er:Surovina",
                         seven_digits(digits));
            }
            xml.close(level + 2, "er:Slozka");
        }
        xml.close(level + 1, "er:IPLP");
    } else {
        const std::string code = seven_digits(trim(item.code_sukl));
        // The lookup may be unset or may not know the code. Both give an empty package, and the
        // item is still written with its code and name.
        const DrugPackage package = lookup ? lookup(code).value_or(DrugPackage{}) : DrugPackage{};
        xml.open(level + 1, "er:HVLPReg");
        xml.text(level + 2, "er:Kod", code);
        xml.text(level + 2, "er:Nazev", truncate_chars(trim_view(item.name), 146));
        xml.optional(level + 2, "er:Forma", truncate_chars(trim_view(package.form), 27));
        xml.optional(level + 2, "er:Sila", truncate_chars(trim_view(package.strength), 24));
        xml.optional(level + 2, "er:Baleni", truncate_chars(trim_view(package.package), 22));
        xml.close(level + 1, "er:HVLPReg");
        const std::string note = to_lower(trim_view(item.dont_substitute_note));
        // Both flags are read from the same free-text note, so one note can set both. A plain
        // "true" or "1" counts for the ban on substitution alone.
        xml.raw(level + 1, "er:Nezamenovat", contains(note, "nezam") || note == "true" || note == "1" ? "1" : "0");
        xml.raw(level + 1, "er:Prekroceni", contains(note, "překroč") || contains(note, "prekroc") ? "1" : "0");
    }
    // The item's place in this prescription, counted from 1.
    xml.raw(level + 1, "er:ID_LP_Zdroj", std::to_string(position));
    xml.close(level, "er:PLP");
}

}  // namespace

// An explicit contact address wins. Otherwise the street, town and postcode are joined, and blank
// parts leave no stray comma: with no street the result starts with the town.
std::string contact_address(const PatientCard& patient) {
    std::string contact = trim(patient.kontaktni_adresa);
    if (!contact.empty()) return contact;
    for (const std::string_view part : {patient.ulice, patient.obec, patient.psc}) {
        const std::string_view trimmed = trim_view(part);
        if (trimmed.empty()) continue;
        if (!contact.empty()) contact += ", ";
        contact += trimmed;
    }
    return contact;
}

// Unreadable, zero, negative or absurdly large weights give an empty text.
std::string weight_kg(std::string_view stored) {
    const auto weight = read_number(stored);
    if (!weight || !(*weight > 0) || *weight > 1e6) return "";
    // Formatting alone would round a half to the even number and turn 72.5 into 72; std::round
    // makes it 73.
    return fmt::format("{:.0f}", std::round(*weight));
}

// The count is at least 1: "2,5" gives 3, while "0,4", an unreadable text and anything above a
// thousand million give 1.
std::string package_count(std::string_view quantity) {
    const auto number = read_number(quantity);
    if (!number) return "1";
    const double rounded = std::round(*number);
    return rounded < 1 || rounded > 1e9 ? "1" : fmt::format("{:.0f}", rounded);
}

// The patient's own payment is tested first, so a text that names both it and the increased rate
// gives PACIENT. An unknown or empty mode counts as the basic rate.
std::string reimbursement_code(std::string_view mode) {
    const std::string lowered = to_lower(mode);
    if (contains(lowered, "pacient") || contains(lowered, "samopl") || lowered == "p") return "PACIENT";
    if (contains(lowered, "zvýšen") || lowered == "z") return "ZVYSENA";
    return "ZAKLADNI";
}

// Strips leading dosage marks, even when one is repeated directly, because the element is for the
// instruction itself: "D.S. 1-0-1" gives 1-0-1. The second trim removes the blank left behind the
// mark. A text that held nothing else gets the fixed wording, and the rest is cut to 80
// characters.
std::string dosage_text(std::string_view dosage) {
    std::string_view text = trim_view(dosage);
    for (const std::string_view mark : {"D.S.", "D. S.", "DS:"}) {
        while (text.starts_with(mark)) text.remove_prefix(mark.size());
    }
    text = trim_view(text);
    return text.empty() ? "Dle rozpisu lékaře" : truncate_chars(text, 80);
}

// Unreadable and negative amounts become 0. Six decimals are written and trailing zeros dropped
// down to three: 500 mg gives 0.500, and 0.5 mg gives 0.0005.
std::string ingredient_quantity(std::string_view quantity, std::string_view unit) {
    double value = read_number(quantity).value_or(0);
    if (!(value > 0)) value = 0;
    if (to_lower(trim_view(unit)) == "mg") value /= 1000;
    std::string text = fmt::format("{:.6f}", value);
    while (text.size() > text.find('.') + 4 && text.back() == '0') text.pop_back();
    return text;
}

// A recognised stored value wins over the birth number. Z here is the Czech word for a woman, not
// an unknown sex. Otherwise the third and fourth digits decide: months 1 to 12 and 21 to 32 are
// male, and the same ranges raised by 50 are female, so 53 gives F. Any other month gives an empty
// text.
std::string patient_sex(std::string_view stored, std::string_view birth_number) {
    const std::string sex = to_upper(trim_view(stored));
    if (sex == "F" || sex == "Z" || sex == "Ž" || sex == "ZENA" || sex == "ŽENA") return "F";
    if (sex == "M" || sex == "MUZ" || sex == "MUŽ") return "M";
    if (birth_number.size() >= 4 && is_ascii_digit(birth_number[2]) && is_ascii_digit(birth_number[3])) {
        const int month = (birth_number[2] - '0') * 10 + (birth_number[3] - '0');
        if ((month >= 1 && month <= 12) || (month >= 21 && month <= 32)) return "M";
        if ((month >= 51 && month <= 62) || (month >= 71 && month <= 82)) return "F";
    }
    return "";
}

// The prefix must bring its own colon, as it is joined directly to the element names. The levels
// are fixed, so the caller has to have an element open at level 4. The birth date is written as
// the card holds it, so it must be in the wanted form beforehand.
void write_patient_identity(XmlLines& xml, std::string_view prefix, const PatientCard& patient) {
    const auto name = [&](std::string_view element) { return fmt::format("{}{}", prefix, element); };
    xml.open(5, name("Totoznost"));
    xml.open(6, name("Jmeno"));
    xml.text(7, name("Prijmeni"), patient.prijmeni);
    xml.text(7, name("Jmena"), patient.jmeno);
    xml.close(6, name("Jmeno"));
    xml.text(6, name("DatumNarozeni"), patient.datum_narozeni);
    const AddressParts address = split_address_line(patient.ulice);
    // Blanks inside the postcode are dropped, so "110 00" passes the test for five digits.
    const std::string postcode = keep_ascii_digits(patient.psc);
    const std::string city = trim(patient.obec);
    // A partial address is refused by the agency, so none is sent.
    if (!city.empty() && !address.house_number.empty() && postcode.size() == 5) {
        xml.open(6, name("Adresa"));
        // The street is not part of the condition above, because an address can consist of a house
        // number and a town.
        xml.optional(7, name("NazevUlice"), address.street);
        xml.text(7, name("CisloPopisne"), address.house_number);
        xml.text(7, name("NazevObce"), city);
        xml.raw(7, name("PSC"), postcode);
        xml.close(6, name("Adresa"));
    }
    xml.close(5, name("Totoznost"));
}

// Reads no clock and makes no identifiers, so the caller can log the same id and time that the
// message carries. The family flag and the insurer code are taken from the send values and not
// from the patient card.
std::string build_prescription_create_request(const prescriptions::PrescriptionRow& prescription,
                                              const PatientCard& patient, const SendValues& values,
                                              const ErpUserSettings& doctor, const DrugLookup& lookup) {
    XmlLines xml;
    xml.line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    xml.line(
        0, fmt::format(R"(<!-- HTTP POST {} | Content-Type: text/xml;charset=UTF-8 | SOAPAction: "ZalozitPredpis" -->)",
                       xml_escape(values.endpoint)));
    xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                            R"(xmlns:er="{}/erp/201704" xmlns:ds="http://www.w3.org/2000/09/xmldsig#">)",
                            xml_escape(values.namespace_base)));
    xml.line(1, "<soapenv:Header/>");
    xml.open(1, "soapenv:Body");
    xml.open(2, "er:ZalozeniPredpisuDotaz");
    xml.open(3, "er:Doklad");
    xml.text(4, "er:DatumVystaveni", values.sending_instant.format("%Y-%m-%d"));
    xml.text(4, "er:PlatnostDo", values.validity_date);
    xml.raw(4, "er:Rodina", values.family ? "1" : "0");
    // Repeats are written from two upwards; a prescription for a single dispensing leaves the
    // element out.
    if (prescription.repeats >= 2) xml.raw(4, "er:Opakovani", std::to_string(prescription.repeats));

    xml.open(4, "er:Pacient");
    write_patient_identity(xml, "er:", patient);
    xml.text(5, "er:CP", patient.rodne_cislo);
    xml.text(5, "er:ZP", values.insurer_code);
    xml.optional(5, "er:Telefon", values.notification_phone);
    xml.optional(5, "er:Email", values.notification_email);
    xml.optional(5, "er:Notifikace", values.notification_kind);
    xml.optional(5, "er:Hmotnost", weight_kg(patient.vaha_kg));
    xml.optional(5, "er:Pohlavi", patient_sex(patient.pohlavi, patient.rodne_cislo));
    xml.optional(5, "er:KontaktniAdresa", contact_address(patient));
    xml.close(4, "er:Pacient");

    xml.open(4, "er:Predepisujici");
    xml.text(5, "er:Lekar", doctor.erp_doctor_code);
    xml.text(5, "er:ICP", values.workplace_icp);
    xml.text(5, "er:PZS", doctor.erp_workplace_code);
    xml.text(5, "er:Telefon", values.doctor_phone);
    xml.text(5, "er:Odbornost", values.specialty_code);
    xml.optional(5, "er:KrajKod", trim(doctor.sukl_region_code));
    xml.close(4, "er:Predepisujici");

    std::size_t position = 0;
    for (const auto& item : prescription.items) write_item(xml, item, ++position, prescription.doc_type, lookup);

    // Line breaks become blanks one for one, so the replacement does not change the length that
    // the cut to 1000 characters works on.
    const std::string note = trim(prescription.note_rcp);
    if (!note.empty())
        xml.text(4, "er:Pozn", truncate_chars(replace_all(replace_all(note, "\r", " "), "\n", " "), 1000));
    xml.raw(4, "er:Stav", "PREDEPSANY");
    xml.raw(4, "er:ModryPruh", prescription.blue_stripe ? "true" : "false");
    xml.close(3, "er:Doklad");
    write_message_header(xml, 3, "er:", erecept_schema_version, values.message_id, values.sending_time_stamp);
    // Stands inside the root element, next to the document and the header, so the signature's
    // reference covers both.
    write_signature_template(xml, 3, values.signer_subject);
    xml.close(2, "er:ZalozeniPredpisuDotaz");
    xml.close(1, "soapenv:Body");
    xml.line(0, "</soapenv:Envelope>");
    return xml.str();
}

}  // namespace talvoran::drug_agency
