/*
 * Checks how SOAP text is read and how outgoing message headers are built, calling the functions
 * directly with literal input. The reading half looks up element text, collects whole elements and
 * judges an answer by its status word together with its body. The header half pins the shapes of
 * ids, software id and sending time, then writes one complete header through XmlLines. No server,
 * database or shared fixture is involved, so the tests do not depend on their order.
 */
#include "features/drug_agency/soap_text.h"
#include "features/drug_agency/message_header.h"

#include <gmock/gmock.h>

#include <chrono>
#include <regex>

namespace talvoran::test {
namespace {

using namespace drug_agency;
using testing::HasSubstr;
using testing::StartsWith;

TEST(SoapTextTest, FindsAnElementByItsLocalNameUnderTheKnownPrefixes) {
    struct Case {
        std::string_view document;
        std::string_view name;
        std::optional<std::string> found;
    };
    // An empty string means the element was found but holds nothing, as with `<ns2:Stav/>`, while
    // nullopt means no usable element. Position does not decide alone: `er:Popis` gives Q although
    // the bare `Popis` stands before it. The prefix `x:` is passed over, so E is read and not D.
    // Entities and nested tags come back as written, with just the outer whitespace trimmed.
    const Case cases[] = {
        {"<er:Stav> VYDAN </er:Stav>", "Stav", "VYDAN"},   {"<StavPoukazu>A</StavPoukazu>", "Stav", std::nullopt},
        {"<ns2:Stav/><Stav>B</Stav>", "Stav", ""},         {"<Stav attr=\"1\" >\n C \n</Stav>", "Stav", "C"},
        {"<x:Stav>D</x:Stav><Stav>E</Stav>", "Stav", "E"}, {"<Stav>&amp;<b>x</b></Stav>", "Stav", "&amp;<b>x</b>"},
        {"<Stav>unclosed", "Stav", std::nullopt},          {"<Popis>P</Popis><er:Popis>Q</er:Popis>", "Popis", "Q"},
    };
    for (const auto& c : cases) EXPECT_EQ(find_soap_element_text(c.document, c.name), c.found) << c.document;
}

TEST(SoapTextTest, ElementsThatNeverCloseAreReadInOnePass) {
    // A broken answer of a few hundred kilobytes used to take minutes: each opening looked for its end to the last
    // byte.
    constexpr int openings = 40'000;
    std::string answer;
    // Each round adds 18 bytes and closes nothing, so 40,000 rounds make 720,000 bytes in which no
    // end tag can be found.
    for (int i = 0; i < openings; ++i) answer += "<Predpis><er:Stav ";
    // The bare work of such a reader, in this run: a search through the whole text for each opening.
    constexpr int searches = 20;
    const auto searching = std::chrono::steady_clock::now();
    std::size_t found = 0;
    // The number appended to the needle makes each search a different one, and the misses are
    // counted and asserted so that the timed work has a used result.
    for (int i = 0; i < searches; ++i) found += answer.find("</Predpis>" + std::to_string(i)) == std::string::npos;
    const auto one_search = (std::chrono::steady_clock::now() - searching) / searches;
    ASSERT_EQ(found, searches);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(find_soap_element_text(answer, "Stav"), std::nullopt);
    EXPECT_TRUE(collect_soap_elements(answer, "Predpis").empty());
    // The limit is measured on the same machine instead of being a fixed time: 40,000 / 10 allows
    // both calls together the time of 4,000 full searches. A reader that scanned from each opening
    // to the end would need about 20,000.
    EXPECT_LT(std::chrono::steady_clock::now() - start, one_search * openings / 10);
    EXPECT_THAT(collect_soap_elements("<er:P>a</er:P><er:P>b", "P"), testing::ElementsAre("<er:P>a</er:P>"));
}

TEST(SoapTextTest, AcceptsOnlyASuccessfulAnswerWithoutAFault) {
    EXPECT_TRUE(soap_answer_accepted("HTTP_200", "<er:Popis>ok</er:Popis>"));
    EXPECT_TRUE(soap_answer_accepted("HTTP_204", ""));
    // Status 200 is not enough, since an error element or a SOAP fault in the body still refuses
    // the answer.
    EXPECT_FALSE(soap_answer_accepted("HTTP_200", "<ChybaText>neplatný podpis</ChybaText>"));
    EXPECT_FALSE(soap_answer_accepted("HTTP_200", "<soap:Fault><faultstring>x</faultstring></soap:Fault>"));
    EXPECT_FALSE(soap_answer_accepted("HTTP_302", ""));
    EXPECT_FALSE(soap_answer_accepted("HTTP_500", ""));
    EXPECT_FALSE(soap_answer_accepted("WEB_ERROR", ""));
}

TEST(MessageHeaderTest, MessageIdsHaveTheShapeOfAVersionFourUuid) {
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // Zero and the largest 64-bit value sit at both ends of the range, where lost leading zeros or
    // wrapping arithmetic would break the shape.
    for (const std::uint64_t t : {0ULL, 1ULL, 1'767'000'000'123'456'789ULL, ~0ULL}) {
        for (const std::uint64_t seed : {0ULL, 42ULL, 500042ULL, ~0ULL})
            EXPECT_TRUE(std::regex_match(new_soap_message_id(seed, t), shape)) << seed << " " << t;
    }
    // The id is a pure function of seed and time, so messages sent at one moment need different
    // seeds.
    EXPECT_EQ(new_soap_message_id(7, 99), new_soap_message_id(7, 99));
    EXPECT_NE(new_soap_message_id(7, 99), new_soap_message_id(8, 99));
    EXPECT_NE(new_soap_message_id(7), new_soap_message_id(7 + seed_cancel));
}

TEST(MessageHeaderTest, ClientSoftwareIdKeepsFourDigitsOfTheVersion) {
    // The digits of the version are joined, cut after four and padded with zeros on the left:
    // 4.10.125 gives 410125 and then 4101, while 12.5 gives 125 and then 0125.
    EXPECT_EQ(sukl_client_software_id("4.0.33"), "TALVORAN4033");
    EXPECT_EQ(sukl_client_software_id("beta"), "TALVORAN0000");
    EXPECT_EQ(sukl_client_software_id("12.5"), "TALVORAN0125");
    EXPECT_EQ(sukl_client_software_id("4.10.125"), "TALVORAN4101");
    EXPECT_EQ(sukl_client_software_id().size(), 12U);
}

TEST(MessageHeaderTest, LocalDocumentIdsUseTheUnambiguousAlphabet) {
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        const auto prescription = generate_local_document_id(seed, false, 1'767'000'000 + seed * 13);
        const auto voucher = generate_local_document_id(seed, true);
        EXPECT_THAT(prescription, StartsWith("P"));
        EXPECT_EQ(prescription.size(), 12U);
        EXPECT_EQ(voucher.size(), 9U);
        EXPECT_EQ(prescription.substr(1).find_first_of("01IO"), std::string::npos) << prescription;
        EXPECT_EQ(voucher.find_first_of("01IO"), std::string::npos) << voucher;
    }
}

TEST(MessageHeaderTest, SendingTimeAlwaysHasMillisecondsAndAnOffsetWithColon) {
    LocalTime summer{*Date::from_ymd(2026, 7, 1), 9, 5, 7, 0};
    // The offset is matched by shape alone because it depends on the time zone of the machine
    // running the test.
    EXPECT_TRUE(std::regex_match(sending_time(summer), std::regex(R"(2026-07-01T09:05:07\.000[+-]\d{2}:\d{2})")))
        << sending_time(summer);
    summer.millisecond = 42;
    EXPECT_THAT(sending_time(summer), HasSubstr("07.042"));

    XmlLines xml;
    // The 2 is an indentation level of two spaces each, hence four spaces before `er:Zprava` and
    // six before its children.
    write_message_header(xml, 2, "er:", erecept_schema_version, new_soap_message_id(5),
                         "2026-01-01T00:00:00.000+01:00");
    const std::string& block = xml.str();
    EXPECT_THAT(block, StartsWith("    <er:Zprava>\n      <er:ID_Zpravy>"));
    EXPECT_THAT(block, HasSubstr("      <er:Verze>202501A</er:Verze>\n"));
    EXPECT_THAT(block, HasSubstr("<er:SW_Klienta>TALVORAN"));
}

}  // namespace
}  // namespace talvoran::test
