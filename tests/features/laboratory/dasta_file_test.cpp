/*
 * Checks the reader of DASTA laboratory files on small documents written inline, without a
 * database. read_dasta_file() turns the bytes into patients, each with results that group tests by
 * date and time and carry the report texts. The other tests take the steps on their own: finding
 * the version, reading a number, judging a value against its scale and writing the readable text.
 * A judged value ends as a flag and a small picture of the scale, and that picture reappears in
 * the text.
 */
#include <gmock/gmock.h>

#include "core/failure.h"
#include "features/laboratory/dasta_file.h"
#include "records/writer.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using namespace laboratory;
using testing::ElementsAre;
using testing::HasSubstr;

// The tests go inside the v element and extra goes after it, still within the patient. The header
// gives 2024-03-01 09:00 as the file's own time, which is used where a test has no readable date.
// The DOCTYPE names an outside DTD that reading must not depend on.
std::string dasta_3(const std::string& tests, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE dasta SYSTEM \"http://127.0.0.1:9/ds_v03.dtd\">\n"
           "<dasta verze_ds=\"03.01\" dat_vb=\"2024-03-01T09:00:00\"><is><a><jmeno>Laboratoř Sever</jmeno></a>"
           "<ip rodcis=\"780121/1234\"><jmeno>Jan</jmeno><prijmeni>Novák</prijmeni><v>" +
           tests + "</v>" + extra + "</ip></is></dasta>";
}

TEST(DastaFileTest, ReadsEveryKindOfValueBlock) {
    // Each vr holds its value in a different block, and one gives its code as an attribute. The
    // three spellings of 08:15, with a zone, without one and without seconds, must come out equal,
    // or the tests would fall into separate results.
    const auto file = read_dasta_file(dasta_3(
        "<vr><klic_nclp>01</klic_nclp><nazev_lclp>Glukóza</nazev_lclp><dat_du>2024-03-01T08:15:00+01:00</dat_du>"
        "<vrn><hodnota>5,1</hodnota><nazvy><jednotka>mmol/l</jednotka></nazvy><skala><s4>3,9</s4><s5>5,6</s5></skala>"
        "<pozn>nalačno</pozn></vrn></vr>"
        "<vr klic_nclp=\"02\"><dat_du>2024-03-01T08:15:00</dat_du><vrn priznak_kvant=\"M\"><hodnota>0,1</hodnota>"
        "<jednotka>g/l</jednotka></vrn></vr>"
        "<vr><klic_nclp>03</klic_nclp><dat_du>2024-03-01T08:15</dat_du><vrx><hodnota_nt>negativní</hodnota_nt></vrx></"
        "vr>"
        "<vr><klic_nclp>04</klic_nclp><dat_du>2024-03-01T08:15</dat_du><vrf><hodnota_kod>POZ</hodnota_kod></vrf></vr>"
        "<vr><klic_nclp>05</klic_nclp><dat_du>2024-03-01T08:15</dat_du><vrs>"
        "<vrs_h><hodnota1_text>Leu</hodnota1_text><hodnota2_cislo>3</hodnota2_cislo></vrs_h>"
        "<vrs_h><hodnota1_text>Ery</hodnota1_text><priznak2_kvant>V</priznak2_kvant><hodnota2_cislo>10</hodnota2_cislo>"
        "<hodnota2_text>/ul</hodnota2_text></vrs_h></vrs></vr>"
        "<vr><klic_nclp>06</klic_nclp><dat_du>2024-03-01T08:15</dat_du><vrz><text>viz příloha</text></vrz></vr>"
        "<vr><klic_nclp>07</klic_nclp><dat_du>2024-03-01T08:15</dat_du><vrq/></vr>"));
    EXPECT_EQ(file.version, "DS3");
    ASSERT_EQ(file.patients.size(), 1U);
    const auto& patient = file.patients[0];
    EXPECT_EQ(patient.birth_number, "780121/1234");
    EXPECT_EQ(patient.name, "Novák Jan");
    EXPECT_EQ(patient.sender, "Laboratoř Sever");
    ASSERT_EQ(patient.results.size(), 1U) << "the same day and time, whatever the zone";
    const auto& result = patient.results[0];
    EXPECT_EQ(result.date, "2024-03-01");
    EXPECT_EQ(result.time, "08:15:00");
    ASSERT_EQ(result.items.size(), 7U);
    // Limits and value stay text with their decimal comma. The flag and the picture are worked
    // out: 5,1 lies between 3,9 and 5,6, which gives 0 and "[-*-]".
    EXPECT_EQ(to_json(result.items[0]),
              R"({"code":"01","name":"Glukóza","value":"5,1","unit":"mmol/l","scaleBar":"[-*-]","refMin":"3,9",)"
              R"("refMax":"5,6","flag":0,"note":"nalačno"})");
    EXPECT_EQ(result.items[1].name, "02") << "the code stands in for a missing name";
    // The mark M is written as "<" before the value, and V as ">".
    EXPECT_EQ(result.items[1].value, "<0,1");
    EXPECT_EQ(result.items[1].unit, "g/l");
    EXPECT_EQ(result.items[2].value, "negativní");
    EXPECT_EQ(result.items[3].value, "POZ");
    // Rows of a vrs block are joined by "; ". The mark belongs to the second value, so ">" stands
    // before 10 and not before the name.
    EXPECT_EQ(result.items[4].value, "Leu 3; Ery >10 /ul");
    EXPECT_EQ(result.items[5].value, "viz příloha");
    // A block of an unknown kind still makes an item, with a text that points to the file, so the
    // reader of the result sees that a test was there.
    EXPECT_EQ(result.items[6].value, "(nelze zobrazit, viz soubor)");
}

// Groups keep the order in which their time first appears in the file and are not sorted: 2 March
// comes before 1 March here. C joins A although B stands between them. Report texts from both
// places, inside v and directly under the patient, go to the first group only.
TEST(DastaFileTest, GroupsTestsByTheirTimeAndPutsTheReportOnTheFirst) {
    const auto file = read_dasta_file(
        dasta_3("<vr><klic_nclp>A</klic_nclp><dat_du>2024-03-02</dat_du><vrx><hodnota_nt>1</hodnota_nt></vrx></vr>"
                "<vr><klic_nclp>B</klic_nclp><dat_du>nevím</dat_du><vrx><hodnota_nt>2</hodnota_nt></vrx></vr>"
                "<vr><klic_nclp>C</klic_nclp><dat_du>2024-03-02</dat_du><vrx><hodnota_nt>3</hodnota_nt></vrx></vr>"
                "<z><text>Závěr: bez nálezu.</text></z>",
                "<z><ptext>Kontrola za měsíc.</ptext></z>"));
    const auto& results = file.patients.at(0).results;
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].date, "2024-03-02");
    // A date without a time leaves the time empty; it is not filled with midnight or with the
    // file's 09:00.
    EXPECT_EQ(results[0].time, std::nullopt);
    EXPECT_EQ(results[0].items.size(), 2U);
    EXPECT_THAT(results[0].texts, ElementsAre("Závěr: bez nálezu.", "Kontrola za měsíc."));
    EXPECT_EQ(results[1].date, "2024-03-01") << "an unreadable date takes the file's";
    EXPECT_EQ(results[1].time, "09:00:00");
    EXPECT_EQ(result_text(results[0]), "A: 1\nC: 3\nZávěr: bez nálezu.\nKontrola za měsíc.");
}

// Here names and numbers are attributes, not elements, and the report sits in ku_z. A report alone
// still makes one result, dated by the file, with an empty item list. The missing first name
// leaves no trailing blank in the name.
TEST(DastaFileTest, ReadsDasta4AndItsReportWithoutTests) {
    const auto file = read_dasta_file(
        "<dasta verze_ds=\"04.02\" dat_vb=\"2024-05-06\"><is><a jmeno=\"Lab\"/>"
        "<ip id_pac=\"8001011234\" prijmeni=\"Nová\"><ku><ku_z><text>Jen zpráva</text></ku_z></ku></ip></is></dasta>");
    EXPECT_EQ(file.version, "DS4");
    const auto& patient = file.patients.at(0);
    EXPECT_EQ(patient.birth_number, "8001011234") << "without rodcis the patient's id";
    EXPECT_EQ(patient.name, "Nová");
    EXPECT_EQ(patient.sender, "Lab");
    ASSERT_EQ(patient.results.size(), 1U);
    EXPECT_EQ(patient.results[0].date, "2024-05-06");
    EXPECT_TRUE(patient.results[0].items.empty());
    EXPECT_EQ(to_json(patient.results[0].items), "[]");
    EXPECT_EQ(result_text(patient.results[0]), "Jen zpráva");
}

// The strings are split after the hex escape because such an escape takes in every hex digit that
// follows, and the "a" of "atec" is one. The patient has no tests at all and must still be
// returned, since the sender is read from it.
TEST(DastaFileTest, ReadsTheDeclaredEncoding) {
    // "Šatec" in each of them
    const std::pair<std::string, std::string> cases[] = {{"windows-1250",
                                                          "\x8A"
                                                          "atec"},
                                                         {"ISO-8859-2",
                                                          "\xA9"
                                                          "atec"},
                                                         {"IBM852",
                                                          "\xE6"
                                                          "atec"},
                                                         {"UTF-8", "Šatec"}};
    for (const auto& [encoding, name] : cases) {
        const auto file = read_dasta_file("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><dasta><is><a><jmeno>" +
                                          name + "</jmeno></a><ip rodcis=\"1\"/></is></dasta>");
        EXPECT_EQ(file.patients.at(0).sender, "Šatec") << encoding;
    }
}

// The entity points to a file that exists, so a parser that did load it would show its text. It is
// used both in the sender and in a value, and the document must still be read with its one item.
TEST(DastaFileTest, LoadsNoOutsideEntity) {
    Sandbox sandbox;
    const auto secret = sandbox.write("tajne.txt", "TAJNE");
    const auto file =
        read_dasta_file("<?xml version=\"1.0\"?><!DOCTYPE dasta [<!ENTITY x SYSTEM \"file://" + secret.string() +
                        "\">]><dasta><is><a><jmeno>&x;</jmeno></a><ip rodcis=\"1\"><v><vr><klic_nclp>A</klic_nclp>"
                        "<vrx><hodnota_nt>&x;</hodnota_nt></vrx></vr></v></ip></is></dasta>");
    EXPECT_THAT(file.patients.at(0).sender, Not(HasSubstr("TAJNE")));
    EXPECT_THAT(file.patients.at(0).results.at(0).items.at(0).value, Not(HasSubstr("TAJNE")));
}

TEST(DastaFileTest, RefusesWhatIsNoDastaDocument) {
    // Nothing at all, XML cut short, another root element and two bytes that are no XML. Reading
    // throws a Failure for each, while dasta_version_of() answers with no value, so a caller can
    // ask about any bytes without catching.
    for (const std::string bytes : {"", "<dasta><is>", "<html/>", "\xFF\xFE"}) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(read_dasta_file(bytes), Failure);
        EXPECT_EQ(dasta_version_of(bytes), std::nullopt);
    }
    EXPECT_EQ(dasta_version_of("<dasta verze_ds=\"04.01\"/>"), "DS4");
    // The version may be an attribute or a child element, and a namespace prefix doesn't matter.
    // The digits before the dot decide.
    EXPECT_EQ(dasta_version_of("<d:dasta xmlns:d=\"urn:x\"><d:verze_ds>03</d:verze_ds></d:dasta>"), "DS3");
}

// The whole text has to be a number once the blanks around it are gone, so "5 mmol" and the titre
// "1:160" give nothing. A comma counts as a point: "2,5E-1" is 0.25. One digit on either side of
// it is enough, but an exponent needs digits before and after the e. The comparison is exact,
// without a tolerance.
TEST(DastaFileTest, ReadsOnlyPlainNumbers) {
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"5,1", 5.1},         {" 5.1 ", 5.1},           {"-2", -2.0},         {"+3", 3.0},           {"1e3", 1000.0},
        {"2,5E-1", 0.25},     {"1:160", std::nullopt},  {"", std::nullopt},   {"5,", 5.0},           {",5", 0.5},
        {"e3", std::nullopt}, {"5 mmol", std::nullopt}, {"1e", std::nullopt}, {"neg", std::nullopt},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(parse_lab_number(text), number) << text;
}

TEST(DastaFileTest, JudgesAValueAgainstItsScale) {
    // s4 and s5 bound the normal range; s3 and s6 lie outside it and raise the flag from 1 to 2 in
    // size. With 3 to 6 and s6 at 8, 7 gives 1 and 9 gives 2. Flag 0 alone is ambiguous: "[-*-]"
    // means within, an empty picture means not judged.
    struct Case {
        std::string_view qualifier, value, s3, s4, s5, s6;
        int flag;
        std::string_view picture;
    };
    // A qualified value is judged only if every number it allows falls on one side: "<3" is below
    // a range from 3, but "<5" may be inside or below it, so it gets no verdict.
    const Case cases[] = {
        {"", "5", "", "3", "6", "", 0, "[-*-]"},
        {"", "3", "", "3", "6", "", 0, "[-*-]"},  // the limits are within
        {"", "6", "", "3", "6", "", 0, "[-*-]"},
        {"", "2", "", "3", "6", "", -1, "*[---]"},
        {"", "1", "2", "3", "6", "", -2, "*[---]"},
        {"", "1", "4", "3", "6", "", -1, "*[---]"},  // an s3 above s4 means nothing
        {"", "7", "", "3", "6", "8", 1, "[---]*"},
        {"", "9", "", "3", "6", "8", 2, "[---]*"},
        {"<", "3", "", "3", "6", "", -1, "*[---]"},
        {"<", "5", "", "3", "6", "", 0, ""},
        {">", "6", "", "3", "6", "", 1, "[---]*"},
        {">", "5", "", "3", "6", "", 0, ""},
        {"", "5", "", "6", "3", "", 0, ""},  // a reversed scale judges nothing
        {"", "1:160", "", "3", "6", "", 0, ""},
        {"", "5", "", "", "6", "", 0, ""},
    };
    for (const auto& c : cases) {
        // The limits must be in the item before the call, because judge_item() gets only s3 and s6
        // as arguments and has nowhere else to find s4 and s5.
        DastaResultItem item{.ref_min = std::string(c.s4), .ref_max = std::string(c.s5)};
        judge_item(item, c.qualifier, c.value, c.s3, c.s6);
        EXPECT_EQ(item.flag, c.flag) << c.qualifier << c.value << " in " << c.s4 << "-" << c.s5;
        EXPECT_EQ(item.scale_bar, c.picture) << c.qualifier << c.value << " in " << c.s4 << "-" << c.s5;
    }
}

// Parts that are empty vanish with their brackets and blanks, as the second item shows, and the
// texts follow the items on lines of their own.
TEST(DastaFileTest, WritesTheReadableLines) {
    DastaResult result{.items = {{.name = "Glukóza",
                                  .value = "5,1",
                                  .unit = "mmol/l",
                                  .scale_bar = "[-*-]",
                                  .ref_min = "3,9",
                                  .ref_max = "5,6",
                                  .note = "nalačno"},
                                 {.name = "Moč", .value = "negativní"}},
                       .texts = {"Závěr"}};
    EXPECT_EQ(result_text(result), "Glukóza: 5,1 mmol/l (3,9 – 5,6) [-*-] nalačno\nMoč: negativní\nZávěr");
}

}  // namespace
}  // namespace talvoran::test
