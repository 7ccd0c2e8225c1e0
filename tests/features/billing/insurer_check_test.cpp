/*
 * Covers running the insurer's external checker on a billing file: naming the input, starting Java
 * with the right arguments, and reporting the protocol it writes. Nothing real is started, as
 * shell scripts take the place of java and xdg-open and the sandbox records their arguments. Two
 * layouts of the checker are tried, one started from its jar and a modular one started by class
 * name. The tests install a layout, choose how the java script behaves, call the command and then
 * look at the recorded arguments and the files left behind.
 */
#include "features/billing/insurer_check.h"

#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using billing::checker_file_name;

TEST(InsurerCheck, FileNamesTakeTheInsurersCode) {
    // For KDAVKA and FDAVKA names the three-digit code found after a dot becomes the only
    // extension, and 111 stands in when there is none, as with 20x. Other names keep their case
    // and extension, and only characters such as the colon and question mark are replaced.
    const std::pair<const char*, const char*> names[] = {
        {"kdavka.111", "KDAVKA.111"},     {"FDAVKA.20x", "FDAVKA.111"}, {"KDAVKA.txt.205", "KDAVKA.205"},
        {"KDAVKA.205.txt", "KDAVKA.205"}, {"   ", "KDAVKA.111"},        {"a:b?.txt", "a_b_.txt"},
        {"davka.txt", "davka.txt"},
    };
    for (const auto& [given, expected] : names) EXPECT_EQ(checker_file_name(given), expected) << given;
}

class InsurerCheckTest : public CommandTest {
protected:
    InsurerCheckTest() {
        // PROGRAMDATA points into the sandbox's home, so the shared folder used by the tests is
        // not one on the machine.
        sandbox.set_variable("PROGRAMDATA", (sandbox.home() / "shared").string());
        sandbox.stand_in("xdg-open");
    }
    /// The modular layout keeps its classes in a jar of their own; `entry` is the class that starts it.
    void install_checker(bool modular, const std::string& entry = "org/example/sgkontrol/Program.class") const {
        const fs::path folder = formats::shared_checker_folder();
        platform::create_folders(folder / "lib");
        platform::write_file(folder / "sgkontrol-gui.jar", "jar");
        if (!modular) return;
        // The jar in lib has to be a real archive, since its entries decide whether the modular
        // checker can start; Python's zipfile builds one holding the manifest and the given class.
        const auto packed = platform::run_process(
            {.path = "/usr/bin/python3",
             .arguments = {"-c",
                           "import sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w') as jar:\n"
                           "    jar.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\\n')\n"
                           "    jar.writestr(sys.argv[2], 'class')\n",
                           (folder / "lib" / "sgkontrol.jar").string(), entry}});
        // A failed assertion leaves only this helper, and the calling test still runs on.
        ASSERT_TRUE(packed.succeeded()) << packed.errors;
    }
    /// A stand-in runtime that writes the protocol it is asked for, unless told to fail.
    void stand_in_java(int exit_code, bool writes_pdf) const {
        // The script picks the PDF path out of either layout's argument and copies the input to
        // TMPDIR, because the command deletes the original. It writes to both output streams, so
        // their joining can be checked. Braces and percent signs are doubled where fmt or printf
        // would otherwise take them as their own.
        sandbox.stand_in("java", fmt::format(R"(for argument; do
  case "$argument" in
    /vystupni-protokol:*|/vystupni-report-pdf:*) pdf="${{argument#*:}}";;
    /vstupni-soubor:*) cp "${{argument#*:}}" "$TMPDIR/zkontrolovano";;
  esac
done
echo "kontrola hotova"
echo "varování" >&2
{}
exit {})",
                                             writes_pdf ? R"(printf '%%PDF' > "$pdf")" : ":", exit_code));
    }
};

TEST_F(InsurerCheckTest, RunsTheCheckerOnTheFileInTheInsurersCodePage) {
    install_checker(false);
    // A return code other than 0 is not an error by itself: with a PDF written, the check counts
    // as done and the 3 is passed on.
    stand_in_java(3, true);
    // No encoding is given, so the text goes out in the default code page, where ř is the byte FD
    // and á is A0, as in code page 852.
    const json result = call(
        "check_billing_batch_vzp_kontrol",
        {{"input",
          {{"filename", "kdavka.205"}, {"content", "Dvořák"}, {"facilityName", " Ambulance "}, {"doctorName", "  "}}}});
    const std::string input_path = result["inputPath"];
    const std::string pdf_path = result["pdfPath"];
    EXPECT_THAT(input_path, EndsWith("TalvoranAIS_VZPKontrol/KDAVKA.205"));
    // The checker read the file, which holds birth numbers; it is gone once the check is over.
    EXPECT_EQ(platform::read_file(fs::temp_directory_path() / "zkontrolovano"), "Dvo\xFD\xA0k");
    EXPECT_FALSE(platform::path_exists(input_path));
    EXPECT_TRUE(platform::is_file(result["pdfPath"].get<std::string>()));
    EXPECT_THAT(pdf_path, HasSubstr("/Protokol_KDAVKA_205_"));
    EXPECT_THAT(result, Has({{"returnCode", 3},
                             {"stdoutLog", "kontrola hotova\nvarování"},
                             {"message", "Kontrola dávky dokončena — PDF protokol byl otevřen (" + pdf_path + ")"}}));
    // The facility name is trimmed, and the blank doctor name adds no argument at all.
    EXPECT_THAT(sandbox.arguments_of("java"),
                ElementsAre("-Xmx256m", "-jar", "sgkontrol-aplikace.jar", "/kontrola", "/vstupni-soubor:" + input_path,
                            "/vystupni-protokol:" + pdf_path, "/pracoviste:Ambulance"));
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), ElementsAre(pdf_path));
    // Only the owner may enter the folder that held the input.
    EXPECT_EQ(fs::status(fs::path(input_path).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(InsurerCheckTest, AModularCheckerWithoutItsStartingClassIsNotRun) {
    // The archive is valid but holds Other.class in place of the starting class, so the command
    // must find this out from the jar's entries before it runs anything.
    install_checker(true, "org/example/sgkontrol/Other.class");
    stand_in_java(0, true);
    EXPECT_THAT(error_of("check_billing_batch_vzp_kontrol", {{"input", {{"filename", "KDAVKA"}, {"content", "x"}}}}),
                EndsWith("je poškozený: chybí jeho spouštěcí třída."));
    EXPECT_FALSE(sandbox.was_started("java"));
}

TEST_F(InsurerCheckTest, AModularCheckerWithoutAProtocolIsAnError) {
    install_checker(true);
    stand_in_java(0, false);
    // The return code is 0, yet without a PDF the result is an error, and the program's output is
    // added so that the user can see what happened.
    EXPECT_EQ(error_of("check_billing_batch_vzp_kontrol",
                       {{"input", {{"filename", "FDAVKA"}, {"content", "x"}, {"encoding", " utf-8 "}}}}),
              "VZPKontrol doběhl (kód 0), ale PDF protokol nebyl vygenerován. Výstup programu:\n"
              "kontrola hotova\nvarování");
    const auto arguments = sandbox.arguments_of("java");
    // Stops the test here if the count is off, as the lines below index into the list.
    ASSERT_EQ(arguments.size(), 9u);
    // Both spellings of the folder are on the class path, as they differ on a case-sensitive file
    // system. The class to start is the jar entry's path with dots for slashes and without its
    // ending.
    EXPECT_EQ(arguments[2], "sgkontrol-gui.jar:Lib/*:lib/*");
    EXPECT_EQ(arguments[3], "org.example.sgkontrol.Program");
    EXPECT_EQ(arguments[6], "/unikatni-jmeno-souboru:FDAVKA.111");
}

TEST_F(InsurerCheckTest, LaunchAndAMissingChecker) {
    // Has to come before install_checker, while the folder is still empty.
    EXPECT_THAT(error_of("launch_vzp_kontrol"), StartsWith("Program VZPKontrol nebyl nalezen ve složce "));
    install_checker(false);
    stand_in_java(0, false);
    EXPECT_EQ(call("launch_vzp_kontrol"),
              fmt::format("Program VZPKontrol byl spuštěn ({})", formats::shared_checker_folder().string()));
    // The launch opens the GUI jar with no file arguments, unlike a check.
    EXPECT_THAT(sandbox.arguments_of("java"), ElementsAre("-Xmx192m", "-jar", "sgkontrol-gui.jar"));
}

}  // namespace
}  // namespace talvoran::test
