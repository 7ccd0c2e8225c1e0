/*
 * Checks the export reader at two levels: XmlMending is fed short texts directly, while
 * stream_export_rows reads small XML files that the tests write into a temporary folder. Every
 * mending case runs twice, whole and in pieces, so that what is carried between calls is covered
 * too. The file tests go through rows_of, which turns the rows of the callback into plain lists of
 * strings; broken files are judged by the failure text, with its file name and place.
 */
#include <gmock/gmock.h>

#include "core/failure.h"
#include "core/text.h"
#include "features/legacy_import/xml_rows.h"
#include "platform/files.h"

namespace talvoran::legacy_import {
namespace {

std::string mended(std::string_view text) {
    XmlMending mending;
    std::string output;
    mending.feed(text, true, output);
    return output;
}

/// Fed a character at a time.
std::string mended_piecewise(std::string_view text) {
    XmlMending mending;
    std::string output;
    while (!text.empty()) {
        // take_char shortens text by one character, so the difference of the two lengths is that
        // character's size in bytes. A reference such as "&#233;" is thus spread over six calls.
        const std::string_view rest = text;
        take_char(text);
        mending.feed(rest.substr(0, rest.size() - text.size()), false, output);
    }
    // No piece above was marked as the last. The "&" of "end&" can be settled only once it is
    // known that nothing follows it.
    mending.feed("", true, output);
    return output;
}

TEST(ExportRows, MendingEscapesWhatWouldBreakTheReader) {
    // A reference stays if it names one of XML's five entities or a character that XML allows;
    // "&nbsp;" is neither, so its ampersand is escaped. A forbidden control character becomes a
    // space when written as a reference and vanishes when it stands raw.
    const struct {
        std::string_view text;
        std::string_view mended;
    } cases[] = {
        {"AT&T", "AT&amp;T"},
        {"a&nbsp;b", "a&amp;nbsp;b"},
        {"&#11;&#x0B;", "  "},
        {"&#x10FFFF;&#233;&amp;&lt;&gt;&quot;&apos;", "&#x10FFFF;&#233;&amp;&lt;&gt;&quot;&apos;"},
        {"&;", "&amp;;"},
        // A "+" before the digits is read as the other readers of these exports read it.
        {"0102&#+269;&#x+10D;&#-269;", "0102&#269;&#x10D;&amp;#-269;"},
        {"&#99999999999;", "&amp;#99999999999;"},
        {"& b", "&amp; b"},
        {"&abcdefghijklm;", "&amp;abcdefghijklm;"},
        {"a\x01\x1F\tb\xEF\xBF\xBF", "a\tb"},
        {"end&", "end&amp;"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(mended(text), expected) << text;
        // The same whatever pieces the text comes in.
        EXPECT_EQ(mended_piecewise(text), expected) << text;
    }
}

class ExportFile : public testing::Test {
protected:
    platform::TemporaryFolder folder{"export-rows"};

    std::vector<std::vector<std::string>> rows_of(std::string_view name,
                                                  std::initializer_list<std::string_view> fields) {
        std::vector<std::vector<std::string>> rows;
        stream_export_rows(folder.path(), name, [&](const ExportRow& row) {
            std::vector<std::string> values;
            // A field that the file lacks yields an empty text, so each list is as long as the
            // list of fields asked for.
            for (const auto field : fields) values.emplace_back(row.get(field));
            rows.push_back(values);
        });
        return rows;
    }
};

TEST_F(ExportFile, RowsGiveTheirValuesByFieldName) {
    // One file carries many oddities: a name in other letter case, a byte order mark, a DTD
    // address that need not answer, a lower-case "name" attribute, two DATA in one COL (joined as
    // "x|y"), a fourth column without a field, and an empty ROW, which still counts as a row.
    platform::write_file(folder.path() / "PACIENTI.XML",
                         "\xEF\xBB\xBF"
                         R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE FMPXMLRESULT SYSTEM "http://localhost:1/nothing.dtd">
<FMPXMLRESULT xmlns="http://www.filemaker.com/fmpxmlresult"><METADATA>
<FIELD NAME="Příjmení" TYPE="TEXT"/><FIELD name="Čas"/><FIELD NAME="Tel"/></METADATA>
<RESULTSET FOUND="2"><ROW><COL><DATA>AT&T &nbsp;</DATA></COL><COL><DATA>8:05</DATA></COL>
<COL><DATA>x</DATA><DATA>y</DATA></COL><COL><DATA>navíc</DATA></COL></ROW>
<ROW><COL/><COL><DATA/></COL></ROW><ROW/></RESULTSET></FMPXMLRESULT>)");
    EXPECT_EQ(rows_of("Pacienti.xml", {"příjmení", "čas", "TEL", "chybí"}),
              (std::vector<std::vector<std::string>>{
                  {"AT&T &nbsp;", "8:05", "x|y", ""}, {"", "", "", ""}, {"", "", "", ""}}));
    // A file that the folder lacks gives no rows and no failure.
    EXPECT_TRUE(rows_of("Navstevy.xml", {"Id"}).empty());
}

TEST_F(ExportFile, AColumnInsideAValueEndsTheValue) {
    platform::write_file(folder.path() / "Dg.xml",
                         "<R><METADATA><FIELD NAME='a'/><FIELD NAME='b'/></METADATA>"
                         "<ROW><COL><DATA>x<COL>y</COL>z</DATA></COL></ROW></R>");
    EXPECT_EQ(rows_of("Dg.xml", {"a", "b"}), (std::vector<std::vector<std::string>>{{"x", ""}}));
    // With one field the nested column lies beyond the row.
    platform::write_file(
        folder.path() / "Dg.xml",
        "<R><METADATA><FIELD NAME='a'/></METADATA><ROW><COL><DATA>x<COL>y</COL></DATA></COL></ROW></R>");
    EXPECT_EQ(rows_of("Dg.xml", {"a"}), (std::vector<std::vector<std::string>>{{"x"}}));
}

TEST_F(ExportFile, ReadsUtf16ByItsByteOrderMark) {
    const std::string text =
        "<R><METADATA><FIELD NAME='Jméno'/></METADATA><ROW><COL><DATA>Žofie</DATA></COL></ROW></R>";
    std::string utf16 = "\xFF\xFE";
    std::string_view rest = text;
    while (!rest.empty()) {
        // One 16-bit unit per character is enough, as the text has none beyond U+FFFF. The low
        // byte goes first to match the mark FF FE: "Ž", U+017D, becomes 7D 01.
        const char32_t c = take_char(rest);
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    platform::write_file(folder.path() / "Texty.xml", utf16);
    EXPECT_EQ(rows_of("Texty.xml", {"jméno"}), (std::vector<std::vector<std::string>>{{"Žofie"}}));
}

TEST_F(ExportFile, BrokenXmlFailsWithTheFileName) {
    platform::write_file(folder.path() / "Kontakty.xml",
                         "<R><METADATA><FIELD NAME='a'/></METADATA><ROW><COL><DATA>x</COL></ROW></R>");
    const auto failure = failure_of([&] { rows_of("Kontakty.xml", {"a"}); });
    // The next check dereferences the failure, so the test must stop here if there is none.
    ASSERT_TRUE(failure);
    EXPECT_THAT(*failure, testing::MatchesRegex("Soubor Kontakty.xml není platné XML: chyba na řádku 1, pozici "
                                                "[0-9]+\\. Podrobnosti: Opening and ending tag mismatch.*"));

    platform::write_file(folder.path() / "Davky.xml",
                         "<R><METADATA><FIELD NAME='a'/></METADATA>\n<ROW><COL><DATA>x</DATA></COL>\n<ROW>");
    EXPECT_THAT(failure_of([&] { rows_of("Davky.xml", {"a"}); }).value_or(""),
                testing::StartsWith("Soubor Davky.xml není platné XML: chyba na řádku 3, pozici "));
}

}  // namespace
}  // namespace talvoran::legacy_import
