/*
 * Checks the reading of FileMaker exports, from whole documents down to single tags. A parsed
 * export gives field names and rows of cells that belong together by position alone, so the tests
 * watch that empty or unnamed parts keep their place. Broken documents must end in a message
 * naming the missing block.
 */
#include <gmock/gmock.h>

#include "core/failure.h"
#include "features/catalogues/workplace_procedure_import.h"
#include "formats/filemaker_export.h"

namespace talvoran::catalogues {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Accepted input gives "(parsed)", which matches none of the expected messages.
std::string failure_of_parse(std::string_view xml) {
    return failure_of([&] { parse_workplace_procedures_xml(xml); }).value_or("(parsed)");
}

TEST(FileMakerExport, ReadsFieldsAndCellsByPosition) {
    // Tag names match in any case, and <ROWS/> is no row. Of two DATA in one COL the first counts,
    // with its blanks kept. Decimal +269 and hex +10d are both "č", the negative number stays as
    // text, and "&amp;lt;" is decoded once, to "&lt;".
    const auto parsed = parse_workplace_procedures_xml(R"(<?xml version="1.0"?>
<fmpxmlresult><metadata><FIELD EMPTYOK="YES" NAME="K&#243;d v&#253;konu" TYPE="TEXT"/><FIELD TYPE="TEXT"/>
<field name="Pracovi&#x161;t&#283;"/></metadata>
<RESULTSET FOUND="3"><ROW MODID="1" RECORDID="1"><COL><DATA> 09513 </DATA><DATA>druhá</DATA></COL><COL/>
<COL><DATA>A &amp; B &lt;x&gt; &bogus; &#0; &#+269;&#X+10d;&#-269;&amp;lt;</DATA></COL></ROW>
<ROWS/><row><col></col><col><data>x</data></col></row>
<ROW><COL><DATA>bez konce</DATA></COL><COL><DATA>y</DATA></ROW></RESULTSET></fmpxmlresult>)");
    EXPECT_THAT(parsed.field_names, testing::ElementsAre("Kód výkonu", "", "Pracoviště"));
    // An empty COL keeps the later cells in their places; a COL that never closes ends its row.
    EXPECT_EQ(parsed.rows, (Rows{{" 09513 ", "", "A & B <x> &bogus;   čč&#-269;&lt;"}, {"", "x"}, {"bez konce"}}));
}

TEST(FileMakerExport, RefusesWhatIsNoExport) {
    // In the last case both blocks exist, but RESULTSET counts only after the header, so it is
    // reported as missing.
    const struct {
        std::string_view xml;
        std::string_view failure;
    } cases[] = {
        {"", "Soubor neobsahuje blok <METADATA> (neplatný export FileMaker FMPXMLRESULT)."},
        {"<METADATA><FIELD NAME='a'/>", "Soubor nemá uzavřený blok </METADATA>."},
        {"<METADATA></METADATA><RESULTSET></RESULTSET>", "V hlavičce <METADATA> nebyla nalezena žádná pole (<FIELD>)."},
        {"<METADATA><FIELD NAME='a'/></METADATA>", "Soubor neobsahuje blok <RESULTSET>."},
        {"<METADATA><FIELD NAME='a'/></METADATA><RESULTSET><ROW></ROW>", "Soubor nemá uzavřený blok </RESULTSET>."},
        {"<RESULTSET></RESULTSET><METADATA><FIELD NAME='a'/></METADATA>", "Soubor neobsahuje blok <RESULTSET>."},
    };
    for (const auto& [xml, failure] : cases) EXPECT_EQ(failure_of_parse(xml), failure) << xml;
}

TEST(FileMakerExport, FindsAttributesAndElementsByWholeNames) {
    // XNAME and TYPENAME end in the wanted name and come first, so a plain text search would
    // return "no".
    EXPECT_EQ(filemaker::attribute(R"(<FIELD XNAME="no" name='Kód'>)", "NAME"), "Kód");
    EXPECT_EQ(filemaker::attribute("<FIELD TYPE=\"TEXT\">", "NAME"), std::nullopt);
    EXPECT_EQ(filemaker::attribute("<FIELD TYPENAME = 'no' NAME\r\n= \"Kód\">", "NAME"), "Kód");
    EXPECT_EQ(filemaker::first_element("<DATAX>a</DATAX><DATA>b</DATA>", "DATA")->content, "b");
}

}  // namespace
}  // namespace talvoran::catalogues
