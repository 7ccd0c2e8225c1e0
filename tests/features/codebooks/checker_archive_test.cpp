#include <gmock/gmock.h>

#include <cstring>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "features/backup/zip_archive.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"
#include "support/sandbox.h"

// The insurer's checker comes as an archive from outside: what it unpacks, and what of it is read, has a bound.
namespace talvoran::test {
namespace {

/// The most memory that this process has held since it started.
std::int64_t peak_memory() {
    for (const auto line : split(platform::read_file("/proc/self/status"), '\n')) {
        if (line.starts_with("VmHWM:")) return std::stoll(std::string(trim_view(line.substr(6)))) * 1024;
    }
    return 0;
}

/// `size` zero bytes, which pack to a few megabytes.
backup::ZipEntryStream zeros(std::string name, std::uint64_t size) {
    auto left = std::make_shared<std::uint64_t>(size);
    return {std::move(name), [left](char* buffer, std::size_t room) {
                const std::size_t given = static_cast<std::size_t>(std::min<std::uint64_t>(*left, room));
                std::memset(buffer, 0, given);
                *left -= given;
                return given;
            }};
}

TEST(CheckerArchiveTest, AnArchiveThatUnpacksToGigabytesIsRefusedAndLeavesNothing) {
    Sandbox sandbox;
    const fs::path archive = sandbox.home() / "vzpkontrol.zip";
    backup::write_zip(archive, {}, {{"sgkontrol-gui.jar", "jar"}},
                      {zeros("lib/bomba.dat", (std::uint64_t{2} << 30) + (64u << 20))});
    ASSERT_LT(fs::file_size(archive), 16u << 20);
    const std::int64_t before = peak_memory();
    EXPECT_EQ(failure_of([&] { formats::unpack_vzpkontrol_zip(archive); }),
              "Rozbalení vzpkontrol.zip selhalo: archiv je po rozbalení větší než 2048 MB");
    EXPECT_LT(peak_memory() - before, 100 << 20);
    EXPECT_FALSE(platform::path_exists(formats::shared_checker_folder().parent_path() / "vzpkontrol_stage_tmp"));
    EXPECT_FALSE(formats::holds_checker(formats::shared_checker_folder()));
}

TEST(CheckerArchiveTest, AVersionFileLargerThanAnyCheckersIsNotRead) {
    Sandbox sandbox;
    const fs::path checker = sandbox.home() / "kontrola";
    platform::create_folders(checker / "lib");
    platform::write_file(checker / "sgkontrol-gui.jar", "jar");
    backup::write_zip(checker / "lib/sgkontrol-moduly-verze.jar", {}, {},
                      {zeros("cz/sgkontrol/modulyverze/ModulyVerze.class", 64u << 20)});
    const std::int64_t before = peak_memory();
    // A jar that cannot be read leaves the version unknown: the day stands for it.
    const auto version = formats::vzpkontrol_version_and_zip(checker, std::nullopt, "", false);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->full, local_today().iso());
    EXPECT_LT(peak_memory() - before, 40 << 20);
}

}  // namespace
}  // namespace talvoran::test
