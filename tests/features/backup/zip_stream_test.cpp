/*
 * Packs generated text through entry streams with write_zip, reads the archive back with ZipReader
 * and compares the content. One test runs sizes from nothing to over 5 MB and sets the larger
 * archives against plain zlib output; the other has a source that throws partway and expects that
 * very exception from the writer.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "features/backup/zip_archive.h"
#include "platform/files.h"

namespace talvoran::backup {
namespace {

/// Rows of a dump: alike enough to pack well, unlike enough that a block packed without the end of the one before
/// would pack worse.
std::string dump_like(std::size_t size) {
    std::string text;
    // The text depends on the size alone, so each run packs the same bytes. Row 13 starts with
    // 2944, the remainder of 102947 by 100003.
    for (std::uint64_t i = 0; text.size() < size; ++i)
        text += "(" + std::to_string(i * 7919 % 100003) + ",'Kontrola tlaku " + std::to_string(i % 977) + "'),\n";
    // The loop ends at or past the wanted size, so the last row is cut wherever the size falls;
    // size 0 leaves the text empty.
    text.resize(size);
    return text;
}

/// `text` in pieces of `piece` bytes, as a pipe gives them.
ZipEntryStream stream_of(std::string name, std::shared_ptr<const std::string> text, std::size_t piece) {
    // The position is shared, so a copy of the lambda goes on where the other stopped instead of
    // starting again. The text is held by shared pointer too and lives as long as the stream.
    auto at = std::make_shared<std::size_t>(0);
    return {std::move(name), [text, at, piece](char* buffer, std::size_t room) {
                // With 1000 bytes in pieces of 7, the calls give 142 full pieces, then 6 bytes,
                // then 0 from there on, which is how the stream tells its end.
                const std::size_t given = std::min({room, piece, text->size() - *at});
                std::copy_n(text->data() + *at, given, buffer);
                *at += given;
                return given;
            }};
}

std::string unpacked(const ZipReader& archive, const std::string& name) {
    std::string read;
    archive.read(name, std::uint64_t{1} << 32, [&](std::string_view piece) {
        read += piece;
        return true;
    });
    return read;
}

TEST(ZipStreamTest, AStreamPackedOnSeveralThreadsUnpacksAsItWasAndAboutAsSmallAsInOneStream) {
    const platform::TemporaryFolder folder("zip-stream-");
    // None, less than a block, and blocks with a short one at the end, in pieces of a pipe's size and odd ones.
    for (const auto& [size, piece] : {std::pair<std::size_t, std::size_t>{0, 65536},
                                      {1000, 7},
                                      {(std::size_t{5} << 20) + 12345, 65536},
                                      {std::size_t{3} << 20, 4093}}) {
        SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << piece);
        const auto text = std::make_shared<const std::string>(dump_like(size));
        const fs::path target = folder.path() / "praxe.zip";
        // Both entries share one text but each stream has its own position, so the second starts
        // at the first byte.
        write_zip(target, {}, {{"manifest.json", "{}"}},
                  {stream_of("dump.sql", text, piece), stream_of("second.sql", text, piece)});
        const ZipReader archive(target);
        // The reading checks each entry's checksum and size.
        EXPECT_EQ(unpacked(archive, "dump.sql"), *text);
        EXPECT_EQ(unpacked(archive, "second.sql"), *text);
        EXPECT_EQ(unpacked(archive, "manifest.json"), "{}");
        if (size > (std::size_t{1} << 20)) {
            uLongf alone = compressBound(static_cast<uLong>(text->size()));
            std::string packed(alone, '\0');
            // On entry `alone` is the room in the buffer, the worst case by compressBound; on
            // return it is the packed length that the limit below is built from.
            ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &alone,
                                reinterpret_cast<const Bytef*>(text->data()), static_cast<uLong>(text->size()), 6),
                      Z_OK);
            // The text is in the archive twice, hence twice the single stream, plus one percent
            // and 1024 bytes for the cost of blocks and headers. A stream of 500000 bytes would
            // allow just under 1011024.
            EXPECT_LT(fs::file_size(target), 2 * alone * 101 / 100 + 1024);
        }
    }
}

TEST(ZipStreamTest, AReadThatFailsFailsTheArchiveWithItsOwnFailure) {
    const platform::TemporaryFolder folder("zip-stream-");
    const auto text = std::make_shared<const std::string>(dump_like(std::size_t{3} << 20));
    auto at = std::make_shared<std::size_t>(0);
    const ZipEntryStream failing{"dump.sql", [&](char* buffer, std::size_t room) -> std::size_t {
                                     // The text is longer than this point, so the source never
                                     // reports an end: even if large reads had taken all 3 MB, the
                                     // next call throws.
                                     if (*at >= (std::size_t{2} << 20) + 100)
                                         throw std::invalid_argument("the dump failed");
                                     const std::size_t given = std::min(room, text->size() - *at);
                                     std::copy_n(text->data() + *at, given, buffer);
                                     *at += given;
                                     return given;
                                 }};
    EXPECT_THROW(
        {
            try {
                write_zip(folder.path() / "praxe.zip", {}, {}, {failing});
            } catch (const std::invalid_argument& failure) {
                EXPECT_STREQ(failure.what(), "the dump failed");
                // Thrown on so that the outer check sees it; the inner catch is there only to
                // compare the message, which EXPECT_THROW doesn't do.
                throw;
            }
        },
        std::invalid_argument);
}

}  // namespace
}  // namespace talvoran::backup
