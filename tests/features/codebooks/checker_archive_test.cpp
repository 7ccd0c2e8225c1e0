#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <functional>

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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool built_with_sanitizers = true;
#else
constexpr bool built_with_sanitizers = false;
#endif

/// A size of this process's memory from /proc/self/status, such as "VmRSS", in bytes.
std::int64_t memory(std::string_view key) {
    const std::string status = platform::read_file("/proc/self/status");
    for (const auto line : split(status, '\n')) {
        if (line.starts_with(key) && line.substr(key.size()).starts_with(':'))
            return std::stoll(std::string(trim_view(line.substr(key.size() + 1)))) * 1024;
    }
    return 0;
}

/// How far above what this process held before its memory rose while `work` ran.
std::int64_t growth_during(const std::function<void()>& work) {
    // The peak starts again from what is held now, whatever earlier tests held.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t before = memory("VmRSS");
    work();
    return memory("VmHWM") - before;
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
    const std::int64_t grown = growth_during([&] {
        EXPECT_EQ(failure_of([&] { formats::unpack_vzpkontrol_zip(archive); }),
                  "Rozbalení vzpkontrol.zip selhalo: archiv je po rozbalení větší než 2048 MB");
    });
    EXPECT_LT(grown, 100 << 20);
    EXPECT_FALSE(platform::path_exists(formats::shared_checker_folder().parent_path() / "vzpkontrol_stage_tmp"));
    EXPECT_FALSE(formats::holds_checker(formats::shared_checker_folder()));
}

TEST(CheckerArchiveTest, AVersionFileLargerThanAnyCheckersIsNotRead) {
    Sandbox sandbox;
    const auto growth_reading = [&](const std::string& folder, std::uint64_t class_size) {
        const fs::path checker = sandbox.home() / folder;
        platform::create_folders(checker / "lib");
        platform::write_file(checker / "sgkontrol-gui.jar", "jar");
        backup::write_zip(checker / "lib/sgkontrol-moduly-verze.jar", {}, {},
                          {zeros("cz/sgkontrol/modulyverze/ModulyVerze.class", class_size)});
        std::optional<formats::CheckerVersion> version;
        const std::int64_t grown =
            growth_during([&] { version = formats::vzpkontrol_version_and_zip(checker, std::nullopt, "", false); });
        // A jar that cannot be read, or one without a version, leaves the version unknown: the day stands for it.
        EXPECT_TRUE(version && version->full == local_today().iso());
        return grown;
    };
    // Refusing it takes about what reading a version file just small enough takes, measured alike: that holds the
    // sanitizers' own memory too (freed memory kept a while, the shadow of what is used), which grows with the work.
    const std::int64_t read_whole = growth_reading("mensi", 15u << 20);
    const std::int64_t refused = growth_reading("vetsi", 64u << 20);
    EXPECT_LT(refused, read_whole + read_whole / 4);
    if (!built_with_sanitizers) {
        EXPECT_LT(refused, 40 << 20);
    }
}

}  // namespace
}  // namespace talvoran::test
