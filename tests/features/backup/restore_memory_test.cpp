#include <fmt/format.h>
#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <map>

#include "core/failure.h"
#include "core/text.h"
#include "features/backup/zip_archive.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "support/database_server.h"
#include "support/driver_process.h"
#include "support/sandbox.h"
#include "support/timing.h"
#include "support/workstation.h"

// What the program holds while it restores, measured on the running program: a small archive of one enormous word
// is refused at once, and a real backup whose documents make lines of tens of megabytes restores, both without the
// program holding the dump.
namespace talvoran::test {
namespace {

using testing::StartsWith;

constexpr std::int64_t megabyte = 1 << 20;

/// The most memory that the process has held since it started, from the system's own count.
std::int64_t peak_memory(long pid) {
    const std::string status = platform::read_file(fs::path("/proc") / std::to_string(pid) / "status");
    for (const auto line : split(status, '\n')) {
        if (line.starts_with("VmHWM:")) return std::stoll(std::string(trim_view(line.substr(6)))) * 1024;
    }
    fail("no VmHWM in /proc/{}/status", pid);
}

/// What `work` adds to the program's peak memory: the peak is set back to what the program holds now first, so that
/// neither an earlier command's peak nor the program's own memory at rest (larger under the sanitizers) counts.
std::int64_t memory_held_by(long pid, const std::function<void()>& work) {
    std::ofstream reset(fs::path("/proc") / std::to_string(pid) / "clear_refs");
    reset << "5";
    reset.close();
    if (!reset) fail("the peak memory of process {} could not be set back", pid);
    const std::int64_t before = peak_memory(pid);
    work();
    return peak_memory(pid) - before;
}

/// The address sanitizer keeps freed memory aside, up to 256 MB, which the system counts as the program's: the program
/// measured here runs without that quarantine, so that its peak is what it holds.
std::map<std::string, std::string> measured_environment() {
#if defined(__SANITIZE_ADDRESS__)
    return {{"ASAN_OPTIONS", platform::environment_variable("ASAN_OPTIONS").value_or("") + ":quarantine_size_mb=0"}};
#else
    return {};
#endif
}

class RestoreMemoryTest : public testing::Test {
protected:
    RestoreMemoryTest()
        : database(create_migrated_database(server)),
          driver(sandbox.home(), "driver", server.url(database), measured_environment()) {
        driver.send(1, "get_system_status", nlohmann::json::object());
        reply_of(1);
    }
    ~RestoreMemoryTest() override {
        driver.finish();
        failure_of([&] { server.connect().execute("DROP DATABASE " + database); });
    }

    nlohmann::json reply_of(long id) { return driver.reply_to(id); }
    nlohmann::json run(std::string_view command, const nlohmann::json& arguments) {
        driver.send(++requests, command, arguments);
        return reply_of(requests);
    }
    /// An archive of one dump whose single line is `head` followed by `size` bytes of `byte`.
    fs::path archive_of_one_line(const std::string& head, std::size_t size, char byte) {
        const fs::path source = sandbox.home() / "jedno-slovo.sql";
        {
            std::ofstream out(source, std::ios::binary);
            out << head;
            const std::string block(megabyte, byte);
            for (std::size_t left = size; left > 0; left -= std::min(left, block.size()))
                out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
        }
        const fs::path archive = sandbox.home() / "male.zip";
        platform::remove_quietly(archive);
        backup::write_zip(archive, {{"talvoranais_dump.sql", source}}, {});
        platform::remove_quietly(source);
        return archive;
    }

    DatabaseServer& server = DatabaseServer::shared();
    Sandbox sandbox;
    const std::string database;
    DriverProcess driver;
    long requests = 1;
};

TEST_F(RestoreMemoryTest, ASmallArchiveOfOneEnormousWordIsRefusedWithTheProgramsMemoryAsItWas) {
    struct Case {
        std::string head;
        char byte;
        std::string error;
    };
    const std::string refused = "Chyba při obnově databáze ze zálohy: soubor SQL v záloze obsahuje na řádku 1 ";
    const std::vector<Case> cases = {
        {"SELECT ", 'x', refused + "příkaz, který do zálohy tabulek nepatří: „SELECT“"},
        {"DELIMITER ", 'x', refused + "příkaz, který do zálohy tabulek nepatří: „DELIMITER“"},
        {"INSERT INTO t VALUES (@@", 'y', refused + "slovo delší, než SQL připouští: „@@yyy"},
        {"INSERT INTO t VALUES (1", '1', refused + "číslo delší, než SQL připouští: „111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const fs::path archive = archive_of_one_line(c.head, 200 * megabyte, c.byte);
        nlohmann::json reply;
        const std::int64_t held = memory_held_by(driver.id(), [&] {
            reply = run("restore_database_backup_zip", {{"zipPath", archive}});
        });
        std::cout << fmt::format("{}… in an archive of {} KB: the program's peak memory grew by {:.1f} MB\n", c.head,
                                 fs::file_size(archive) / 1024, static_cast<double>(held) / megabyte);
        EXPECT_THAT(reply.value("error", ""), StartsWith(c.error));
        EXPECT_LT(fs::file_size(archive), 1024 * 1024u);
        EXPECT_LT(held, 100 * megabyte);
    }
}

TEST_F(RestoreMemoryTest, DefinitionsWiderThanAnyTableAreRefusedAsSoonAsReadWithinBoundedMemory) {
    // 70 definitions of `texty`, each naming 55,000 columns that no table has: some 57 MB in an archive of 9 MB.
    const fs::path source = sandbox.home() / "siroke.sql";
    {
        std::ofstream out(source, std::ios::binary);
        for (int definition = 0; definition < 70; ++definition) {
            out << "CREATE TABLE `texty` (\n";
            for (int column = 0; column < 55'000; ++column) out << fmt::format("  `d{}_{}` int,\n", definition, column);
            out << "  `id` int\n);\n";
        }
    }
    EXPECT_GT(fs::file_size(source), 50 * megabyte);
    const fs::path archive = sandbox.home() / "siroke.zip";
    backup::write_zip(archive, {{"talvoranais_dump.sql", source}}, {});
    platform::remove_quietly(source);
    const std::string refusal =
        "soubor SQL v záloze obsahuje na řádku 1 definici tabulky `texty` s více sloupci, než může mít kterákoli "
        "tabulka programu (nejvýše 1017). Databáze zůstala beze změny.";
    for (const std::string command : {"inspect_database_backup_zip", "restore_database_backup_zip"}) {
        SCOPED_TRACE(command);
        const auto started = std::chrono::steady_clock::now();
        nlohmann::json reply;
        const std::int64_t held = memory_held_by(driver.id(), [&] { reply = run(command, {{"zipPath", archive}}); });
        const auto took = std::chrono::steady_clock::now() - started;
        std::cout << fmt::format(
            "{} of {} MB of definitions in an archive of {:.1f} MB: answered after {:.1f} s, "
            "the program's peak memory grew by {:.1f} MB\n",
            command, 57, static_cast<double>(fs::file_size(archive)) / megabyte,
            std::chrono::duration<double>(took).count(), static_cast<double>(held) / megabyte);
        EXPECT_THAT(reply.value("error", ""), testing::EndsWith(refusal));
        EXPECT_LT(held, 100 * megabyte);
    }
}

TEST_F(RestoreMemoryTest, ABackupWhoseDocumentsMakeLinesOfTensOfMegabytesRestores) {
    const Db db = server.connect(database);
    db.execute(
        "INSERT INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod) VALUES ('Jan', 'Dlouhý', "
        "'7801211234', '111')");
    // 60 MB of bytes that do not pack, which the backup writes as one line of 120 MB of hex.
    db.execute(
        "INSERT INTO dokumenty (pacient_id, nazev, obsah_binarni) SELECT id, 'Snímek', "
        "REPEAT(RANDOM_BYTES(1024), 60 * 1024) FROM pacienti");
    const auto sum = [&] { return db.one<std::string>("SELECT MD5(obsah_binarni) FROM dokumenty"); };
    const std::string made = sum();
    const fs::path archive = sandbox.home() / "velka.zip";
    ASSERT_TRUE(run("create_database_backup_zip", {{"targetZipPath", archive}}).contains("ok"));
    db.execute("DELETE FROM dokumenty");

    nlohmann::json reply;
    const std::int64_t held = memory_held_by(driver.id(), [&] {
        reply = run("restore_database_backup_zip", {{"zipPath", archive}});
    });
    std::cout << fmt::format("a backup with a line of 120 MB: the program's peak memory grew by {:.1f} MB\n",
                             static_cast<double>(held) / megabyte);
    ASSERT_TRUE(reply.contains("ok")) << reply.dump();
    EXPECT_EQ(reply["ok"]["documentsCount"], 1);
    EXPECT_EQ(sum(), made);
    EXPECT_LT(held, 100 * megabyte);
}

TEST(ZipArchiveTest, AnEntryLargerThanItsBoundIsNotUnpacked) {
    Sandbox sandbox;
    const fs::path source = sandbox.write("velky.sql", std::string(3 * megabyte, 'a'));
    const fs::path archive = sandbox.home() / "a.zip";
    backup::write_zip(archive, {{"velky.sql", source}}, {});
    const backup::ZipReader reader(archive);
    EXPECT_EQ(failure_of([&] { reader.read("velky.sql", 2 * megabyte); }),
              "soubor v archivu se rozbaluje do velikosti, jakou žádná záloha nemá (více než 2 MB); archiv je "
              "poškozený nebo podvržený");
    std::size_t seen = 0;
    reader.read("velky.sql", 4 * megabyte, [&](std::string_view part) {
        seen += part.size();
        return false;
    });
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, 3 * megabyte) << "a piece refused ends the reading";
    // Three megabytes of one letter pack a thousandfold, as deflate does at most.
    EXPECT_GE(reader.unpacking_bound("velky.sql"), 3 * megabyte);
}

}  // namespace
}  // namespace talvoran::test
