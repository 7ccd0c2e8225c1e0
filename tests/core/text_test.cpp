#include <gmock/gmock.h>

#include <functional>

#include "core/care_codes.h"
#include "core/database_url.h"
#include "core/document_names.h"
#include "core/encodings.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "core/xml_text.h"

namespace talvoran {
namespace {

using testing::Optional;

struct Case {
    std::string_view input;
    std::string_view expected;
};

void expect_all(const std::function<std::string(std::string_view)>& convert, std::initializer_list<Case> cases) {
    for (const auto& [input, expected] : cases) EXPECT_EQ(convert(input), expected) << "input '" << input << "'";
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim("\u00A0\u2003\t Jan \u3000\u202F\n"), "Jan");
    EXPECT_EQ(trim("\u200B x"), "\u200B x");  // the zero-width space is no white space
    EXPECT_EQ(trim_non_empty(" \u2028 "), std::nullopt);
    EXPECT_THAT(trim_non_empty(" a b "), Optional(std::string("a b")));
}

TEST(Text, FiltersCountCharactersNotBytes) {
    EXPECT_EQ(truncate_chars("Žluťoučký", 3), "Žlu");
    EXPECT_EQ(truncate_chars("Žluťoučký", 0), "");
    EXPECT_EQ(truncate_chars("ab", 5), "ab");
    EXPECT_EQ(keep_ascii_digits_max("12a34b56", 4), "1234");
    EXPECT_EQ(keep_ascii_digits("780121 / 1234"), "7801211234");
    EXPECT_EQ(leading_digits("12a34"), "12");
    EXPECT_EQ(leading_digits_max("123456", 4), "1234");
    EXPECT_EQ(leading_time_chars("10:30 h"), "10:30");
    EXPECT_EQ(phone_digits_max("+420 603 123 456", 10), "+420603123");
    EXPECT_EQ(keep_ascii_alnum_max("ř2-f8x", 3), "2f8");
    EXPECT_EQ(keep_number_chars("-1.5 kg"), "-1.5");
    EXPECT_EQ(keep_identifier_chars("talvoran; DROP"), "talvoranDROP");
    EXPECT_EQ(remove_whitespace(" MII\u00A0Cm \n"), "MIICm");
    EXPECT_EQ(remove_whitespace_and_slashes(" 780121 / 1234"), "7801211234");
}

TEST(Text, MappersKeepTheNumberOfCharacters) {
    EXPECT_EQ(sanitize_file_name("a/b:c?.pdf"), "a_b_c_.pdf");
    EXPECT_EQ(sanitize_file_name("\"*<>|\\ž\t"), "______ž\t");
    EXPECT_EQ(sanitize_token_underscore("Nová verze 2"), "Nov__verze_2");
    EXPECT_EQ(sanitize_version_for_file_name("4.0.33 beta/ř"), "4.0.33_beta__");
    EXPECT_EQ(fold_czech_diacritics("Říčany, žluťoučký kůň úpěl ďábelské ódy"),
              "Řicany, zlutoucky kun upel dabelske ody");
    EXPECT_EQ(reverse_chars("Žába"), "abáŽ");
}

TEST(Text, CaseMappingIsUnicode) {
    EXPECT_EQ(to_upper("žluťoučký kůň"), "ŽLUŤOUČKÝ KŮŇ");
    EXPECT_EQ(to_lower("ŘÍČANY"), "říčany");
    EXPECT_TRUE(equals_ignore_case("NEAKTIVNÍ", "neaktivní"));
}

TEST(Text, AsciiFoldingKeepsEveryOtherByte) {
    EXPECT_EQ(ascii_lower("ŽLUŤOUČKÝ Kůň"), "ŽluŤouČkÝ kůň");
    EXPECT_TRUE(equals_ignoring_ascii_case("hlavní", "HLAVNí"));
    EXPECT_FALSE(equals_ignoring_ascii_case("hlavní", "HLAVNÍ"));
    EXPECT_FALSE(equals_ignoring_ascii_case("z", "zz"));
}

TEST(XmlText, EscapesEachSpecialCharacterOnce) {
    EXPECT_EQ(xml_escape(R"(a&b<c>d"e'f &amp;)"), "a&amp;b&lt;c&gt;d&quot;e&apos;f &amp;amp;");
    EXPECT_EQ(xml_escape(" \t\x01 "), " \t\x01 ");
}

TEST(Numbers, ReadsDecimalsAsPeopleTypeThem) {
    EXPECT_THAT(parse_decimal_lenient("1,5 kg"), Optional(1.5));
    EXPECT_THAT(parse_decimal_lenient("  -2 "), Optional(-2.0));
    EXPECT_THAT(parse_decimal_lenient(".5"), Optional(0.5));
    EXPECT_THAT(parse_decimal_lenient("5."), Optional(5.0));
    for (const char* unreadable : {"1.000,50", "", "abc", "-", ".", "1-2", "--1", "inf", "nan"}) {
        EXPECT_EQ(parse_decimal_lenient(unreadable), std::nullopt) << unreadable;
    }
    // "1e5" keeps only its digits: the letter is not a number character.
    EXPECT_THAT(parse_decimal_lenient("1e5"), Optional(15.0));
}

TEST(Numbers, FormatsQuantitiesWithAtMostThreeDecimals) {
    const std::pair<double, std::string_view> cases[] = {
        {2.5, "2.5"},     {3, "3"},          {10, "10"},     {0.1239, "0.124"},
        {0, "0"},         {100.5, "100.5"},  {-0.0001, "0"}, {1e16, "10000000000000000"},
        {-1.25, "-1.25"}, {0.0005, "0.001"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(format_number_trimmed(number), text) << number;
}

TEST(CareCodes, ReadsDiagnosisSpecialtyAndInsuranceCodes) {
    expect_all(first_code_token, {{"j06.9 akutní infekce", "J06.9"},
                                  {"I10-hypertenze", "I10"},
                                  {"   ", ""},
                                  {"", ""},
                                  {"; ,z00 – prohlídka", "Z00"},
                                  {"ž123456789012", "Ž123456789"},
                                  {"--", "--"}});
    expect_all(three_char_code, {{"2f8", "2F8"},
                                 {" 001 ", "001"},
                                 {"001 všeobecné", "001"},
                                 {"60", "001"},
                                 {"abc.", "001"},
                                 {"", "001"},
                                 {"9-0-1x", "901"},
                                 {"70\t2", "702"}});
    expect_all(insurance_kind_code, {{"Samoplátce", "9"},
                                     {"SAMOPLÁTCE", "9"},
                                     {"9x", "9"},
                                     {"eu", "1"},
                                     {"pojištěnec EU", "4"},
                                     {"EHIC karta", "4"},
                                     {" 3", "3"},
                                     {"2", "2"},
                                     {"5", "1"},
                                     {"", "1"}});
}

TEST(DocumentNames, StripsThePredecessorsPrefix) {
    expect_all(strip_legacy_document_prefix, {{"C:\\exp\\S1234_zprava.pdf", "zprava.pdf"},
                                              {"/exp/dir/ S77_a b.pdf ", "a b.pdf"},
                                              {"s9_a", "a"},
                                              {"S_x.pdf", "S_x.pdf"},
                                              {"S12x_a.pdf", "S12x_a.pdf"},
                                              {"S12_", "S12_"},
                                              {"C:\\exp\\", ""},
                                              {"zprava.pdf", "zprava.pdf"}});
}

TEST(Encodings, Base64AndQueryValues) {
    expect_all(encode_base64, {{"", ""}, {"H", "SA=="}, {"He", "SGU="}, {"Hel", "SGVs"}, {"\xFF\xFE", "//4="}});
    expect_all(decode_data_url_base64, {{"data:application/pdf;base64,SGVsbG8=", "Hello"},
                                        {"SGVs bG8", "Hello"},
                                        {"\tSG\r\nVs\nbG8=\n", "Hello"},
                                        {"QUJDRA", "ABCD"},
                                        {"QUJDR", "ABC"},
                                        {"__-_", "\xFF\xFF\xBF"},
                                        {"//+/", "\xFF\xFF\xBF"}});
    for (const char* bad : {"SGVsbG8*", "data:text/plain,SGVsbG8=", "data:;BASE64,SGVs"}) {
        EXPECT_EQ(failure_of([&] { decode_data_url_base64(bad); }), "Neplatný znak v Base64 obsahu souboru.") << bad;
    }
    expect_all(percent_encode,
               {{" a b ", "a%20b"}, {"á", "%C3%A1"}, {"A-z._~0", "A-z._~0"}, {"a&b=c/d", "a%26b%3Dc%2Fd"}});
}

TEST(DatabaseUrl, MasksEverythingBeforeTheLastAt) {
    expect_all(mask_database_url, {{"mysql://root:tajné@localhost:3306/ais", "mysql://****:****@localhost:3306/ais"},
                                   {"mysql://u:p@ss@w@db.lan/ais", "mysql://****:****@db.lan/ais"},
                                   {"root:heslo@localhost/ais", "****:****@localhost/ais"},
                                   {"mysql://localhost/ais", "mysql://localhost/ais"},
                                   {"mysql://@host/ais", "mysql://****:****@host/ais"},
                                   {"", ""}});
    for (const char* local : {" LOCALHOST ", "", "127.0.0.1", "::1", "[::1]", "  "}) EXPECT_TRUE(is_local_host(local));
    for (const char* remote : {"192.168.1.10", "localhost.lan", "127.0.0.2", "db"}) EXPECT_FALSE(is_local_host(remote));
    // This computer is reached without asking any name service.
    expect_all(address_of_host, {{"localhost", "127.0.0.1"},
                                 {" LocalHost ", "127.0.0.1"},
                                 {"", "127.0.0.1"},
                                 {"::1", "::1"},
                                 {"localhost.lan", "localhost.lan"},
                                 {"db.ordinace", "db.ordinace"}});
}

}  // namespace
}  // namespace talvoran
