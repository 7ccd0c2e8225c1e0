/*
 * Compares the code page tables with the system's iconv byte by byte, then checks decoding by a
 * named label and the small XML text helpers. The XML helpers search raw text without building a
 * tree, so several cases pin what they accept in malformed or unusual markup. Offsets are in
 * bytes, which matters as the samples hold two-byte Czech letters.
 */
#include <gmock/gmock.h>
#include <iconv.h>

#include "core/code_pages.h"
#include "core/xml_text.h"

namespace talvoran {
namespace {

using testing::Optional;

/// The system's converter, as a second opinion on the tables.
std::optional<std::string> iconv_to_utf8(const char* code_page, char byte) {
    const iconv_t converter = iconv_open("UTF-8", code_page);
    // iconv_open reports an unknown code page as the pointer value -1, not as null.
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char input[] = {byte};
    char output[8];
    char* in = input;
    char* out = output;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof output;
    // iconv moves in and out forward and lowers the two counts as it works. An undefined byte
    // makes it return -1 converted to size_t.
    const bool converted = iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted) return std::nullopt;
    // By now out points just past the last byte written, so the two pointers bound the converted
    // text.
    return std::string(output, out);
}

// CP852 must define each upper byte, since an empty optional from iconv would not equal the
// decoded text. CP1250 leaves gaps, which are checked apart.
TEST(CodePages, UpperHalvesMatchThePublishedTables) {
    int undefined_in_1250 = 0;
    for (int value = 0x80; value <= 0xFF; ++value) {
        const char byte = static_cast<char>(value);
        const std::string bytes(1, byte);
        EXPECT_EQ(iconv_to_utf8("CP852", byte), decode_code_page(bytes, CodePage::cp852)) << value;
        const auto windows = iconv_to_utf8("CP1250", byte);
        if (windows) {
            EXPECT_EQ(*windows, decode_code_page(bytes, CodePage::cp1250)) << value;
        } else {
            ++undefined_in_1250;
            // A byte without a meaning decodes to the code point of the same number. In UTF-8,
            // U+0080 to U+00BF are 0xC2 followed by that very byte, so 0x81 becomes C2 81.
            std::string itself;
            itself += static_cast<char>(0xC2);
            itself += byte;
            EXPECT_EQ(decode_code_page(bytes, CodePage::cp1250), itself) << value;
        }
        EXPECT_EQ(encode_char(U'č', CodePage::cp852), '\x9F');
    }
    // The count also catches a system without CP1250: iconv_open would then fail for all 128 bytes
    // and the loop would pass through the other branch.
    EXPECT_EQ(undefined_in_1250, 5);
}

TEST(CodePages, DecodesByLabel) {
    EXPECT_EQ(decode_text_by_codepage("\x9F\xA7", "cp852"), "čž");
    EXPECT_EQ(decode_text_by_codepage("\x9F\xA7", " IBM852 "), "čž");
    EXPECT_EQ(decode_text_by_codepage("\xE8\x9E", "windows-1250"), "čž");
    // This label is read as CP1250 too; in real windows-1252 the byte 0xE8 would be "è".
    EXPECT_EQ(decode_text_by_codepage("\xE8\x9E", "windows-1252"), "čž");
    EXPECT_EQ(decode_text_by_codepage("\xE8\x9E", "cp1250"), "čž");
    // Leading byte order marks go, even repeated ones, while one later in the text stays.
    EXPECT_EQ(decode_text_by_codepage("\xEF\xBB\xBF\xEF\xBB\xBFžluť", "UTF-8"), "žluť");
    EXPECT_EQ(decode_text_by_codepage("a\xEF\xBB\xBF", "UTF-8"), "a\xEF\xBB\xBF");
    // A lone 0xE8 is not valid UTF-8, so the decoder falls back to CP1250 despite the label.
    EXPECT_EQ(decode_text_by_codepage("\xE8", "UTF-8"), "č");
    EXPECT_EQ(decode_text_by_codepage("Kl\xED\xE8", ""), "Klíč");
    EXPECT_EQ(decode_text_by_codepage("\x81", "UTF-8"), "\u0081");
    for (const char* label : {"cp852", "windows-1250", "UTF-8", ""}) EXPECT_EQ(decode_text_by_codepage("", label), "");
}

// "&amp;amp;" loses one layer and ends as "&amp;". Numeric references and an entity without its
// semicolon stay as written.
TEST(XmlText, UnescapesThePredefinedEntitiesOnce) {
    EXPECT_EQ(xml_unescape(" a &lt; b &amp;amp; c "), "a < b &amp; c");
    EXPECT_EQ(xml_unescape("&quot;x&apos; &gt; &#65; &amp"), "\"x' > &#65; &amp");
}

TEST(XmlText, FindsWithoutRegardToCase) {
    EXPECT_EQ(find_ignoring_case("<xKÓD>", "kód"), 2u);
    // The search starts at byte 1, past the first match; "Řád " takes 2+2+1+1 bytes, so the second
    // word begins at 6.
    EXPECT_EQ(find_ignoring_case("Řád řád", "ŘÁD", 1), 6u);
    EXPECT_EQ(find_ignoring_case("abc", ""), 0u);
    // An empty needle is found where the search starts, even at the very end, but a start past the
    // end finds nothing.
    EXPECT_EQ(find_ignoring_case("abc", "", 3), 3u);
    EXPECT_EQ(find_ignoring_case("abc", "b", 4), std::string_view::npos);
    EXPECT_EQ(find_ignoring_case("ab", "abc"), std::string_view::npos);
}

TEST(XmlText, FindsAttributesByWholeName) {
    const std::string_view element = R"(<polozka KOD="A1" nazev='x &amp; y'/>)";
    EXPECT_THAT(xml_attribute_value(element, "kod"), Optional(std::string("A1")));
    EXPECT_THAT(xml_attribute_value(element, "NAZEV"), Optional(std::string("x & y")));
    EXPECT_THAT(xml_attribute_value(R"(<p xkod="1" kod="2"/>)", "kod"), Optional(std::string("2")));
    // An attribute with an empty value is passed over and the search goes on to the next of that
    // name.
    EXPECT_THAT(xml_attribute_value(R"(<p kod="" kod="3"/>)", "kod"), Optional(std::string("3")));
    EXPECT_THAT(xml_attribute_value("kod=\"4\"", "kod"), Optional(std::string("4")));
    EXPECT_THAT(xml_attribute_value("<p\u00A0kod=\"5\"/>", "kod"), Optional(std::string("5")));
    EXPECT_THAT(xml_attribute_value(R"(<p kod="" kod='6'/>)", "kod"), Optional(std::string("6")));
    EXPECT_THAT(xml_attribute_value(R"(<p NÁZEV="Říčany"/>)", "název"), Optional(std::string("Říčany")));
    // The equals sign must follow the name directly, and the value needs its closing quote.
    EXPECT_EQ(xml_attribute_value(R"(<p kod = "1"/>)", "kod"), std::nullopt);
    EXPECT_EQ(xml_attribute_value(R"(<p kod="1)", "kod"), std::nullopt);
    EXPECT_EQ(xml_attribute_value(R"(<p xkod="1"/>)", "kod"), std::nullopt);
}

TEST(XmlText, FindsTheTextOfTheFirstElement) {
    EXPECT_THAT(xml_element_text("<a><Nazev lang=cs> Praha &amp; okolí </Nazev></a>", "nazev"),
                Optional(std::string("Praha & okolí")));
    // "<kod" also starts "<kody>", and only the first opening tag is tried.
    EXPECT_THAT(xml_element_text("<kody>1</kody><kod>2</kod>", "kod"), Optional(std::string("1</kody><kod>2")));
    EXPECT_THAT(xml_element_text("<KÓD>ž</kód>", "kÓd"), Optional(std::string("ž")));
    // An empty element gives no value, the same answer as an element without its closing tag.
    EXPECT_EQ(xml_element_text("<nazev></nazev>", "nazev"), std::nullopt);
    EXPECT_EQ(xml_element_text("<nazev>Praha", "nazev"), std::nullopt);
    EXPECT_EQ(xml_element_text("<nazev", "nazev"), std::nullopt);
    EXPECT_EQ(xml_element_text("", "nazev"), std::nullopt);
}

}  // namespace
}  // namespace talvoran
