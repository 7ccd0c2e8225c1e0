/*
 * Checks how voucher data, ingredient lists and prescription input are read from JSON, and which
 * shapes are refused. The plain tests call the readers directly and compare the fields, or the
 * text written back; they use no database. The fixture tests send whole inputs through the save
 * command: refused shapes must leave the table checksums as they were, and accepted ones are
 * followed to the values in the reply. The voucher is lenient about values but strict about
 * structure, while the prescription around it also checks the types of several fields.
 */
#include "features/prescriptions/epoukaz_metadata.h"
#include "features/prescriptions/prescription_input.h"
#include "records/reader.h"
#include "records/writer.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using prescriptions::EpoukazMetadata;
using prescriptions::read_iplp_ingredients;

// Compared as a whole string, so the order of the keys and the absence of spaces are part of the
// expectation. It holds 36 fields, which is where the array length of 37 in the tests below comes
// from: one too many.
constexpr std::string_view all_default_voucher =
    R"({"stavPoukazu":"","stavSchvalovani":"","specifikacePozadavku":"","zduvodneni":"","poznamkaProZp":"",)"
    R"("zadankaZp":"","zadankaPzs":"","stanoviskoZp":"","poznamkaZp":"","datumVyjadreniZp":"",)"
    R"("pozadovanaUhrada":"","parovyOrgan":"","stupenInkontinence":"","sirkaSedu":"","hloubkaSedu":"",)"
    R"("evidencniCisloZp":"","pomuckaDocasna":false,"docasnaPocetMesicu":"","vlastnikZp":"",)"
    R"("icpDelegujicihoOl":"","skupinaZp":"","mernaJednotka":"","datumSignalniKod":"","ranaLokalizace":"",)"
    R"("ranaPopis":"","ranaDelka":"","ranaSirka":"","ranaHloubka":"","foniatrieIndikacniSkupina":"",)"
    R"("optikaTypPomucky":"","optikaVzdalenost":"","blokovatProVydejnu":false,"vydejnaKodBlokace":"",)"
    R"("souhlasPacientaUrcenaVydejna":false,"notifikovatVydejnu":false,"vydejnaEmail":""})";

TEST(EpoukazMetadataTest, IsStoredCompactlyWithAllFieldsAndReadsBack) {
    EXPECT_EQ(to_json(EpoukazMetadata{}), all_default_voucher);
    const auto read = from_json_text<EpoukazMetadata>(all_default_voucher);
    EXPECT_EQ(to_json(read), all_default_voucher);

    EpoukazMetadata voucher;
    voucher.rana_popis = "okraje \"klidné\"\n/";
    // Quotes and the line break are escaped, while the slash and the accented letter are written
    // as they are.
    EXPECT_THAT(to_json(voucher), HasSubstr(R"("ranaPopis":"okraje \"klidné\"\n/")"));
}

TEST(EpoukazMetadataTest, TakesAnyValueForItsFields) {
    // Text fields take the written form of a value: 2.0 stays "2.0", and an array becomes compact
    // JSON. False and null both give an empty text, though true gives "true". Flags follow their
    // own rule: " ano " and -1 count as true, 1.0 and "2" as false. The last key differs from the
    // first in its capital letter alone and must not overwrite 45.
    const auto voucher = from_json<EpoukazMetadata>(parse_json(
        R"({"stavPoukazu": 45, "stavSchvalovani": 2.0, "zduvodneni": true, "poznamkaProZp": false,
            "zadankaZp": null, "zadankaPzs": [1, {"a": "b"}], "pomuckaDocasna": " ano ", "blokovatProVydejnu": 1.0,
            "souhlasPacientaUrcenaVydejna": -1, "notifikovatVydejnu": "2", "StavPoukazu": "ignored"})"));
    EXPECT_EQ(voucher.stav_poukazu, "45");
    EXPECT_EQ(voucher.stav_schvalovani, "2.0");
    EXPECT_EQ(voucher.zduvodneni, "true");
    EXPECT_EQ(voucher.poznamka_pro_zp, "");
    EXPECT_EQ(voucher.zadanka_zp, "");
    EXPECT_EQ(voucher.zadanka_pzs, R"([1,{"a":"b"}])");
    EXPECT_TRUE(voucher.pomucka_docasna);
    EXPECT_FALSE(voucher.blokovat_pro_vydejnu);
    EXPECT_TRUE(voucher.souhlas_pacienta_urcena_vydejna);
    EXPECT_FALSE(voucher.notifikovat_vydejnu);

    // An array fills the fields by position, and the fields past its end keep their defaults.
    const auto short_array = from_json<EpoukazMetadata>(parse_json(R"(["A", "B", "C"])"));
    EXPECT_EQ(short_array.specifikace_pozadavku, "C");
    EXPECT_EQ(short_array.zduvodneni, "");
    EXPECT_FALSE(failure_of([] {
                     from_json<EpoukazMetadata>(parse_json(json(std::vector<std::string>(37, "x")).dump()));
                 })->empty());
}

TEST(EpoukazMetadataTest, StoredTextThatCannotBeReadGivesNoRecord) {
    // Bad structure yields no record at all: another JSON type, a repeated key, text after the
    // closing brace, or an unfinished object.
    for (const std::string_view text :
         {"null", "12", R"({"stavPoukazu":"A","stavPoukazu":"B"})", R"({"stavPoukazu":"A"} x)", "{", R"("text")"}) {
        EXPECT_FALSE(try_from_json_text<EpoukazMetadata>(text)) << text;
    }
    // An empty array is a voucher of defaults, and white space after the value is no trailing
    // text.
    EXPECT_TRUE(try_from_json_text<EpoukazMetadata>("[]"));
    EXPECT_TRUE(try_from_json_text<EpoukazMetadata>("{\"stavPoukazu\":\"A\"}\n"));
}

TEST(IplpIngredientsTest, ReadsObjectsAndArraysAndRefusesWhatItCannotRead) {
    // The object leaves out the code type, which stays empty, and its unknown key is passed over.
    // The array gives its six values by position, so the unit is the sixth.
    const auto ingredients = read_iplp_ingredients(
        R"( [{"code": "0001", "name": "Acidum salicylicum", "quantity": "2", "extra": 5},
             ["0002", "S", "Vaselinum", "", "98", "g"]] )");
    ASSERT_EQ(ingredients.size(), 2u);
    EXPECT_EQ(ingredients[0].name, "Acidum salicylicum");
    EXPECT_EQ(ingredients[0].code_type, "");
    EXPECT_EQ(ingredients[1].unit, "g");
    EXPECT_TRUE(read_iplp_ingredients(" \n ").empty());

    // Stricter than the voucher: a number is no valid quantity, and a seventh array element is
    // refused instead of being dropped. Blank text means no ingredients, but the word null is an
    // error.
    for (const std::string_view text : {"null", R"([{"quantity": 10}])", R"([{"code": "1", "code": "2"}])",
                                        R"([["1","2","3","4","5","6","7"]])", "[] []", "[1]", "[{"}) {
        EXPECT_TRUE(failure_of([&] { read_iplp_ingredients(text); })) << text;
    }
}

class PrescriptionInputTest : public CommandTest {
protected:
    // Added before the test body runs, so checksums taken there already include this patient.
    const std::int64_t patient = add_patient();
};

TEST_F(PrescriptionInputTest, RefusesInputOfTheWrongShapeBeforeWritingAnything) {
    const auto before = checksums();
    const json item = {{"name", "Paralen"}};
    // An explicit null for the repeats or the items is refused, though both saves below that omit
    // the repeats or send them as an integer pass. In array form one element ends before the
    // patient, the second field, and 19 elements are one more than the 18 fields.
    for (const json& input :
         {json{{"items", {item}}}, json{{"patientId", patient}, {"repeats", nullptr}},
          json{{"patientId", patient}, {"repeats", 1.0}}, json{{"patientId", patient}, {"repeats", "2"}},
          json{{"patientId", patient}, {"patientPhone", 602111222}}, json{{"patientId", patient}, {"epoukaz", 1}},
          json{{"patientId", patient}, {"items", nullptr}}, json{{"patientId", patient}, {"items", {5}}},
          json::array({nullptr}), json(std::vector<json>(19, nullptr))}) {
        EXPECT_THAT(error_of("save_patient_prescription", {{"input", input}}),
                    StartsWith("invalid args `input` for command `save_patient_prescription`: "))
            << input;
    }
    EXPECT_THAT(error_of("save_patient_prescription", {{"input", json{{"items", {item}}}}}),
                HasSubstr("missing field `patientId`"));
    EXPECT_THAT(error_of("save_patient_prescription", {{"input", json::array({nullptr})}}),
                HasSubstr("struct SavePatientPrescriptionInput with 18 elements"));
    // The 37 zeros would each be accepted as a voucher value, so the length is what this case
    // tests.
    const std::vector<std::pair<json, std::string>> messages = {
        {{{"patientId", patient}, {"repeats", "2"}}, "i64"},
        {{{"patientId", patient}, {"epoukaz", 1}}, "struct EpoukazMetadata"},
        {{{"patientId", patient}, {"epoukaz", std::vector<int>(37, 0)}}, "fewer elements in array"},
        {{{"patientId", patient}, {"items", "x"}}, "a sequence"},
        {{{"patientId", patient}, {"items", {5}}}, "struct SavePrescriptionItemInput"},
        {{{"patientId", patient}, {"items", {std::vector<int>(13, 0)}}}, "fewer elements in array"},
    };
    for (const auto& [input, message] : messages) {
        EXPECT_THAT(error_of("save_patient_prescription", {{"input", input}}), HasSubstr(message)) << input;
    }
    EXPECT_EQ(checksums(), before);
}

TEST_F(PrescriptionInputTest, ArrayFormsAndLenientFieldsReachTheStoredRows) {
    // id, patientId, workplaceId, docType, issueDate, issueTime, idSukl, barcodeSukl, repeats, validityDays,
    // blueStripe, noteRcp, then the items as the last field.
    json input = json::array({nullptr, patient, nullptr, "Recept", "1.2.2024", "9:30", "", "", 2, 30, "ne", 123, "",
                              nullptr, nullptr, nullptr, nullptr,
                              json::array({json::array({nullptr, 1, "0012345", "Paralen", "", "", 2, 1.5})})});
    // Items stand in the 18th and last position. Numbers for text fields are turned into text,
    // then decimals get their fixed places: 2 becomes "2.000" and 1.5 becomes "1.50".
    const json reply = call("save_patient_prescription", {{"input", input}});
    EXPECT_THAT(reply, Has({{"validityDays", "30"},
                            {"blueStripe", false},
                            {"noteRcp", "123"},
                            {"repeats", 2},
                            {"items", {{{"quantity", "2.000"}, {"priceUnit", "1.50"}}}}}));

    // The composition may come as JSON instead of text. It is returned as text with its keys in
    // alphabetical order, code before name, whatever order was sent.
    const json compounded = {{"name", "Mast"}, {"groupCode", 2}, {"iplpJson", {{{"name", "A"}, {"code", "1"}}}}};
    EXPECT_THAT(
        call("save_patient_prescription", {{"input", {{"patientId", patient}, {"items", {compounded}}}}}),
        Has({{"items", {{{"groupCode", "2"}, {"codeSukl", "IPLP"}, {"iplpJson", R"([{"code":"1","name":"A"}])"}}}}}));
}

}  // namespace
}  // namespace talvoran::test
