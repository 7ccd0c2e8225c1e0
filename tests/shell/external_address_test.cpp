/*
 * Checks open_external_url from the argument that it is given to the xdg-open that it starts. The
 * sandbox puts its own xdg-open in place and records its arguments, so a test sees both what was
 * opened and that a refused address started nothing.
 */
#include <gmock/gmock.h>

#include "support/sandbox.h"
#include "support/workstation.h"

namespace talvoran::test {
namespace {

constexpr std::string_view refusal = "Povoleno je pouze otevírání webových adres http(s)://";

class ExternalAddressTest : public testing::Test {
protected:
    // Declared before the workstation, so it is set up first and taken down last.
    Sandbox sandbox;
    Workstation workstation;
};

TEST_F(ExternalAddressTest, OpensTheTrimmedAddressAsTheOnlyArgument) {
    sandbox.stand_in("xdg-open");
    // Only the white space around the address goes; the space and the quotes inside stay, and the
    // whole remains one argument.
    EXPECT_EQ(workstation.call("open_external_url", {{"url", " \t https://www.example.cz/a b?c=\"d\" \n"}}), true);
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), testing::ElementsAre("https://www.example.cz/a b?c=\"d\""));
}

TEST_F(ExternalAddressTest, AcceptsABareScheme) {
    sandbox.stand_in("xdg-open");
    EXPECT_EQ(workstation.call("open_external_url", {{"url", "http://"}}), true);
    EXPECT_THAT(sandbox.arguments_of("xdg-open"), testing::ElementsAre("http://"));
}

TEST_F(ExternalAddressTest, RefusesWhatIsNoWebAddressAndStartsNothing) {
    sandbox.stand_in("xdg-open");
    for (const char* address : {"HTTPS://www.example.cz", "Http://www.example.cz", "ftp://ftp.example.cz",
                                "file:///etc/passwd", "/usr/bin/xterm", "mailto:lekar@example.cz", "http:/", "",
                                "--help https://www.example.cz", "javascript:alert(1)"}) {
        EXPECT_EQ(workstation.error_of("open_external_url", {{"url", address}}), refusal) << address;
    }
    EXPECT_FALSE(sandbox.was_started("xdg-open"));
}

TEST_F(ExternalAddressTest, SaysWhenNoBrowserCanBeStarted) {
    // The search path is left with one folder, where this test has put no xdg-open.
    sandbox.set_variable("PATH", (sandbox.home() / "bin").string());
    EXPECT_EQ(workstation.error_of("open_external_url", {{"url", "https://www.example.cz"}}),
              "Nelze otevřít webový prohlížeč: No such file or directory");
}

TEST_F(ExternalAddressTest, RefusesAnAddressThatIsNoText) {
    EXPECT_THAT(workstation.error_of("open_external_url", {{"url", 42}}),
                testing::StartsWith("invalid args `url` for command `open_external_url`"));
    EXPECT_EQ(workstation.error_of("open_external_url"),
              "invalid args `url` for command `open_external_url`: command open_external_url missing required key url");
}

}  // namespace
}  // namespace talvoran::test
