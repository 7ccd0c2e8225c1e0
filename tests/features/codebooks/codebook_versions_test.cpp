#include <gmock/gmock.h>

#include <random>

#include "codebook_files.h"
#include "features/codebooks/codebook_import.h"
#include "features/codebooks/data_interface_version.h"
#include "features/codebooks/manifest.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

using codebooks::CodebookManifestEntry;
using namespace std::string_literals;

/// A class file's constant pool around the texts that state the checker's version.
std::string version_class(std::string_view texts) {
    return std::string("\xca\xfe\xba\xbe\x00\x00\x00\x34\x00\x21\x01\x00\x1e", 13) + std::string(texts) +
           std::string("\x07\x00\x02\x01\x00\x10java/lang/Object", 22);
}

/// The checker's jars that state its version, in `library` (`Lib` or `lib`); an empty content leaves a jar out.
void write_version_jars(const fs::path& checker, const std::string& library, const std::string& version_entry,
                        const std::string& definitions) {
    platform::create_folders(checker / library);
    if (!version_entry.empty())
        write_zip(checker / library / "sgkontrol-moduly-verze.jar",
                  {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                   {"cz/example/sgkontrol/modulyverze/ModulyVerze.class", version_entry}});
    if (!definitions.empty())
        write_zip(checker / library / "sgkontrol-definice.jar",
                  {{"cz/example/sgkontrol/definice/definice-verzi-ascii-dr.dat", definitions}});
}

const std::string released = version_class(
    "sgkontrol-moduly-verze: nevydáno\x01\x00\x1csgkontrol-moduly-verze: 5.12\x01\x00\x10$Revision: 431 $"s);
const std::string definitions = "6.2.9;2023-01-01\r\n06.02.48;2024-07-01\r\n6.2.47;2024-04-01\r\n";

class CodebookVersionsTest : public CommandTest {};

TEST_F(CodebookVersionsTest, TheCheckersVersionIsReadFromItsJars) {
    const std::string today = local_today().iso();
    struct Case {
        std::string library;
        std::string version_entry;
        std::string definitions;
        std::string full;
        std::optional<std::string> data_interface;
    };
    const std::vector<Case> cases = {
        {"Lib", released, definitions, "5.12.431 (DR 6.2.48)", "6.2.48"},
        {"lib", version_class("SGKONTROL-MODULY-VERZE:\t5.9.1"), "", "5.9", std::nullopt},
        {"lib", version_class("$revision:  77 $"), "0.0.1 0.9.9", "r77", std::nullopt},
        {"Lib", version_class("bez verze"), "6.2.50", today, "6.2.50"},
        {"Lib", "", "", today, std::nullopt},
        // A jar that is no archive leaves the version unknown.
        {"Lib", "není archiv", definitions, today, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path checker = sandbox.home() / fmt::format("kontrola{}", i);
        sandbox.write(checker / "sgkontrol-gui.jar", "jar");
        if (c.version_entry == "není archiv") {
            write_version_jars(checker, c.library, "", c.definitions);
            sandbox.write(checker / c.library / "sgkontrol-moduly-verze.jar", c.version_entry);
        } else {
            write_version_jars(checker, c.library, c.version_entry, c.definitions);
        }
        const auto version = formats::vzpkontrol_version_and_zip(checker, std::nullopt, "", false);
        ASSERT_TRUE(version) << i;
        EXPECT_EQ(version->full, c.full) << i;
        EXPECT_EQ(version->data_interface, c.data_interface) << i;
    }
}

TEST_F(CodebookVersionsTest, TheListSeedsMissingRowsOnceAndCountsEachTable) {
    db.execute("DELETE FROM cis_verze WHERE ciselnik_kod IN ('stav', 'vzpkontrol')");
    db.execute("UPDATE cis_verze SET verze = 'vlastní' WHERE ciselnik_kod = 'obec'");
    db.execute("INSERT INTO cis_verze (ciselnik_kod) VALUES ('novy')");
    db.execute("INSERT INTO cis_vykony (kod, nazev) VALUES ('1', 'a'), ('2', 'b')");

    const json versions = call("get_external_codebook_versions");
    const auto find = [&](const std::string& code) {
        for (const json& row : versions)
            if (row["code"] == code) return row;
        return json();
    };
    EXPECT_THAT(find("stav"), Has({{"version", "ÚZIS DS4"}, {"provider", "ÚZIS"}}));
    EXPECT_THAT(find("obec"), Has({{"version", "vlastní"}}));
    EXPECT_THAT(find("vykony"), Has({{"title", "Seznam zdravotních výkonů (SZV)"}, {"rowCount", 2}}));
    EXPECT_THAT(find("novy"), Has({{"title", "Externí číselník NOVY"},
                                   {"provider", "VZP ČR"},
                                   {"version", ""},
                                   {"validFrom", ""},
                                   {"sourceUrl", ""},
                                   {"rowCount", 0}}));
    EXPECT_THAT(find("ockolatka"), Has({{"rowCount", 112}}));
    EXPECT_THAT(find("vzpkontrol"), Has({{"version", ""}, {"rowCount", 0}}));
    for (std::size_t i = 1; i < versions.size(); ++i) {
        const auto& a = versions[i - 1];
        const auto& b = versions[i];
        EXPECT_GE(a["rowCount"].get<std::int64_t>(), b["rowCount"].get<std::int64_t>());
    }

    const std::int64_t rows_before = count("cis_verze");
    call("get_external_codebook_versions");
    EXPECT_EQ(count("cis_verze"), rows_before);
}

TEST_F(CodebookVersionsTest, AnInstalledCheckerIsCountedAndItsVersionKeptOnce) {
    const fs::path checker = platform::program_data_dir() / "vzpkontrol";
    sandbox.write(checker / "sgkontrol-gui.jar", "jar");
    sandbox.write(checker / "lib/a.jar", "a");
    sandbox.write(checker / "lib/deeper/b.jar", "b");
    const json first = call("get_external_codebook_versions");
    const json entry =
        *std::find_if(first.begin(), first.end(), [](const json& r) { return r["code"] == "vzpkontrol"; });
    EXPECT_EQ(entry["rowCount"], 2);
    EXPECT_EQ(entry["version"], local_today().iso());
    EXPECT_THAT(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'vzpkontrol'"),
                ElementsAre(local_today().iso()));
}

TEST_F(CodebookVersionsTest, AnInstalledCheckersOwnVersionIsListedAndKept) {
    const fs::path checker = platform::program_data_dir() / "vzpkontrol";
    sandbox.write(checker / "sgkontrol-gui.jar", "jar");
    write_version_jars(checker, "Lib", released, definitions);
    const json versions = call("get_external_codebook_versions");
    const json entry =
        *std::find_if(versions.begin(), versions.end(), [](const json& r) { return r["code"] == "vzpkontrol"; });
    EXPECT_EQ(entry["version"], "5.12.431 (DR 6.2.48)");
    EXPECT_THAT(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'vzpkontrol'"),
                ElementsAre("5.12.431 (DR 6.2.48)"));
}

TEST_F(CodebookVersionsTest, AVersionAndItsSourceAreCorrectedByHand) {
    EXPECT_EQ(
        call("update_external_codebook_version",
             {{"input", {{"code", " VYKONY "}, {"version", " 2025/01 "}, {"validFrom", "x"}, {"sourceUrl", ""}}}}),
        nullptr);
    EXPECT_THAT(rows("SELECT verze, zdroj_url FROM cis_verze WHERE ciselnik_kod = 'vykony'"), ElementsAre("2025/01|"));
    call("update_external_codebook_version", {{"input", json::array({"jdg4", "7", "", "https://x"})}});
    EXPECT_THAT(rows("SELECT verze FROM cis_verze WHERE ciselnik_kod = 'jdg4'"), ElementsAre("7"));
    EXPECT_EQ(call("update_external_codebook_version",
                   {{"input", {{"code", "zadny"}, {"version", "1"}, {"validFrom", ""}, {"sourceUrl", ""}}}}),
              nullptr);
    EXPECT_EQ(count("cis_verze WHERE ciselnik_kod = 'zadny'"), 0);
    EXPECT_EQ(
        error_of("update_external_codebook_version", {{"input", {{"code", "x"}, {"version", "1"}, {"sourceUrl", ""}}}}),
        "invalid args `input` for command `update_external_codebook_version`: missing field `validFrom`");
}

class CodebookManifestTest : public CommandTest {
protected:
    CodebookManifestTest() { sandbox.set_variable("TALVORAN_CODEBOOK_DIR", folder.string()); }
    const fs::path folder = sandbox.home() / "ciselniky";
};

TEST_F(CodebookManifestTest, TheFolderIsDescribedByItsNewestFiles) {
    for (const std::string name : {"VYKONY.625", "VYKONY.0626", "vykony.600", "VYKONY.TXT", "VYKONY.625.bak",
                                   "DLP20240101.CSV", "dlp20231201.csv", "DOPRAVA.+7"})
        sandbox.write(folder / name, "x");
    platform::create_folders(folder / "VYKONY.700");
    sandbox.write(folder / "Stav.xml", R"(<a verze="DS5"><veta kod="1" popis="svobodný"/></a>)");
    sandbox.write(folder / "KrajOkres.xml", "<a>žádné záznamy</a>");
    sandbox.write(folder / "vzpkontrol.zip", "zip");
    sandbox.write(folder / "manifest.json",
                  R"({"baseUrl":"","generatedAt":"","vzpDataInterfaceVersion":"6.2.49","codebooks":[
                      {"code":"vzpkontrol","fileName":"vzpkontrol.zip","version":"  ","encoding":"ZIP",
                       "delimiter":"ZIP","validFrom":""}]})");

    const auto manifest = codebooks::build_codebook_folder_manifest(folder, std::nullopt);
    std::vector<std::string> entries;
    for (const auto& entry : manifest.codebooks)
        entries.push_back(entry.code + ":" + entry.file_name + ":" + entry.version);
    const std::string today = local_today().czech();
    EXPECT_THAT(entries,
                ElementsAre("vykony:VYKONY.0626:0626", "doprava:DOPRAVA.+7:+7", "sukllp:DLP20240101.CSV:20240101",
                            "stav:Stav.xml:DS5", "vzpkontrol:vzpkontrol.zip:" + today));
    EXPECT_EQ(manifest.vzp_data_interface_version, "6.2.49");
    EXPECT_EQ(codebooks::read_codebook_manifest(folder / "manifest.json")->codebooks.size(), 5u);

    EXPECT_EQ(codebooks::build_codebook_folder_manifest(folder, "  6.2.50-rozsireny ").vzp_data_interface_version,
              "6.2.50-roz");
    EXPECT_EQ(failure_of([&] { codebooks::build_codebook_folder_manifest(folder / "chybi", std::nullopt); }),
              "Složka s číselníky neexistuje: " + (folder / "chybi").string());
    EXPECT_TRUE(codebooks::is_higher_version("6.2.50", "6.2.49"));
    EXPECT_FALSE(codebooks::is_higher_version("6.2.9", "6.2.49"));
}

TEST_F(CodebookManifestTest, AnUnpackedCheckerIsPackedIntoItsArchive) {
    sandbox.write(folder / "kontrola/VZPKontrol/sgkontrol-gui.jar", std::string(120000, 'j'));
    sandbox.write(folder / "kontrola/VZPKontrol/lib/a.jar", "a");
    const auto manifest = codebooks::build_codebook_folder_manifest(folder, "6.2.49");
    ASSERT_FALSE(manifest.codebooks.empty());
    EXPECT_EQ(manifest.codebooks.back().code, "vzpkontrol");
    EXPECT_EQ(manifest.codebooks.back().version, local_today().iso());

    // What was packed installs again.
    const CodebookManifestEntry entry = manifest.codebooks.back();
    EXPECT_EQ(codebooks::import_external_codebook_files(db, folder, entry), 2u);
    EXPECT_EQ(platform::read_file(platform::program_data_dir() / "vzpkontrol/lib/a.jar"), "a");
}

TEST_F(CodebookManifestTest, TheCheckerIsPackedAgainWhenItsOwnVersionChanges) {
    const fs::path checker = folder / "kontrola/VZPKontrol";
    // Files that do not shrink when packed, so that the archive is not too small to be kept.
    std::mt19937 random(7);
    std::string noise(120000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    sandbox.write(checker / "sgkontrol-gui.jar", noise);
    write_version_jars(checker, "Lib", released, definitions);
    const auto checker_entry = [](const codebooks::CodebookManifest& manifest) {
        const auto entry = std::find_if(manifest.codebooks.begin(), manifest.codebooks.end(),
                                        [](const auto& e) { return e.code == "vzpkontrol"; });
        return entry == manifest.codebooks.end() ? std::string() : entry->version;
    };

    auto manifest = codebooks::build_codebook_folder_manifest(folder, "6.2.40");
    EXPECT_EQ(checker_entry(manifest), "5.12.431 (DR 6.2.48)");
    EXPECT_EQ(manifest.vzp_data_interface_version, "6.2.48");

    // An archive newer than the checker's files and of the version the manifest names stays as it is.
    const fs::path archive = folder / "vzpkontrol.zip";
    ASSERT_GE(fs::file_size(archive), 100000u);
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::last_write_time(archive, later);
    manifest = codebooks::build_codebook_folder_manifest(folder, std::nullopt);
    EXPECT_EQ(checker_entry(manifest), "5.12.431 (DR 6.2.48)");
    EXPECT_EQ(fs::last_write_time(archive), later);

    write_version_jars(checker, "Lib", version_class("sgkontrol-moduly-verze: 5.12\x01\x00\x10$Revision: 432 $"s), "");
    manifest = codebooks::build_codebook_folder_manifest(folder, std::nullopt);
    EXPECT_EQ(checker_entry(manifest), "5.12.432 (DR 6.2.48)");
    EXPECT_NE(fs::last_write_time(archive), later);
}

TEST_F(CodebookManifestTest, TheDataInterfaceVersionIsStampedOnlyIntoManifestsThatCanBeRead) {
    const std::string other = (sandbox.home() / "jinde").string();
    sandbox.write("app-info.json", json({{"ftpPublish",
                                          {{"host", "h"},
                                           {"username", "u"},
                                           {"password", ""},
                                           {"remotePath", "r"},
                                           {"webBaseUrl", "w"},
                                           {"localDir", other}}}})
                                       .dump());
    sandbox.write(folder / "manifest.json",
                  R"({"baseUrl":"b","generatedAt":"g","extra":1,"codebooks":[{"code":"vykony","fileName":"VYKONY.1",
                      "version":"1","encoding":"CP852","delimiter":",","validFrom":"1.1.2026"}]})");
    const std::string broken = R"({"baseUrl":"b","baseUrl":"c","generatedAt":"g","codebooks":[]})";
    sandbox.write(fs::path(other) / "manifest.json", broken);

    EXPECT_EQ(codebooks::set_vzp_dr_version(db, "  6.2.51.1234567 "), "6.2.51.123");
    EXPECT_THAT(rows("SELECT hodnota FROM parametry WHERE klic = 'verze_dr_vzp'"), ElementsAre("6.2.51.123"));
    EXPECT_EQ(platform::read_file(folder / "manifest.json"), R"({
  "baseUrl": "b",
  "generatedAt": "g",
  "vzpDataInterfaceVersion": "6.2.51.123",
  "codebooks": [
    {
      "code": "vykony",
      "fileName": "VYKONY.1",
      "extraFileName": null,
      "version": "1",
      "encoding": "CP852",
      "delimiter": ",",
      "validFrom": "1.1.2026"
    }
  ]
})");
    EXPECT_EQ(platform::read_file(fs::path(other) / "manifest.json"), broken);
    EXPECT_EQ(failure_of([&] { codebooks::set_vzp_dr_version(db, "  "); }),
              "Verze datového rozhraní VZP nesmí být prázdná.");
    EXPECT_EQ(codebooks::ensure_vzp_dr_version(db), "6.2.51.123");
}

}  // namespace
}  // namespace talvoran::test
