/*
 * Checks how patient values are turned into what a device program receives, without a database or
 * a started process. The values are built once by `patient` and then go two ways: into a single
 * command line for display, or into a list of separate arguments. The two differ on purpose in the
 * tests: the line replaces placeholders one after another, even inside inserted values, while the
 * list reads each placeholder only once. Code-page encoding is checked both through the arguments
 * and alone.
 */
#include <gmock/gmock.h>

#include "features/catalogues/device_launch.h"

namespace talvoran::catalogues {
namespace {

// The blanks around the last name don't reach the expected values, where it reads "Nováková".
PatientValues patient(std::string birth_number, std::string first_name = "Jana", std::string diagnosis = "J06.9") {
    return patient_values_of({.first_name = std::move(first_name),
                              .last_name = " Nováková ",
                              .birth_number = std::move(birth_number),
                              .insurance_code = "111",
                              .diagnosis = std::move(diagnosis)});
}

TEST(DeviceLaunch, FormsBothBirthNumbers) {
    // The slash goes after the sixth character, counted in letters and not bytes, as the row of
    // two-byte "č" shows. An entry that already has a slash keeps its inner blanks, and "1234" is
    // too short to get one.
    const struct {
        std::string entered;
        std::string bare;
        std::string with_slash;
    } cases[] = {
        {" 7801211234 ", "7801211234", "780121/1234"},
        {"780121/1234", "7801211234", "780121/1234"},
        {"780121 / 1234", "7801211234", "780121 / 1234"},
        {"780121123", "780121123", "780121/123"},
        {" 12 34 ", "1234", "1234"},
        {"ččččččč", "ččččččč", "čččččč/č"},
    };
    for (const auto& [entered, bare, with_slash] : cases) {
        const PatientValues values = patient(entered);
        EXPECT_EQ(values.birth_number, bare) << entered;
        EXPECT_EQ(values.birth_number_with_slash, with_slash) << entered;
    }
}

TEST(DeviceLaunch, FillsTheCommandLineInTurn) {
    // Placeholders are known in all capitals or all small letters; the mixed <Rc> and the unknown
    // <X> stay as written.
    EXPECT_EQ(substitute_device_placeholders(" /rc=<RC> /s=<RC11> <rc11> /dg=<dg> <Rc> <X> ", patient("7801211234")),
              "/rc=7801211234 /s=780121/1234 780121/1234 /dg=J06.9 <Rc> <X>");
    EXPECT_EQ(substitute_device_placeholders("  ", patient("1")), "");
    // The command line shows a value that holds a later placeholder replaced in its turn.
    EXPECT_EQ(substitute_device_placeholders("<JME>", patient("1", "<PRI>")), "Nováková");
}

TEST(DeviceLaunch, PassesEachWordAsOneArgument) {
    const PatientValues values = patient("7801211234", R"(a" & rm x)");
    // Only quotes in the template group words. The quote and blanks inside the first name neither
    // end nor split an argument, and a quoted empty word stays as an empty argument.
    EXPECT_THAT(device_arguments(R"(-n "<JME> <PRI>" <JME>  /r=<RC11> "" <DG>)", values, "UTF-8"),
                testing::ElementsAre("-n", R"(a" & rm x Nováková)", R"(a" & rm x)", "/r=780121/1234", "", "J06.9"));
    // A value is never read again as a placeholder, and an unquoted word that comes out empty is left out.
    EXPECT_THAT(device_arguments("<JME> <POJ>", patient("1", "<PRI>", ""), "UTF-8"),
                testing::ElementsAre("<PRI>", "111"));
    EXPECT_THAT(device_arguments("<DG> x", patient("1", "J", ""), "UTF-8"), testing::ElementsAre("x"));
    EXPECT_THAT(device_arguments(" ", values, "UTF-8"), testing::IsEmpty());
    EXPECT_THAT(device_arguments("<PRI>", values, "cp852 "), testing::ElementsAre("Nov\xA0kov\xA0"));
}

TEST(DeviceLaunch, EncodesOnlyTheListedLetters) {
    EXPECT_EQ(encode_text_for_code_page("Žluťoučký kůň", " cp1250"), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");
    EXPECT_EQ(encode_text_for_code_page("Žluťoučký kůň", "CP852"), "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5");
    // Ł and ź become "?" each. The literal is split because "\xA2d" would take the d as another
    // hex digit.
    EXPECT_EQ(encode_text_for_code_page("Łódź", "CP852"),
              "?\xA2"
              "d?");
    EXPECT_EQ(encode_text_for_code_page("Łódź", "CP1250"),
              "?\xF3"
              "d?");
    // This name isn't recognised as a code page, so the text comes back unchanged in UTF-8.
    EXPECT_EQ(encode_text_for_code_page("Łódź", "Windows-1250"), "Łódź");
}

}  // namespace
}  // namespace talvoran::catalogues
