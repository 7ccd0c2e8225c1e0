/*
 * Runs the whole codebook update through its command, from a local folder, from a web server, or
 * with neither at hand. The fixture serves three registers over HTTP, and they are updated along
 * with the codebooks of the chosen source. For a local folder the command writes the manifest
 * itself; for a web server the tests write one. After a run the tests look at the summary, the
 * table rows and the version noted in `cis_verze`. A codebook that fails keeps its rows and its
 * version, so a later run tries it again.
 */
#include <gmock/gmock.h>

#include <random>

#include "codebook_files.h"
#include "codebook_peer.h"
#include "platform/files.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The version is taken from `verze_cis`. These seven records are enough for the register to count
// as complete, so an unchanged version is skipped on the next run.
constexpr std::string_view marital_states = R"(<ds verze_cis="DS4 2024" dat_od="01.01.2024">
    <veta kod="0" popis="nezjištěno"/><veta kod="1" popis="svobodný"/><veta kod="2" popis="ženatý"/>
    <veta kod="3" popis="rozvedený"/><veta kod="4" popis="ovdovělý"/><veta kod="5" popis="druh"/>
    <veta kod="6" popis="partnerství"/></ds>)";

// Points the program at a local folder that isn't created here, so a test without files in it sees
// the folder as missing.
class CodebookSyncTest : public CommandTest {
protected:
    CodebookSyncTest() {
        sandbox.set_variable("TALVORAN_CODEBOOK_DIR", local.string());
        // The peer is already running at this point. That does no harm, because it looks for a
        // file when asked for it.
        platform::create_folders(served / "dasta/nclp_data/ds_UZIS");
        platform::write_file(served / "dasta/nclp_data/ds_UZIS/KrajOkres.xml",
                             R"(<r uzis_verze="202601"><veta kod="CZ010" nazev="Praha"/></r>)");
        platform::write_file(served / "dasta/nclp_data/ds_UZIS/Obec.xml",
                             R"(<r verze="2026"><veta zujedn="500011" nazob="Želechovice"/></r>)");
        platform::write_file(served / "dasta/nclp_data/ds_UZIS/Stav.xml", std::string(marital_states));
        sandbox.set_variable("TALVORAN_REGISTER_URL", registers.url("/"));
    }

    // The source may also be null, as when the caller makes no choice.
    json sync(const json& source) { return call("sync_external_codebooks", {{"source", source}}); }
    // Turns a NULL version into the text `NULL`, so a mismatch shows up in the comparison instead
    // of failing on the read.
    std::string version(const std::string& code) const {
        return db.one<std::string>("SELECT COALESCE(verze, 'NULL') FROM cis_verze WHERE ciselnik_kod = ?", code);
    }

    const fs::path local = sandbox.home() / "ciselniky";
    const fs::path served = sandbox.home() / "served";
    // Declared after `served`, which its initialiser needs.
    CodebookPeer registers{served, false};
};

TEST_F(CodebookSyncTest, ALocalFolderIsDescribedAndImported) {
    sandbox.write("ciselniky/UHRADY.3", in_code_page("U1,Úhrada pojišťovnou\nU2,Přímá úhrada", CodePage::cp852));
    // An older version in the same folder. The query below also asks for its code `X`, which must
    // not turn up.
    sandbox.write("ciselniky/UHRADY.2", "X,Stará\n");
    sandbox.write("ciselniky/CISELPOB.07", in_code_page("111,Pobočka Žďár", CodePage::cp852));
    sandbox.write("ciselniky/Stav.xml", std::string(marital_states));

    const json first = sync("local");
    // Three codebooks from the folder and two that come from the register server, the regions and
    // the towns, make five.
    EXPECT_EQ(first["updatedCount"], 5);
    EXPECT_THAT(first["summaryMessage"].get<std::string>(),
                StartsWith("Aktualizováno 5 číselníků z lokální složky " + local.string() +
                           " (vygenerován manifest.json pro ) (0 číselníků již bylo aktuálních a přeskočeno)."));
    EXPECT_THAT(rows("SELECT kod, nazev FROM cis_uhrady WHERE kod LIKE 'U_' OR kod = 'X' ORDER BY kod"),
                ElementsAre("U1|Úhrada pojišťovnou", "U2|Přímá úhrada"));
    EXPECT_EQ(version("uhrady"), "3");
    // The version is kept as text, so the leading zero of the file extension survives.
    EXPECT_EQ(version("ciselpob"), "07");
    EXPECT_EQ(version("stav"), "DS4 2024");
    EXPECT_EQ(version("krajokres"), "202601");
    EXPECT_THAT(rows("SELECT nazev_obce FROM cis_obce WHERE zujedn = '500011'"), ElementsAre("Želechovice"));
    EXPECT_EQ(first["vzpDataInterfaceVersion"], "6.2.48");
    EXPECT_EQ(first["localFolder"], local.string());
    EXPECT_EQ(first["fromLocalFolder"], true);
    EXPECT_EQ(first["failedCodebooks"], json::array());
    std::int64_t total = 0;
    for (const auto& row : first["versions"]) total += row["rowCount"].get<std::int64_t>();
    EXPECT_EQ(first["totalRows"], total);

    // The manifest was written by the run itself. It names the version 3 file, so the older one
    // was set aside before the manifest was made.
    const json manifest = json::parse(platform::read_file(local / "manifest.json"));
    EXPECT_EQ(manifest["codebooks"][1]["fileName"], "UHRADY.3");
    EXPECT_TRUE(manifest["codebooks"][1]["extraFileName"].is_null());
    EXPECT_EQ(manifest["vzpDataInterfaceVersion"], "6.2.48");

    // The regions and the towns hold fewer rows than a whole register, so they are taken again.
    const json second = sync(nullptr);
    // The three codebooks from the folder have the same versions as before and are skipped.
    EXPECT_EQ(second["updatedCount"], 2);
    EXPECT_THAT(second["summaryMessage"].get<std::string>(), HasSubstr("(3 číselníky již byly aktuální a přeskočeny)"));
}

TEST_F(CodebookSyncTest, StandingDiagnosesTakeTheNamesThatAnUpdateBrings) {
    const std::int64_t patient = add_patient();
    struct Case {
        std::string code;
        std::optional<std::string> stored;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"E119", "Diagnóza E119", "Diabetes mellitus 2. typu"},
        {"I10", "I10", "Esenciální hypertenze"},
        {"J45", " ", "Astma"},
        {"K29", std::nullopt, "Gastritida"},
        {"E119", "Cukrovka po svém", "Cukrovka po svém"},
        {"Z00", "Diagnóza Z00", "Diagnóza Z00"},  // not in the codebook
    };
    for (const auto& c : cases) {
        db.insert("pacient_diagnozy", {{"pacient_id", patient}, {"kod_mkn10", c.code}, {"nazev_diagnozy", c.stored}});
        db.execute("INSERT IGNORE INTO pracoviste_diagnozy (pracoviste_id, kod_dg, vlastni_nazev) VALUES (1, ?, ?)",
                   c.code, c.stored);
    }
    sandbox.write("ciselniky/JDG4.1",
                  in_code_page("E119,,,,,Diabetes mellitus 2. typu\nI10,,,,,Esenciální hypertenze\nJ45,,,,,Astma\n"
                               "K29,,,,,Gastritida\n",
                               CodePage::cp852));
    sync("local");
    std::vector<std::string> shown;
    for (const auto& c : cases) shown.push_back(c.shown);
    // Rows are read in the order of their insertion, so they line up with the cases.
    EXPECT_EQ(
        rows(fmt::format("SELECT nazev_diagnozy FROM pacient_diagnozy WHERE pacient_id = {} ORDER BY id", patient)),
        shown);
    EXPECT_THAT(rows("SELECT CONCAT(kod_dg, '|', vlastni_nazev) FROM pracoviste_diagnozy ORDER BY kod_dg"),
                ElementsAre("E119|Diabetes mellitus 2. typu", "I10|Esenciální hypertenze", "J45|Astma",
                            "K29|Gastritida", "Z00|Diagnóza Z00"));
}

TEST_F(CodebookSyncTest, AMissingLocalFolderIsRefusedOnlyWhenAskedFor) {
    // The source is recognised despite the capitals and the blanks around it. Asked for by name, a
    // missing folder is an error and no other source is tried.
    EXPECT_EQ(error_of("sync_external_codebooks", {{"source", " LOCAL "}}),
              "Lokální složka GDrive s číselníky nebyla nalezena: " + local.string());
    // Without the folder and without a server address there is nothing to read a manifest from.
    const json result = sync("auto");
    EXPECT_THAT(result["summaryMessage"].get<std::string>(), StartsWith("Aktualizovány 3 číselníky z záložních dat"));
    EXPECT_THAT(result["summaryMessage"].get<std::string>(), EndsWith(" Nepodařilo se aktualizovat: manifest.json."));
    // The screen is told where the local mode would have looked, and what was missing.
    EXPECT_EQ(result["localFolder"], local.string());
    EXPECT_EQ(result["fromLocalFolder"], false);
    EXPECT_EQ(result["failedCodebooks"], json::parse(R"([{"code":"manifest.json","fileName":"manifest.json"}])"));
}

TEST_F(CodebookSyncTest, AFileThatIsNoTextInItsCodePageChangesNothingAndIsNamed) {
    sandbox.write("ciselniky/JDG4.1", in_code_page("A00,,,,,Cholera\nB00,,,,,Herpes\n", CodePage::cp852));
    sync("local");
    // Stops the test here if the good file wasn't taken, since the later comparisons would then
    // prove nothing.
    ASSERT_EQ(version("jdg4"), "1");
    const auto diagnoses = [&] { return rows("SELECT CONCAT(kod, ' ', nazev) FROM cis_mkn10 ORDER BY kod"); };
    const auto before = diagnoses();

    // The seed is fixed, and the standard defines the sequence of `mt19937`, so the junk is the
    // same on each run.
    std::mt19937 random(27);
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>(random() & 0xFF);
    struct Case {
        std::string name;
        std::string file;
    };
    // The NUL is added as a single character because a string literal with it would count as
    // empty. The line before it is valid and renames `A00`, so the unchanged name shows that no
    // part of the file was kept.
    const std::vector<Case> cases = {
        {"random bytes", junk},
        {"a NUL inside a valid line", in_code_page("A00,,,,,Cholera nová\nB01,,,,,Plané", CodePage::cp852) + '\0' +
                                          in_code_page("neštovice\nC00,,,,,Rakovina rtu\n", CodePage::cp852)},
    };
    int version_number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts up before use, giving `JDG4.2` and then `JDG4.3`. Each is newer than the imported
        // version 1, so the sync has to try it, and the version must still be 1 afterwards.
        sandbox.write(fmt::format("ciselniky/JDG4.{}", ++version_number), c.file);
        const json result = sync("local");
        EXPECT_THAT(result["summaryMessage"].get<std::string>(), EndsWith(" Nepodařilo se aktualizovat: jdg4."));
        EXPECT_EQ(result["failedCodebooks"],
                  json::array({{{"code", "jdg4"}, {"fileName", fmt::format("JDG4.{}", version_number)}}}));
        EXPECT_EQ(version("jdg4"), "1");
        EXPECT_EQ(diagnoses(), before);
    }
    // The end-of-file mark of older tools is no such character.
    sandbox.write("ciselniky/JDG4.9", in_code_page("A00,,,,,Cholera\nB00,,,,,Herpes\n", CodePage::cp852) + "\x1A");
    EXPECT_THAT(sync("local")["summaryMessage"].get<std::string>(), Not(HasSubstr("jdg4")));
    // The version jumps from 1 to 9: the failed files in between left no trace, and the highest
    // number in the folder is taken.
    EXPECT_EQ(version("jdg4"), "9");
}

// Adds a codebook server to the register server: both use the same folder, and the manifest lies
// below `rudeduzevudi`.
class RemoteCodebookSyncTest : public CodebookSyncTest {
protected:
    // `base` is the address the manifest gives for its files, which may differ from where the
    // manifest itself was fetched. The interface version differs from the 6.2.48 of a local run,
    // so a test can tell that it was read from here. The folder must exist before the call.
    void serve_manifest(const std::string& base, const json& entries) {
        const json manifest = {{"baseUrl", base},
                               {"generatedAt", "2026-01-01T10:00:00+01:00"},
                               {"vzpDataInterfaceVersion", "6.2.55"},
                               {"codebooks", entries}};
        platform::write_file(served / "rudeduzevudi/manifest.json", manifest.dump());
    }
    static json entry(const std::string& code, const std::string& file, const std::string& version) {
        return {{"code", code},        {"fileName", file}, {"version", version},
                {"encoding", "CP852"}, {"delimiter", ","}, {"validFrom", "01.01.2026"}};
    }
    const fs::path cache = platform::program_data_dir() / "ciselniky_cache";
};

TEST_F(RemoteCodebookSyncTest, ACutDownloadOrAStrayNameChangesNoCodebook) {
    sandbox.set_variable("TALVORAN_CODEBOOK_URL", registers.url("/rudeduzevudi/"));
    platform::create_folders(served / "rudeduzevudi");
    platform::write_file(served / "rudeduzevudi/UHRADY.3", in_code_page("U1,Úhrada\n", CodePage::cp852));
    platform::write_file(served / "rudeduzevudi/UHRADY.4", in_code_page("U1,Nová úhrada\n", CodePage::cp852));
    // This file really exists outside the manifest's folder. A request for `../x` could therefore
    // succeed, and its absence from the log means that the name was refused beforehand.
    platform::write_file(served / "x", "U9,Cizí\n");
    platform::write_file(served / "rudeduzevudi/vzpkontrol.zip", "not over plain HTTP");
    // The doubled slash at the end of the address must not disturb the download. Of the three
    // entries just the first is acceptable; with the three registers that makes four updates.
    serve_manifest(registers.url("/rudeduzevudi//"),
                   json::array({entry("uhrady", "UHRADY.3", "3"), entry("cizi", "../x", "1"),
                                entry("vzpkontrol", "vzpkontrol.zip", "1")}));

    const json first = sync("remote");
    EXPECT_EQ(first["vzpDataInterfaceVersion"], "6.2.55");
    EXPECT_THAT(first["summaryMessage"].get<std::string>(),
                AllOf(StartsWith("Aktualizovány 4 číselníky z webového úložiště " + registers.url("/rudeduzevudi")),
                      EndsWith(" Nepodařilo se aktualizovat: cizi, vzpkontrol.")));
    EXPECT_THAT(registers.requests(), Not(testing::Contains(HasSubstr("/x"))));
    EXPECT_THAT(registers.requests(), Not(testing::Contains(HasSubstr("vzpkontrol"))));
    EXPECT_FALSE(platform::path_exists(platform::program_data_dir() / "x"));
    EXPECT_THAT(rows("SELECT nazev FROM cis_uhrady WHERE kod = 'U1'"), ElementsAre("Úhrada"));

    // The manifest still arrives whole, while its files now come from the address that sends half
    // of them. The short file must be noticed by its length and must not stay in the cache, where
    // a later run could take it for complete.
    serve_manifest(registers.url("/cut/rudeduzevudi"), json::array({entry("uhrady", "UHRADY.4", "4")}));
    const json second = sync("remote");
    EXPECT_THAT(second["summaryMessage"].get<std::string>(), EndsWith(" Nepodařilo se aktualizovat: uhrady."));
    EXPECT_THAT(rows("SELECT nazev FROM cis_uhrady WHERE kod = 'U1'"), ElementsAre("Úhrada"));
    EXPECT_EQ(version("uhrady"), "3");
    EXPECT_FALSE(platform::path_exists(cache / "UHRADY.4"));

    // An old manifest in the cache does not stand in for one that cannot be had.
    platform::write_file(cache / "manifest.json", platform::read_file(served / "rudeduzevudi/manifest.json"));
    // Removed after its copy went into the cache, so the cached one is the last manifest left.
    platform::remove_quietly(served / "rudeduzevudi/manifest.json");
    const json third = sync("remote");
    EXPECT_THAT(third["summaryMessage"].get<std::string>(),
                AllOf(HasSubstr("záložních dat"), EndsWith(" Nepodařilo se aktualizovat: manifest.json.")));
}

TEST_F(RemoteCodebookSyncTest, TheCheckerComesOnlyFromTheCodebookServerOverVerifiedHttps) {
    // Serves the same folder as `registers`, but over TLS. The request log of `registers` can then
    // show whether anything was fetched from the wrong server.
    CodebookPeer server{served, true};
    // Makes the certificate generated for this peer trusted. Without it the HTTPS connection would
    // be refused.
    sandbox.set_variable("SSL_CERT_FILE", server.certificate().string());
    sandbox.set_variable("TALVORAN_CODEBOOK_URL", server.url("/rudeduzevudi"));
    platform::create_folders(served / "rudeduzevudi");
    write_zip(served / "rudeduzevudi/vzpkontrol.zip", {{"sgkontrol-gui.jar", "jar"}, {"lib/a.jar", "a"}});
    // The manifest's own address is not where the checker is taken from.
    serve_manifest(registers.url("/elsewhere"), json::array({entry("vzpkontrol", "vzpkontrol.zip", "2026.1")}));

    const json result = sync("remote");
    // The checker and the three registers make four.
    EXPECT_THAT(result["summaryMessage"].get<std::string>(), StartsWith("Aktualizovány 4 číselníky"));
    EXPECT_TRUE(platform::is_file(platform::program_data_dir() / "vzpkontrol/sgkontrol-gui.jar"));
    EXPECT_EQ(version("vzpkontrol"), "2026.1");
    EXPECT_THAT(registers.requests(), Not(testing::Contains(HasSubstr("elsewhere"))));

    // Without trusting the server's certificate the checker stays as it was.
    sandbox.set_variable("SSL_CERT_FILE", std::nullopt);
    // The new version makes the checker due again. The manifest is now fetched over plain HTTP,
    // because from the untrusted server it would not arrive either, and the run would stop short
    // of the checker.
    serve_manifest(server.url("/rudeduzevudi"), json::array({entry("vzpkontrol", "vzpkontrol.zip", "2026.2")}));
    sandbox.set_variable("TALVORAN_CODEBOOK_URL", registers.url("/rudeduzevudi"));
    platform::create_folders(served / "rudeduzevudi");
    const json refused = sync("remote");
    EXPECT_THAT(refused["summaryMessage"].get<std::string>(), EndsWith(" Nepodařilo se aktualizovat: vzpkontrol."));
    EXPECT_EQ(version("vzpkontrol"), "2026.1");
}

}  // namespace
}  // namespace talvoran::test
