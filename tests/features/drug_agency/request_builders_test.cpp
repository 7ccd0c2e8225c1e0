/*
 * Checks how raw text from patient cards and forms becomes the XML of prescription and voucher
 * requests. Tables first pin the small rules for dates, addresses, quantities and codes; the
 * fixture tests then run the two builders that apply such rules. Nothing is sent or stored: the
 * endpoint is only text, and the drug register is a lambda. Within a fixture test the inputs are
 * changed step by step and built again, so later expectations rest on fields set earlier. Many
 * expected fragments include line breaks and indentation, so a change of layout in a builder fails
 * them too.
 */
#include <gmock/gmock.h>

#include "core/failure.h"
#include "features/drug_agency/patient_identification.h"
#include "features/drug_agency/prescription_request.h"
#include "features/drug_agency/voucher_request.h"

namespace talvoran::test {
namespace {

using namespace drug_agency;
using prescriptions::PrescriptionItemRow;
using prescriptions::PrescriptionRow;
using testing::HasSubstr;
using testing::Not;

// Sources are tried in order: the first text, the second text, then the birth number. An unusable
// one is passed over, and an empty result means that none would do.
TEST(PatientIdentificationTest, BirthDateComesFromTheFirstUsableTextOrTheBirthNumber) {
    // Taken from the clock so that the century rows do not age. A two-digit year up to the current
    // one belongs to 20xx and a later one to 19xx: in 2026, 26 gives 2026 and 27 gives 1927.
    const int next_year = (local_today().year + 1) % 100;
    struct Case {
        std::string first, second, birth_number, iso;
    };
    // Texts may be dashed, dotted or carry a time, and their parts are padded, not validated, as
    // abcd-e-f shows. The two-digit year in 24-3-5 makes it unusable, so the second text is taken.
    // In a birth number the month may be raised by 50, so 785521 is 21 May 1978, and so may the
    // day, so 010155 is 5 January 2001. Month 13, day 32 and a number of five digits give nothing.
    const Case cases[] = {
        {"2024-3-5", "", "", "2024-03-05"},
        {"5.3.2024", "", "", "2024-03-05"},
        {"2024-03-05T10:00:00", "", "", "2024-03-05"},
        {"24-3-5", "1.2.1990", "", "1990-02-01"},
        {"abcd-e-f", "", "", "abcd-0e-0f"},
        {"", "", "12345", ""},
        {"", "", "515101/123", "1951-01-01"},
        {"", "", "785521/1234", "1978-05-21"},
        {"", "", "010231/1234", "2001-02-31"},
        {"", "", "011301/1234", ""},
        {"", "", "010132/1234", ""},
        {"", "", "010155/1234", "2001-01-05"},
        {"", "", fmt::format("{:02}0101/0001", local_today().year % 100),
         fmt::format("20{:02}-01-01", local_today().year % 100)},
        {"", "", fmt::format("{:02}0101/0001", next_year), fmt::format("19{:02}-01-01", next_year)},
    };
    for (const auto& c : cases) {
        const auto date = birth_date_from_birth_number(c.first, c.second, c.birth_number);
        EXPECT_EQ(date.iso, c.iso) << c.first << " " << c.second << " " << c.birth_number;
    }
    // The same result also carries the date in Czech order, with day and month padded to two
    // digits.
    EXPECT_EQ(birth_date_from_birth_number("", "", "785521/1234").czech, "21.05.1978");
}

// The last word is taken off as the house number only if it starts with a digit, and only its
// leading digits are kept: 12a gives 12, and 125/7 gives 125. Otherwise the whole line is the
// street, as with "bez". A line that is only a number leaves the street empty.
TEST(PatientIdentificationTest, SplitsTheAddressLineIntoStreetAndHouseNumber) {
    struct Case {
        std::string line, street, number;
    };
    const Case cases[] = {{"Dlouhá 12a", "Dlouhá", "12"},
                          {"Nová Ves 125/7", "Nová Ves", "125"},
                          {"Lhota", "Lhota", ""},
                          {"12/3", "", "12"},
                          {"Na Výsluní bez", "Na Výsluní bez", ""},
                          {"  ", "", ""}};
    for (const auto& c : cases) {
        const auto parts = split_address_line(c.line);
        EXPECT_EQ(parts.street, c.street) << c.line;
        EXPECT_EQ(parts.house_number, c.number) << c.line;
    }
}

TEST(PrescriptionRequestTest, ItemRulesForQuantityReimbursementAndDosage) {
    // Packages are whole and at least one. Halves round up, so 2.5 gives 3; 0.4 would round to 0
    // and is raised to 1, as are negative and unreadable quantities. A decimal comma is accepted.
    for (const auto& [quantity, count] : std::vector<std::pair<std::string, std::string>>{
             {"1.000", "1"}, {"2,6", "3"}, {"2.5", "3"}, {"0.4", "1"}, {"-2", "1"}, {"x", "1"}})
        EXPECT_EQ(package_count(quantity), count) << quantity;
    // Case does not matter, and "pacient" counts anywhere in the text. The single letter must
    // stand alone: " P" is not trimmed, so it falls to the basic code like an unrecognised mode.
    for (const auto& [mode, code] : std::vector<std::pair<std::string, std::string>>{{"Základní", "ZAKLADNI"},
                                                                                     {"ZVÝŠENÁ", "ZVYSENA"},
                                                                                     {"p", "PACIENT"},
                                                                                     {" P", "ZAKLADNI"},
                                                                                     {"Pacient", "PACIENT"},
                                                                                     {"hradí pacient", "PACIENT"}})
        EXPECT_EQ(reimbursement_code(mode), code) << mode;
    // The "D.S." prefix is dropped and the rest trimmed. When nothing remains, a fixed sentence
    // takes its place, and long texts are cut to 80.
    EXPECT_EQ(dosage_text("D.S."), "Dle rozpisu lékaře");
    EXPECT_EQ(dosage_text(" D.S. 1-0-1 "), "1-0-1");
    EXPECT_EQ(dosage_text(std::string(100, 'x')).size(), 80U);
    // Milligrams become grams, so 500 mg is 0.500; 0.25 mg is written as 0.00025, since three
    // decimals would lose it. Other units keep their number, and a negative quantity becomes
    // 0.000.
    for (const auto& [quantity, unit, text] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"500", "mg", "0.500"},
                                                                        {"0.25", "mg", "0.00025"},
                                                                        {"2", "bal.", "2.000"},
                                                                        {"10", "ml", "10.000"},
                                                                        {"-1", "g", "0.000"},
                                                                        {"1,5", "g", "1.500"}})
        EXPECT_EQ(ingredient_quantity(quantity, unit), text) << quantity << unit;
    // The stored word decides first; the month in the birth number is used only when it is empty.
    // Month 51 means a woman; 05 and 25 (05 raised by 20) mean a man; 15 and 45 fit no range, so
    // the sex stays empty.
    for (const auto& [stored, birth_number, sex] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"ž", "", "F"},
                                                                        {"žena", "", "F"},
                                                                        {"Muž", "", "M"},
                                                                        {"", "785121", "F"},
                                                                        {"", "780521", "M"},
                                                                        {"", "782521", "M"},
                                                                        {"", "781521", ""},
                                                                        {"", "784521", ""}})
        EXPECT_EQ(patient_sex(stored, birth_number), sex) << stored << birth_number;
}

// Holds one fixed set of builder inputs, clock and signer included, so the built text is the same
// on each run. A test fills in the prescription, adjusts what it needs and builds.
class RequestBuilderTest : public testing::Test {
protected:
    RequestBuilderTest() {
        values.endpoint = "https://erecept.test/";
        // The same moment as the time stamp below, where 42 milliseconds appear as .042. The two
        // are set separately and have to be changed together.
        values.sending_instant = LocalTime{*Date::from_ymd(2026, 3, 1), 9, 5, 7, 42};
        values.sending_time_stamp = "2026-03-01T09:05:07.042+01:00";
        values.validity_date = "2026-03-15";
        values.insurer_code = "111";
        values.message_id = "id-zpravy";
        // The ampersand here, the apostrophe in the surname and the space in the postal code are
        // there to show that the builders escape or clean them.
        values.signer_subject = "CN=Lékař & syn";
        values.namespace_base = "urn:zkouska";
        values.specialty_code = "001";
        patient.jmeno = "Eva";
        patient.prijmeni = "O'Brien";
        patient.datum_narozeni = "1978-01-21";
        patient.ulice = "Dlouhá 15/3";
        patient.obec = "Brno";
        patient.psc = "602 00";
    }

    // Returns a line that builds without further changes, but does not add it to the prescription.
    PrescriptionItemRow item(std::string code, std::string name) const {
        PrescriptionItemRow line;
        line.id = 50 + static_cast<std::int64_t>(prescription.items.size());
        line.group_code = "1";
        line.code_sukl = std::move(code);
        line.name = std::move(name);
        line.quantity = "1.000";
        line.reimbursement_mode = "Základní";
        return line;
    }

    // The lookup knows only the seven-digit 0012345, so a line with code 12345 finds its package
    // only if the builder pads the code before asking.
    std::string build() const {
        return build_prescription_create_request(prescription, patient, values, doctor, [](const std::string& code) {
            return code == "0012345" ? std::optional<DrugPackage>({"TBL NOB", "500MG", "20"}) : std::nullopt;
        });
    }

    // Starts without a document type or items, so each test has to set both.
    PrescriptionRow prescription;
    PatientCard patient;
    SendValues values;
    ErpUserSettings doctor;
};

TEST_F(RequestBuilderTest, WritesRegisteredAndPreparedMedicinesInItemOrder) {
    prescription.doc_type = "Recept";
    prescription.repeats = 2;
    prescription.blue_stripe = true;
    prescription.note_rcp = " první\r\ndruhá ";
    // One registered medicine that the lookup knows, one to be prepared from its composition, and
    // one registered but unknown to the lookup, whose eight-digit code is cut to seven.
    prescription.items = {item("12345", "Paralen"), item("0000000", ""), item("99999999", "Neznámý")};
    // This single note leads to both flags expected below, Nezamenovat and Prekroceni.
    prescription.items[0].dont_substitute_note = "Nezaměnit, překročení";
    prescription.items[1].iplp_json =
        R"([{"code":"12345","codeType":"HVLP","name":"Kyselina","quantity":"500","unit":"mg"},)"
        R"({"code":"abc","codeType":"","name":"Voda","quantity":"10","unit":"ml"},{"name":" "}])";
    const std::string request = build();
    EXPECT_THAT(request, testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- HTTP POST "
                                             "https://erecept.test/ | Content-Type: text/xml;charset=UTF-8 | "
                                             "SOAPAction: \"ZalozitPredpis\" -->\n<soapenv:Envelope"));
    // The namespace is put together from the configured base and a fixed ending.
    EXPECT_THAT(request, HasSubstr("xmlns:er=\"urn:zkouska/erp/201704\""));
    EXPECT_THAT(request, HasSubstr("        <er:PLP>\n          <er:Mnozstvi>1</er:Mnozstvi>\n"));
    EXPECT_THAT(request, HasSubstr("<er:Kod>0012345</er:Kod>\n            <er:Nazev>Paralen</er:Nazev>\n"
                                   "            <er:Forma>TBL NOB</er:Forma>"));
    EXPECT_THAT(request, HasSubstr("<er:Nezamenovat>1</er:Nezamenovat>\n          <er:Prekroceni>1</er:Prekroceni>\n"
                                   "          <er:ID_LP_Zdroj>1</er:ID_LP_Zdroj>"));
    EXPECT_THAT(request, HasSubstr("<er:PostupPripravy>IPLP Magistraliter</er:PostupPripravy>"));
    // The 500 mg of the composition arrives as 0.500 with the unit changed to g, and the
    // component's code is padded like an item's.
    EXPECT_THAT(request, HasSubstr("<er:Mnozstvi>0.500</er:Mnozstvi>\n              <er:Jednotka>g</er:Jednotka>\n"
                                   "              <er:Nazev>Kyselina</er:Nazev>\n"
                                   "              <er:HVLPReg>0012345</er:HVLPReg>"));
    // The code abc with no type is not written: the component closes right after its name.
    EXPECT_THAT(request, HasSubstr("<er:Nazev>Voda</er:Nazev>\n            </er:Slozka>"));
    EXPECT_THAT(request, HasSubstr("<er:ID_LP_Zdroj>2</er:ID_LP_Zdroj>"));
    // Unknown to the lookup, so the element closes after the name without a Forma.
    EXPECT_THAT(request, HasSubstr("<er:Kod>9999999</er:Kod>\n            <er:Nazev>Neznámý</er:Nazev>\n"
                                   "          </er:HVLPReg>"));
    EXPECT_THAT(request, HasSubstr("<er:Opakovani>2</er:Opakovani>"));
    EXPECT_THAT(request, HasSubstr("<er:Prijmeni>O&apos;Brien</er:Prijmeni>"));
    EXPECT_THAT(request, HasSubstr("<er:Adresa>\n              <er:NazevUlice>Dlouhá</er:NazevUlice>\n"
                                   "              <er:CisloPopisne>15</er:CisloPopisne>"));
    EXPECT_THAT(request, HasSubstr("<er:PSC>60200</er:PSC>"));
    // The outer spaces are trimmed, and CR and LF each become a space, which is why two stand
    // between the words.
    EXPECT_THAT(request, HasSubstr("<er:Pozn>první  druhá</er:Pozn>"));
    EXPECT_THAT(request, HasSubstr("<er:ModryPruh>true</er:ModryPruh>"));
    EXPECT_THAT(request, HasSubstr("<ds:X509SubjectName>CN=Lékař &amp; syn</ds:X509SubjectName>"));
    EXPECT_THAT(request, testing::EndsWith("  </soapenv:Body>\n</soapenv:Envelope>"));

    // What the composition cannot be read for, in the words of the form.
    struct Case {
        std::string composition;
        std::string refusal;
    };
    // Refusals count components from 1 and use the form's labels, not the JSON keys. A component
    // may be an object or a positional array of up to six texts, with the code type second and the
    // name third. The repeated "name" has to be caught while parsing, because an ordinary JSON
    // object would keep just one of the two values.
    const std::vector<Case> cases = {
        {"[{\"name\": 5}", "složení není zapsáno jako seznam složek (JSON), ale jako jiný text"},
        {"Rp. Acidum salicylicum 1,0", "složení není zapsáno jako seznam složek (JSON), ale jako jiný text"},
        {R"({"name": "Voda"})", "složení není seznam složek, ale jediná hodnota"},
        {R"([{"name": "Voda"}, {"name": "Líh", "quantity": 5}])", "složka 2: údaj „množství“ musí být text"},
        {R"([{"name": "Voda", "unit": "g", "name": "Líh"}])", "složka 1: údaj „název“ je uveden dvakrát"},
        {R"([["1", "HVLP", "Voda", "", "1", "g", "navíc"]])", "složka 1 má víc údajů než 6"},
        {R"([["1", null]])", "složka 1: údaj „typ kódu“ musí být text"},
        {R"(["Voda"])", "složka 1 není zapsána jako složka s názvem, množstvím a jednotkou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.composition);
        prescription.items[1].iplp_json = c.composition;
        // A build that does not fail yields an empty text here, so it shows up as a mismatch and
        // the loop goes on.
        EXPECT_EQ(failure_of([&] { build(); }).value_or(""), "Nelze přečíst složení IPLP: " + c.refusal);
    }
    // Both notations may be mixed in one list, and an unknown key is ignored even though its value
    // is not a text.
    prescription.items[1].iplp_json = R"([["7", "", "Voda", "", "1", "g"], {"name": "Líh", "jine": 5}])";
    EXPECT_THAT(build(), AllOf(HasSubstr("<er:Nazev>Voda</er:Nazev>"), HasSubstr("<er:Nazev>Líh</er:Nazev>")));
}

// The item has a code that the lookup knows, yet it is written as prepared because of the document
// type. That type must match exactly: the second spelling differs in case and accent and has no
// such effect.
TEST_F(RequestBuilderTest, EveryItemOfACannabisPrescriptionIsPrepared) {
    prescription.doc_type = "RECEPT-KONOPÍ";
    prescription.items = {item("12345", "Konopí")};
    EXPECT_THAT(build(), HasSubstr("<er:IPLP>"));
    prescription.doc_type = "recept-konopi";
    EXPECT_THAT(build(), Not(HasSubstr("<er:IPLP>")));
}

// Builds three vouchers from the same fixture: one for approval without extra data, one with the
// form's data and no approval, and an optical one.
TEST_F(RequestBuilderTest, VoucherRulesForCodesGroupsAndApproval) {
    prescription.doc_type = "Poukaz-B";
    // The code is trimmed and padded to 0082747. For this item 999 is written, although the line's
    // own quantity is 1.000.
    prescription.items = {item(" 82747 ", "Inkontinence")};
    values.notification_kind = "SMS";
    auto built = build_voucher_create_request(prescription, patient, values, doctor);
    EXPECT_TRUE(built.for_approval);
    EXPECT_THAT(built.text, HasSubstr("<cuep:Kod>0082747</cuep:Kod>"));
    EXPECT_THAT(built.text,
                HasSubstr("<cuep:Skupina>01</cuep:Skupina>\n            <cuep:Mnozstvi>999</cuep:Mnozstvi>"));
    EXPECT_THAT(built.text, HasSubstr("<cuep:SignalniKodLokalizace>"));
    // SMS is set, but a voucher for approval leaves the notification out. The second voucher,
    // built with the same values, carries it.
    EXPECT_THAT(built.text, Not(HasSubstr("<cuep:Notifikace>")));
    EXPECT_THAT(built.text, HasSubstr("<cuep:StavSchvalovani>KE_SCHVALENI</cuep:StavSchvalovani>"));
    // The line has no diagnosis, so Z000 stands in.
    EXPECT_THAT(built.text, HasSubstr("<cuep:Diagnoza>Z000</cuep:Diagnoza>"));

    // Form texts are reduced to what the request takes: "2 " to 2, the side to its first letter
    // and 45,5 to 45.5. No element for the seat depth of 120 follows the width, and NE leaves
    // VlastnikZP out altogether.
    prescriptions::EpoukazMetadata data;
    data.stupen_inkontinence = "2 ";
    data.parovy_organ = "P \u2013 pravá";
    data.sirka_sedu = "45,5";
    data.hloubka_sedu = "120";
    data.vlastnik_zp = "NE";
    data.blokovat_pro_vydejnu = true;
    data.vydejna_kod_blokace = "1234567890";
    prescription.epoukaz = data;
    // An item without a code is sent under 9999999.
    prescription.items = {item("", "Pomůcka")};
    // Voucher quantities keep two decimals and are not rounded to whole packages: 2,5 becomes 2.50
    // here, where package_count would give 3.
    prescription.items[0].quantity = "2,5";
    prescription.items[0].diagnosis = "M54.5x";
    built = build_voucher_create_request(prescription, patient, values, doctor);
    EXPECT_FALSE(built.for_approval);
    EXPECT_THAT(built.text, HasSubstr("<cuep:Kod>9999999</cuep:Kod>"));
    EXPECT_THAT(built.text,
                HasSubstr("<cuep:Skupina>02</cuep:Skupina>\n            <cuep:Mnozstvi>2.50</cuep:Mnozstvi>\n"
                          "            <cuep:MJ>ks</cuep:MJ>\n            <cuep:Uhrada>UHR2</cuep:Uhrada>"));
    EXPECT_THAT(built.text, HasSubstr("<cuep:StupenInkontinence>2</cuep:StupenInkontinence>"));
    EXPECT_THAT(built.text,
                HasSubstr("<cuep:ParovyOrgan>P</cuep:ParovyOrgan>\n          <cuep:SirkaSedu>45.5</cuep:SirkaSedu>\n"
                          "        </cuep:Lecebna>"));
    EXPECT_THAT(built.text, Not(HasSubstr("VlastnikZP")));
    EXPECT_THAT(built.text, HasSubstr("<cuep:Diagnoza>M545x</cuep:Diagnoza>"));
    EXPECT_THAT(built.text, HasSubstr("<cuep:BlokovatProVydejnu>true</cuep:BlokovatProVydejnu>\n      </cuep:Doklad>"));
    EXPECT_THAT(built.text, HasSubstr("<cuep:Notifikace>SMS</cuep:Notifikace>"));
    EXPECT_THAT(built.text, HasSubstr("<erp2:PSC>60200</erp2:PSC>"));
    EXPECT_THAT(built.text, Not(HasSubstr("<cuep:Revize>")));

    // This type is recognised in lower case too. The seat width is still in the data but is not
    // written, because the optical section takes the place of the medical one.
    prescription.doc_type = "poukaz-o";
    built = build_voucher_create_request(prescription, patient, values, doctor);
    EXPECT_THAT(built.text, HasSubstr("<cuep:Opticka>"));
    EXPECT_THAT(built.text, HasSubstr("<cuep:TypPomucky>BRYLE</cuep:TypPomucky>"));
    EXPECT_THAT(built.text, Not(HasSubstr("SirkaSedu")));
    // Spaces are trimmed, but the code is not padded: without its leading zero it does not match.
    EXPECT_FALSE(requires_wound_healing_data("201140"));
    EXPECT_TRUE(requires_wound_healing_data(" 0201140 "));
}

}  // namespace
}  // namespace talvoran::test
