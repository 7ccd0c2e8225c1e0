/*
 * Checks how the application's settings are read from app-info.json and how a published version is
 * written back. A file may lie in the work folder or in its parent; the tests write one or both
 * inside a sandbox and then load. With no file the built-in text holds, and with a file each
 * tested field falls back to its own default when its value is unusable. Updating goes through
 * both files but leaves one that cannot be parsed untouched.
 */
#include <gmock/gmock.h>

#include "features/settings/app_info.h"
#include "platform/files.h"
#include "support/sandbox.h"

namespace talvoran::test {
namespace {

using settings::load_app_info;

class AppInfoTest : public testing::Test {
protected:
    void write(const std::string& text, const fs::path& where = "work/app-info.json") const {
        sandbox.write(where, text);
    }

    Sandbox sandbox;
};

TEST_F(AppInfoTest, WithoutAFileTheBuiltInTextHolds) {
    const auto info = load_app_info();
    EXPECT_EQ(info.app_version, "4.0.33");
    EXPECT_EQ(info.remote_path, "/subdomains/soubory/didevovadade");
    EXPECT_EQ(info.exe_file_name, "talvoran.exe");
    EXPECT_EQ(info.manifest_file_name, "version.json");
    EXPECT_EQ(info.web_base_url, "") << "no address is built in";
    EXPECT_EQ(info.ftp_port, 21);
    EXPECT_EQ(info.ftp_password, "");
    EXPECT_FALSE(info.publishing_machine);
    EXPECT_FALSE(settings::load_app_info_document().from_file);
}

TEST_F(AppInfoTest, AFileReplacesTheBuiltInTextAsAWhole) {
    // An empty object, broken JSON and a byte order mark before valid JSON give the same result.
    // The mere presence of a file turns publishing_machine on, even if nothing in it can be read.
    for (const std::string_view text : {"{}", "{nejde", "\xEF\xBB\xBF{}"}) {
        SCOPED_TRACE(std::string(text));
        write(std::string(text));
        const auto info = load_app_info();
        EXPECT_EQ(info.app_version, "4.0.33");
        EXPECT_EQ(info.remote_path, "/subdomains/soubory/didevovadade");
        EXPECT_EQ(info.ftp_host, "");
        EXPECT_EQ(info.ftp_port, 21);
        EXPECT_TRUE(info.ftp_passive_mode);
        EXPECT_TRUE(info.publishing_machine);
    }
    // The file still holds the last text of the loop; the byte order mark keeps it from being
    // parsed, so the document is null.
    EXPECT_TRUE(settings::load_app_info_document().document.is_null());
}

TEST_F(AppInfoTest, ReadsEachFieldByItsRule) {
    // Only the parent folder gets a file here, so the values below prove that it is found when the
    // work folder has none.
    write(R"({"version": " 4.1.0 ", "appUpdate": {"webBaseUrl": "  https://aktualizace.example/x///  ",
              "releaseNotes": " opravy "},
              "ftpPublish": {"host": " ftp.example ", "username": " anna ", "password": " heslo ", "port": 2121,
                             "passiveMode": "false", "localDir": ""}})",
          "app-info.json");
    auto info = load_app_info();
    EXPECT_EQ(info.app_version, "4.1.0") << "the parent folder's file";
    EXPECT_EQ(info.web_base_url, "https://aktualizace.example/x");
    EXPECT_EQ(info.release_notes, "opravy");
    EXPECT_EQ(info.ftp_host, "ftp.example");
    EXPECT_EQ(info.ftp_username, "anna");
    // The password keeps its blanks, unlike the host and user name, since they may be part of it.
    EXPECT_EQ(info.ftp_password, " heslo ");
    EXPECT_EQ(info.ftp_port, 2121);
    // The text "false" is not a JSON boolean, so the default true stays.
    EXPECT_TRUE(info.ftp_passive_mode);

    for (const std::string port : {"-1", "21.5", "\"2121\"", "65557"}) {
        SCOPED_TRACE(port);
        // The port goes into the JSON as raw text, so the quoted case is a string. This file in
        // the work folder now hides the parent's one: the numeric version falls back to 4.0.33 and
        // not to the parent's 4.1.0.
        write(R"({"version": 5, "appUpdate": {"webBaseUrl": "///"}, "ftpPublish": {"port": )" + port + "}}");
        info = load_app_info();
        EXPECT_EQ(info.ftp_port, 21);
        EXPECT_EQ(info.app_version, "4.0.33");
        EXPECT_EQ(info.web_base_url, "");
    }
}

TEST_F(AppInfoTest, TakesAStringMemberOrTheDefault) {
    const Json section = parse_json(R"({"idServer": " podpora.example ", "prazdny": "  ", "cislo": 5})");
    EXPECT_EQ(settings::json_string_or_default(&section, "idServer", "x"), "podpora.example");
    EXPECT_EQ(settings::json_string_or_default(&section, "prazdny", "x"), "x");
    EXPECT_EQ(settings::json_string_or_default(&section, "cislo", "x"), "x");
    EXPECT_EQ(settings::json_string_or_default(nullptr, "idServer", "x"), "x");
}

TEST_F(AppInfoTest, RecordsAPublishedVersionInEveryFile) {
    write(R"({"zeta": 1, "version": "4.0.33", "appUpdate": {"releaseNotes": "staré"}})");
    write("null", "app-info.json");
    settings::update_app_info_version("4.0.34", "  nové funkce  ");
    // Members come out sorted by name with an indent of two, and the unknown "zeta" survives. The
    // other file held null and becomes an object with just the two written members.
    EXPECT_EQ(platform::read_file(sandbox.home() / "work/app-info.json"),
              "{\n  \"appUpdate\": {\n    \"releaseNotes\": \"nové funkce\"\n  },\n  \"version\": \"4.0.34\",\n"
              "  \"zeta\": 1\n}");
    EXPECT_EQ(platform::read_file(sandbox.home() / "app-info.json"),
              "{\n  \"appUpdate\": {\n    \"releaseNotes\": \"nové funkce\"\n  },\n  \"version\": \"4.0.34\"\n}");

    // Blank notes leave the stored notes alone while the version still moves on.
    settings::update_app_info_version("4.0.35", "   ");
    EXPECT_EQ(load_app_info().release_notes, "nové funkce");
    EXPECT_EQ(load_app_info().app_version, "4.0.35");

    write("\xEF\xBB\xBF{}");
    settings::update_app_info_version("5.0.0", "");
    EXPECT_EQ(platform::read_file(sandbox.home() / "work/app-info.json"), "\xEF\xBB\xBF{}");
}

}  // namespace
}  // namespace talvoran::test
