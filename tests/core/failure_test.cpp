#include "core/failure.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace talvoran::test {
namespace {

// A step that says a failure again with its own words keeps what the failure's refusal tells, so that a lost
// connection, a record gone or a full disk reaches the page as what it is.
TEST(FailureTest, SaidAgainWithMoreWordsItKeepsItsKindAndFields) {
    const Refusal gone{.kind = RefusalKind::deleted_elsewhere,
                       .fields = {{"items.3", "Položka", std::nullopt}},
                       .sentence = "Záznam mezitím smazala jiná stanice; nic se neuložilo."};
    for (const Refusal& cause : {gone, Refusal{.kind = RefusalKind::no_connection}, file_refusal(ENOSPC, "/zalohy")}) {
        try {
            try {
                throw Failure("příčina", cause);
            } catch (const std::exception& error) {
                fail_again(error, "Chyba při ukládání: {}", error.what());
            }
        } catch (const Failure& again) {
            EXPECT_STREQ(again.what(), "Chyba při ukládání: příčina");
            EXPECT_EQ(again.refusal().kind, cause.kind);
            ASSERT_EQ(again.refusal().fields.size(), cause.fields.size());
            for (std::size_t at = 0; at < cause.fields.size(); ++at)
                EXPECT_EQ(again.refusal().fields[at].key, cause.fields[at].key);
            EXPECT_EQ(again.refusal().sentence, cause.sentence);
        }
    }
}

// The server's or the system's own words travel apart from the Czech before them, however many steps lead it.
TEST(FailureTest, TheDetailTravelsApartFromTheSentence) {
    try {
        on_failure("Chyba při zálohování: ", [] {
            throw Failure(with_detail("Disk je plný.", "No space left on device"), file_refusal(ENOSPC, "/zalohy"));
        });
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "Chyba při zálohování: Disk je plný. Podrobnosti: No space left on device");
        EXPECT_EQ(failure.refusal().detail, "No space left on device");
        EXPECT_EQ(failure.refusal().kind, RefusalKind::disk_full);
    }
    EXPECT_EQ(with_detail("Řečeno česky.", "").text, "Řečeno česky.");
}

TEST(FailureTest, AFileFailureIsOfItsErrorNumbersKindWithItsPath) {
    const std::pair<int, RefusalKind> kinds[] = {
        {ENOENT, RefusalKind::file_missing},        {EACCES, RefusalKind::no_permission},
        {EPERM, RefusalKind::no_permission},        {ENOTDIR, RefusalKind::not_a_folder},
        {EISDIR, RefusalKind::is_a_folder},         {EROFS, RefusalKind::read_only},
        {ENOSPC, RefusalKind::disk_full},           {EDQUOT, RefusalKind::disk_full},
        {ENAMETOOLONG, RefusalKind::name_too_long}, {EIO, RefusalKind::disk_error},
        {ENOTCONN, RefusalKind::disk_unavailable},  {ESTALE, RefusalKind::disk_unavailable},
    };
    for (const auto& [code, kind] : kinds) {
        const Refusal refusal = file_refusal(code, "/media/flash/zalohy");
        EXPECT_EQ(refusal.kind, kind) << code;
        ASSERT_EQ(refusal.fields.size(), 1u);
        EXPECT_EQ(refusal.fields[0].key, "path");
        EXPECT_EQ(refusal.fields[0].stored, "/media/flash/zalohy");
    }
    // A number of no file's cause names no path.
    EXPECT_EQ(file_refusal(EINTR, "/tmp").kind, RefusalKind::other);
    EXPECT_TRUE(file_refusal(EINTR, "/tmp").fields.empty());
}

// The standard library's failure of a file or folder, said again by a step, is of its error number's kind with its
// path: a folder where a file is looked for, a file where a folder is made.
TEST(FailureTest, AFileSystemFailureSaidAgainIsOfItsErrorNumbersKind) {
    const auto folder = std::filesystem::temp_directory_path() / "talvoran-failure-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "soubor") << "x"; }
    const std::pair<std::function<void()>, RefusalKind> cases[] = {
        {[&] { (void)std::filesystem::file_size(folder / "chybi"); }, RefusalKind::file_missing},
        {[&] { std::filesystem::create_directories(folder / "soubor" / "slozka"); }, RefusalKind::not_a_folder},
    };
    for (const auto& [step, kind] : cases) {
        try {
            on_failure("Nelze připravit složku: ", step);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_THAT(failure.what(), testing::StartsWith("Nelze připravit složku: "));
            EXPECT_EQ(failure.refusal().kind, kind) << failure.what();
            ASSERT_EQ(failure.refusal().fields.size(), 1u);
            EXPECT_THAT(*failure.refusal().fields[0].stored, testing::StartsWith((folder / "").string()));
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace talvoran::test
