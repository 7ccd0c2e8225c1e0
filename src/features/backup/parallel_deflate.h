#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A backup's dump comes faster than one thread compresses it: the dump tool would wait for the compression.
namespace talvoran::backup {

/// Raw deflate of a stream of unknown length, its blocks compressed on several threads at once. Each block is primed
/// with the last 32 KiB of the one before and ends byte-aligned, so that the blocks laid end to end are one deflate
/// stream, about as small as one thread would make it. The stream is read on a thread of its own, so that its
/// writer never waits for the compression while a block is free.
class ParallelDeflate {
public:
    /// At most `size` bytes into `buffer`, and 0 at the end.
    using Read = std::function<std::size_t(char* buffer, std::size_t size)>;

    ParallelDeflate(Read read, int level);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    /// The next compressed bytes, at most `size`, in order; 0 after the end. What `read` failed with fails here.
    std::size_t compressed(char* buffer, std::size_t size);
    /// Of the stream read, once `compressed` gave 0.
    std::uint64_t size() const { return size_; }
    std::uint32_t crc() const { return crc_; }

private:
    struct Block {
        std::string text;
        std::string dictionary;
        std::string packed;
        std::uint32_t crc = 0;
        bool taken = false;
        bool done = false;
    };

    void read_all(const Read& read);
    void compress_blocks();

    const int level_;
    const std::size_t most_waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    /// In the stream's order, from the next to be handed out.
    std::deque<std::shared_ptr<Block>> blocks_;
    bool read_to_end_ = false;
    bool stopped_ = false;
    std::exception_ptr failed_;

    // The consumer's own.
    std::shared_ptr<Block> current_;
    std::size_t sent_ = 0;
    bool ended_ = false;
    std::uint64_t size_ = 0;
    std::uint32_t crc_ = 0;

    std::vector<std::thread> compressing_;
    std::thread reading_;
};

}  // namespace talvoran::backup
