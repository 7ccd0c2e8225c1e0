/*
 * Follows a patient's medication record from the agency's XML answer to the joined list that the
 * command returns. The first tests call the parsing and ATC naming functions directly, without a
 * database or peer. MedicationRecordTest runs the whole command: it stores own prescriptions, has
 * the peer answer and checks how the two sources are joined, sorted and logged. Both halves use
 * sample_answer, so changing it shifts the expected rows here and the item count in the joined
 * list.
 */
#include "features/drug_agency/medication_record.h"
#include "core/text.h"
#include "features/drug_agency/agency_fixture.h"
#include "features/drug_agency/atc_codes.h"
#include "features/drug_agency/soap_text.h"

namespace talvoran::test {
namespace {

using namespace drug_agency;

// A sample answer written from the service's description: two doctors, a pharmacy, two dispensings of one prescription.
constexpr std::string_view sample_answer = R"(<soap:Envelope><soap:Body><ns:NacistLekovyZaznamLekarOdpoved>
<ns:Predepisujici><ns:Lekar><ns:Kod>D123</ns:Kod><ns:Prijmeni>Nováková</ns:Prijmeni><ns:Jmena>Jana</ns:Jmena></ns:Lekar>
  <ns:PZS><ns:ICZ>11111111</ns:ICZ><ns:Nazev>Ordinace Brno</ns:Nazev><ns:NazevObce>BRNO</ns:NazevObce></ns:PZS></ns:Predepisujici>
<ns:Predepisujici><ns:Lekar><ns:Kod>X9</ns:Kod></ns:Lekar><ns:PZS><ns:NazevObce>Olomouc</ns:NazevObce></ns:PZS></ns:Predepisujici>
<ns:Vydavajici><ns:Lekarnik><ns:Kod>L1</ns:Kod></ns:Lekarnik></ns:Vydavajici>
<ns:Vydej><ns:ID_LP_Predpis>A1</ns:ID_LP_Predpis><ns:DatumVydeje>2026-01-05T10:00:00</ns:DatumVydeje><ns:KodVydavajiciho>L1</ns:KodVydavajiciho><ns:Mnozstvi>1</ns:Mnozstvi></ns:Vydej>
<ns:Vydej><ns:ID_LP_Predpis>A1</ns:ID_LP_Predpis><ns:DatumVydeje>2026-01-09</ns:DatumVydeje><ns:KodVydavajiciho>L7</ns:KodVydavajiciho><ns:Mnozstvi>2</ns:Mnozstvi></ns:Vydej>
<ns:Predpis><ns:ID_LP_Predpis>A1</ns:ID_LP_Predpis><ns:Kod>0012345</ns:Kod><ns:DatumVystaveni>2026-01-02</ns:DatumVystaveni><ns:Mnozstvi>2,5</ns:Mnozstvi><ns:KodPredepisujiciho>D123</ns:KodPredepisujiciho><ns:ATC>c09aa05 </ns:ATC></ns:Predpis>
<ns:Predpis><ns:ID_LP_Predpis>A1</ns:ID_LP_Predpis><ns:Nazev>Dvojník</ns:Nazev></ns:Predpis>
<ns:Predpis><ns:ID_LP_Predpis>A2</ns:ID_LP_Predpis><ns:StavPredpisu>Zrušen</ns:StavPredpisu><ns:KodPredepisujiciho>X9</ns:KodPredepisujiciho><ns:VydaneMnozstvi>1</ns:VydaneMnozstvi></ns:Predpis>
<ns:Predpis><ns:Nazev>Bez čísla</ns:Nazev></ns:Predpis>
</ns:NacistLekovyZaznamLekarOdpoved></soap:Body></soap:Envelope>)";

TEST(MedicationRecordRowsTest, MakesOneRowPerPrescriptionOfTheAnswer) {
    int lookups = 0;
    // The date is the one given to a prescription without its own, and " d123 " is the asking
    // doctor's code, deliberately untidy. The callback stands in for the drug codebook.
    const auto rows =
        rows_from_answer(sample_answer, "2026-02-01", " d123 ", "", [&](const std::vector<std::string>& codes) {
            // Counting the calls shows that the codes are looked up together, not once for each
            // row. Prescription A2 has no code, so a single one arrives.
            ++lookups;
            EXPECT_THAT(codes, ElementsAre("0012345"));
            return std::map<std::string, CodebookDrug>{
                {"0012345", CodebookDrug{"Ramipril", "5MG", "TBL NOB", "30", "C09AA99", ""}}};
        });
    // Four Predpis elements give two rows: the second A1 is dropped as a duplicate, with the first
    // one kept, and the element without an id is skipped.
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(lookups, 1);
    const auto& own = rows[0];
    EXPECT_EQ(own.id_sukl, "A1");
    // The decimal comma is understood, and 2,5 becomes the whole number 3.
    EXPECT_EQ(own.quantity, 3);
    // The two dispensings of A1 add up: 1 + 2 = 3.
    EXPECT_EQ(own.dispensed_quantity, 3);
    // A1 carries no state of its own in the answer; the state follows from its dispensings.
    EXPECT_EQ(own.status_sukl, "VYDAN");
    // The later of the two dispensing dates is kept.
    EXPECT_EQ(own.dispense_date, "2026-01-09");
    // Neither pharmacy has a name in the answer, L1 being listed by code only and L7 not at all,
    // so a general text is used.
    EXPECT_EQ(own.dispensing_pharmacy, "Vydáno v lékárně (CÚER)");
    // The answer gives A1 a code but no name, so the name comes from the codebook.
    EXPECT_EQ(own.drug_name, "Ramipril");
    // The answer's own ATC code, trimmed and put in capitals, wins over the codebook's C09AA99.
    // The group code below is its first five characters.
    EXPECT_EQ(own.atc7, "C09AA05");
    EXPECT_EQ(own.atc5, "C09AA");
    EXPECT_EQ(own.active_substance, "Ramipril");
    EXPECT_EQ(own.atc_group_name, "ACE inhibitory, samotné (C09AA)");
    EXPECT_EQ(own.prescribing_doctor, "MUDr. Jana Nováková");
    EXPECT_EQ(own.prescribing_facility, "Ordinace Brno");
    EXPECT_EQ(own.prescribing_icz, "11111111");
    // The match rests on the doctor's code, compared without spaces or case.
    EXPECT_TRUE(own.is_own_facility);
    EXPECT_EQ(own.dosage, "Dle rozpisu lékaře");

    // A2 shows the fallbacks: the passed date for a missing issue date, the code for a doctor
    // without a name, a general phrase with the town for an unnamed facility, and a fixed drug
    // name where both code and name are absent. Its cancelled state holds although the answer also
    // gives a dispensed quantity of 1.
    const auto& other = rows[1];
    EXPECT_EQ(other.status_sukl, "ZRUSEN");
    EXPECT_EQ(other.issue_date, "2026-02-01");
    EXPECT_EQ(other.prescribing_doctor, "Lékař X9");
    EXPECT_EQ(other.prescribing_facility, "Zdravotnické pracoviště, Olomouc");
    EXPECT_EQ(other.drug_name, "Individuálně připravovaný LP");
    EXPECT_EQ(other.atc_group_name, "Nezařazená ATC skupina");
    EXPECT_FALSE(other.is_own_facility);

    // A blank answer gives no rows and never calls the lookup, which is null here.
    EXPECT_THAT(rows_from_answer("  \n", "2026-02-01", "", "", nullptr), IsEmpty());
}

TEST(MedicationRecordRowsTest, CollectsWholeElementsUnderTheFirstPrefixThatHasThem) {
    // The er: elements win over the one without a prefix, which is then left out. Of the er: ones,
    // the self-closing element is skipped, VydejLP merely begins with the same name, a space
    // before the closing bracket is accepted, and the last has no end tag.
    EXPECT_THAT(collect_soap_elements("<Vydej>x</Vydej><er:Vydej>a</er:Vydej><er:Vydej/><er:VydejLP>b</er:VydejLP>"
                                      "<er:Vydej >c</er:Vydej><er:Vydej>unclosed",
                                      "Vydej"),
                ElementsAre("<er:Vydej>a</er:Vydej>", "<er:Vydej >c</er:Vydej>"));
    EXPECT_THAT(collect_soap_elements("<x/>", "Vydej"), IsEmpty());
}

TEST(AtcCodesTest, NamesGroupsAndSubstances) {
    struct Case {
        std::string code, group, substance;
    };
    // The group is sought by the first five characters, then by the first three, and otherwise
    // named after the code itself: C09XY is found as C09, while Q99ZZ01 becomes "Skupina ATC
    // Q99ZZ". Characters after the seventh do not hinder the substance, as C09AA05XYZ shows. The
    // group is cut from the code as given, so a leading space counts as one of its five
    // characters.
    const Case cases[] = {
        {"c09aa05", "ACE inhibitory, samotné (C09AA)", "Ramipril"},
        {"R06AX13", "Ostatní antihistaminika pro systémovou aplikaci (R06AX)", ""},
        {"C09XY", "Léčiva ovlivňující renin-angiotenzinový systém (C09)", ""},
        {"C09X", "Léčiva ovlivňující renin-angiotenzinový systém (C09)", ""},
        {"Q99ZZ01", "Skupina ATC Q99ZZ", ""},
        {"QZ", "Skupina ATC QZ", ""},
        {"", "Nezařazená ATC skupina", ""},
        {" C09AA05", "Skupina ATC  C09A", "Ramipril"},
        {"C09AA05XYZ", "ACE inhibitory, samotné (C09AA)", "Ramipril"},
        {"A12CC30", "Hořčík – minerální doplňky (A12CC)", "Hořčík (soli hořčíku)"},
    };
    for (const auto& c : cases) {
        // The code is streamed so that a failure names its case.
        EXPECT_EQ(atc_group_name(c.code), c.group) << c.code;
        EXPECT_EQ(atc_substance_name(c.code), c.substance) << c.code;
    }
}

class MedicationRecordTest : public AgencyTest {
protected:
    // The record service has an address parameter of its own, so the one set by AgencyTest does
    // not cover it. Both lead to the same peer.
    MedicationRecordTest() { set_parameter(db, "sukl_lekar_url_provoz", address_of(peer), "TEXT", ""); }

    json query(const json& input) { return call("get_patient_medication_record_sukl", {{"input", input}}); }
};

TEST_F(MedicationRecordTest, JoinsTheAgencysRowsWithEachOwnPrescriptionOnce) {
    const auto first = add_prescription();
    // add_prescription returns the prescription's id, so the patient is read back from its row.
    const auto patient = db.one<std::int64_t>("SELECT CAST(pacient_id AS SIGNED) FROM recepty WHERE id = ?", first);
    // Dates are counted from the current day to keep the rows inside the queried period whenever
    // the test runs. The id A1 ties this prescription to the agency's row.
    db.execute("UPDATE recepty SET datum_vystaveni = CURDATE() - INTERVAL 3 DAY, id_sukl = 'A1' WHERE id = ?", first);
    // An older one of the same drug and day comes after the newer in the list: it is taken for the same
    // prescription, as the agency's row of that drug and day is.
    const auto same_day = db.insert("recepty", {{"pacient_id", patient}});
    db.execute("UPDATE recepty SET datum_vystaveni = CURDATE() - INTERVAL 1 DAY WHERE id = ?", same_day);
    db.insert("recept_polozky",
              {{"recept_id", same_day}, {"pacient_id", patient}, {"kod_sukl", "0099999"}, {"nazev", "Týž"}});
    const auto second = db.insert("recepty", {{"pacient_id", patient}});
    db.execute("UPDATE recepty SET datum_vystaveni = CURDATE() - INTERVAL 1 DAY, stav_sukl = ' ' WHERE id = ?", second);
    // Two items with the same drug code on one prescription give one row, which takes the first
    // item's name.
    for (const auto* name : {"První", "Druhý"})
        db.insert("recept_polozky", {{"recept_id", second},
                                     {"pacient_id", patient},
                                     {"kod_sukl", "0099999"},
                                     {"nazev", name},
                                     {"mnozstvi", "3"}});
    const auto agency_day = db.insert("recepty", {{"pacient_id", patient}});
    // Taken from the database, so that it agrees with the CURDATE() used for the other rows. The
    // same text later replaces the issue date in the sample.
    const auto agency_date = db.one<std::string>("SELECT DATE_FORMAT(CURDATE() - INTERVAL 10 DAY, '%Y-%m-%d')");
    db.execute("UPDATE recepty SET datum_vystaveni = ? WHERE id = ?", agency_date, agency_day);
    db.insert("recept_polozky",
              {{"recept_id", agency_day}, {"pacient_id", patient}, {"kod_sukl", "0012345"}, {"nazev", "Ramipril"}});
    db.insert("recept_polozky",
              {{"recept_id", agency_day}, {"pacient_id", patient}, {"kod_sukl", "0088888"}, {"nazev", "Jiný"}});
    const auto old = db.insert("recepty", {{"pacient_id", patient}});
    // 800 days is more than the default 24 months, about 730 days, so this prescription must be
    // left out.
    db.execute("UPDATE recepty SET datum_vystaveni = CURDATE() - INTERVAL 800 DAY WHERE id = ?", old);
    db.insert("recept_polozky",
              {{"recept_id", old}, {"pacient_id", patient}, {"kod_sukl", "0000001"}, {"nazev", "Starý"}});

    // Only A1's issue date is replaced, which gives it the same day and drug as the first item of
    // agency_day.
    peer.answer(200, replace_all(sample_answer, "2026-01-02", agency_date));
    // monthsBack is left out to show the default of 24, and the mode is padded and in small
    // letters to show that it is tidied.
    const json reply = query({{"patientId", patient},
                              {"actorUsername", "lekar"},
                              {"includeDemoSamples", true},
                              {"identificationMode", " name_dob "}});
    EXPECT_EQ(reply["liveSuklStatus"], "HTTP_200");
    EXPECT_EQ(reply["identificationMode"], "NAME_DOB");
    EXPECT_EQ(reply["monthsBack"], 24);
    EXPECT_TRUE(reply["robVerified"]);
    EXPECT_EQ(reply["patientBirthDateCz"], "21.01.1978");
    std::vector<std::string> ids;
    for (const auto& item : reply["items"]) ids.push_back(item["idSukl"]);
    // An own prescription without an agency id is listed under its row id padded to eight digits:
    // 42 gives ERP-00000042.
    const std::string own = fmt::format("ERP-{:08}", second);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), own), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "A1"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fmt::format("ERP-{:08}", same_day)), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fmt::format("ERP-{:08}", old)), 0);
    // Its first item matches the agency's row; its second is listed for it, once.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), fmt::format("ERP-{:08}", agency_day)), 1);
    // Two agency rows, one for second, one for the unmatched item of agency_day, and six that
    // includeDemoSamples adds. The first prescription is merged into A1, same_day gives way to
    // second, and old is out of range.
    EXPECT_EQ(ids.size(), 2U + 1U + 1U + 6U);
    // Newest first. ISO dates sort correctly as text, and the strict comparison lets equal dates
    // stand in either order.
    EXPECT_TRUE(std::is_sorted(reply["items"].begin(), reply["items"].end(),
                               [](const json& a, const json& b) { return a["issueDate"] > b["issueDate"]; }));
    for (const auto& item : reply["items"]) {
        if (item["idSukl"] == fmt::format("ERP-{:08}", agency_day)) {
            EXPECT_EQ(item["suklCode"], "0088888");
        }
        if (item["idSukl"] != own) continue;
        EXPECT_EQ(item["drugName"], "První");
        EXPECT_EQ(item["quantity"], 3);
        EXPECT_EQ(item["dispensedQuantity"], 3);
        EXPECT_EQ(item["prescribingDoctor"], "MUDr. Jana Nováková");
        EXPECT_TRUE(item["isOwnFacility"]);
    }
    const std::string log = reply["soapLog"];
    EXPECT_THAT(log, HasSubstr("Načteno záznamů celkem: 10 (data nejsou ukládána do lokální databáze)"));
    const auto request = peer.requests().back();
    // This service is called without the header that the ping and cancellation requests carry.
    EXPECT_THAT(request.head, Not(HasSubstr("SOAPAction")));
    EXPECT_THAT(request.body, HasSubstr("<ns:Prijmeni>Nováková</ns:Prijmeni><ns:Jmena>Eva</ns:Jmena>"));
    // The default period is also what the agency is asked for.
    EXPECT_THAT(request.body, HasSubstr("<ns:PocetMesicu>24</ns:PocetMesicu>"));
}

TEST_F(MedicationRecordTest, AnswersWithTheOwnRowsWhenTheAgencyFailsAndRefusesAnUnidentifiedPatient) {
    const auto id = add_prescription();
    const auto patient = db.one<std::int64_t>("SELECT CAST(pacient_id AS SIGNED) FROM recepty WHERE id = ?", id);
    db.execute("UPDATE recepty SET datum_vystaveni = CURDATE() WHERE id = ?", id);
    peer.answer(500, "");
    // 61 months is cut to the upper limit of 60. The agency's failure shows only in
    // liveSuklStatus; the command itself still succeeds.
    const json reply = query({{"patientId", patient}, {"actorUsername", "lekar"}, {"monthsBack", 61}});
    EXPECT_EQ(reply["liveSuklStatus"], "HTTP_500");
    EXPECT_EQ(reply["monthsBack"], 60);
    // No demo rows were asked for, so the own prescription stands alone.
    ASSERT_EQ(reply["items"].size(), 1U);
    EXPECT_EQ(reply["items"][0]["statusSukl"], "NEODESLANO");

    EXPECT_EQ(error_of("get_patient_medication_record_sukl", {{"input", {{"patientId", 999999}}}}),
              "Pacienta mezitím smazala jiná stanice; nic se neodeslalo.");
    // By position only the patient is needed.
    EXPECT_EQ(error_of("get_patient_medication_record_sukl", {{"input", json::array({999999})}}),
              "Pacienta mezitím smazala jiná stanice; nic se neodeslalo.");
    // An empty array lacks even the patient. The message counts all twelve fields of the struct,
    // not just the one that is required.
    EXPECT_THAT(error_of("get_patient_medication_record_sukl", {{"input", json::array()}}),
                HasSubstr("invalid length 0, expected struct MedicationRecordQueryInput with 12 elements"));
    EXPECT_EQ(error_of("get_patient_medication_record_sukl",
                       {{"input", {{"patientId", patient}, {"identificationMode", "ID_CARD"}}}}),
              "Pro ztotožnění pacienta pomocí občanského průkazu zadejte číslo OP.");
    // The four-digit code from the input takes precedence over the patient's stored "602 00",
    // which would have had its five digits.
    EXPECT_EQ(error_of("get_patient_medication_record_sukl", {{"input",
                                                               {{"patientId", patient},
                                                                {"identificationMode", "NAME_DOB_ADDRESS"},
                                                                {"zip", "6020"},
                                                                {"actorUsername", "lekar"}}}}),
              "PSČ adresy pacienta není zadáno nebo nemá délku 5 číslic.");
}

}  // namespace
}  // namespace talvoran::test
