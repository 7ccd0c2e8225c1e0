/*
 * Compresses a stream into raw deflate data on several threads, with the same bytes out whatever
 * order the threads finish in. One thread cuts the input into blocks and queues them, the
 * compressing threads each take a free block, and the caller of `compressed` collects them
 * strictly from the front, joining their checksums on the way. The queue and the flags are shared
 * under one mutex, and one condition variable wakes all sides. A failure on any thread is stored
 * and rethrown to the caller.
 */
#include "features/backup/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace talvoran::backup {
namespace {

constexpr std::size_t block_size = 1 << 20;
/// What deflate looks back at: a block primed with this much of the one before compresses as in one stream.
constexpr std::size_t window = 32 << 10;
/// A few threads outpace the dump tool; more would only take cores from the server and the other stations.
constexpr unsigned most_threads = 4;
/// An empty last block of fixed codes: it ends the stream that the byte-aligned blocks make together.
constexpr char final_block[] = {0x03, 0x00};

unsigned compressing_threads() {
    // The count is 0 where the system cannot tell, which gives one thread, as do one and two
    // cores; eight cores give min(7, 4) = 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1U, 1U, most_threads);
}

/// One thread's compressor, reset for each block.
class Deflater {
public:
    explicit Deflater(int level) {
        // Negative window bits mean raw deflate without zlib's header and trailer, as ZIP entries
        // need; 15 bits are the 32 KiB of `window`.
        if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib: deflateInit2 failed");
    }
    ~Deflater() { deflateEnd(&stream_); }
    // zlib's internal state points back to its `z_stream`, so a copy could not be used.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// The block, ended by a sync flush on a byte boundary.
    std::string pack(const std::string& text, const std::string& dictionary) {
        if (deflateReset(&stream_) != Z_OK) throw std::runtime_error("zlib: deflateReset failed");
        // The dictionary has to be set after the reset and before any input. The first block has
        // none.
        if (!dictionary.empty() && deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                                        static_cast<uInt>(dictionary.size())) != Z_OK)
            throw std::runtime_error("zlib: deflateSetDictionary failed");
        std::string packed(deflateBound(&stream_, text.size()) + 16, '\0');
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = static_cast<uInt>(text.size());
        std::size_t filled = 0;
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(packed.data() + filled);
            stream_.avail_out = static_cast<uInt>(packed.size() - filled);
            const int result = deflate(&stream_, Z_SYNC_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, as when the last round filled
            // the buffer exactly and nothing was left to write.
            if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("zlib: deflate failed");
            filled = packed.size() - stream_.avail_out;
            // Space left over means that the flush is complete; a full buffer may hide more
            // output, so it is doubled and deflate goes on.
            if (stream_.avail_out > 0) break;
            packed.resize(packed.size() * 2);
        }
        packed.resize(filled);
        return packed;
    }

private:
    // Zeroed because deflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream stream_{};
};

}  // namespace

// Bounds the memory: four threads allow 2 * 4 + 2 = 10 blocks, about 10 MiB of text, counting
// finished ones not yet collected.
ParallelDeflate::ParallelDeflate(Read read, int level) : level_(level), most_waiting_(2 * compressing_threads() + 2) {
    for (unsigned i = compressing_threads(); i > 0; --i) compressing_.emplace_back([this] { compress_blocks(); });
    reading_ = std::thread([this, read = std::move(read)] { read_all(read); });
}

ParallelDeflate::~ParallelDeflate() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
    // A running `read` is not interrupted, so this waits until the block being filled is full or
    // the input ends or fails.
    reading_.join();
    for (auto& thread : compressing_) thread.join();
}

void ParallelDeflate::read_all(const Read& read) {
    try {
        std::string dictionary;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopped_ || blocks_.size() < most_waiting_; });
                if (stopped_) return;
            }
            auto block = std::make_shared<Block>();
            block->text.resize(block_size);
            std::size_t filled = 0;
            while (filled < block_size) {
                // `read` may return less than asked for; only 0 means the end. So every block but
                // the last is full.
                const std::size_t count = read(block->text.data() + filled, block_size - filled);
                if (count == 0) break;
                filled += count;
            }
            block->text.resize(filled);
            const bool last = filled < block_size;
            if (filled > 0) {
                // The order matters: the block takes the tail of the one before, and only then is
                // its own last 32 KiB kept for the next.
                block->dictionary = std::move(dictionary);
                dictionary = block->text.substr(filled - std::min(filled, window));
                const std::lock_guard lock(mutex_);
                blocks_.push_back(std::move(block));
            }
            // Input that ends exactly on a block boundary comes here with nothing filled, and no
            // empty block is queued.
            if (last) break;
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failed_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        // Set after a failure as well, so that the compressing threads finish instead of waiting
        // for more blocks.
        read_to_end_ = true;
    }
    changed_.notify_all();
}

void ParallelDeflate::compress_blocks() {
    std::optional<Deflater> deflater;
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Block> block;
        changed_.wait(lock, [&] {
            if (stopped_) return true;
            const auto free = std::find_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return !b->taken; });
            if (free == blocks_.end()) return read_to_end_;
            block = *free;
            return true;
        });
        if (stopped_ || !block) return;
        // Marked under the same lock that found it, so no two threads take one block. It stays in
        // the queue to keep its place.
        block->taken = true;
        lock.unlock();
        std::string packed;
        std::uint32_t crc = 0;
        std::exception_ptr failed;
        try {
            // Created inside the try, so that a failure to set up zlib reaches the caller instead
            // of ending the program.
            if (!deflater) deflater.emplace(level_);
            packed = deflater->pack(block->text, block->dictionary);
            crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(block->text.data()), static_cast<uInt>(block->text.size())));
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        block->packed = std::move(packed);
        block->crc = crc;
        block->done = true;
        if (failed && !failed_) failed_ = failed;
        changed_.notify_all();
    }
}

std::size_t ParallelDeflate::compressed(char* buffer, std::size_t size) {
    // Returns 0 once the closing bytes are sent, and on every call after that; `size` must not be
    // 0, or the result would look like the end.
    while (!current_ || sent_ == current_->packed.size()) {
        if (ended_) return 0;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            // Only the front block counts: if the second is done first, it waits, which keeps the
            // output in input order.
            return failed_ || (!blocks_.empty() && blocks_.front()->done) || (blocks_.empty() && read_to_end_);
        });
        // The archive is discarded: what came before the failure is of no use.
        if (failed_) std::rethrow_exception(failed_);
        if (blocks_.empty()) {
            lock.unlock();
            ended_ = true;
            // Made once, after the last block; empty input therefore gives just these two bytes.
            current_ = std::make_shared<Block>();
            current_->packed.assign(final_block, sizeof final_block);
        } else {
            current_ = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            // Taking a block made room in the queue, for which `read_all` may be waiting.
            changed_.notify_all();
            // Combining needs the length of the block's text, so this comes before the text is
            // released. The checksum and size cover the whole input only once 0 has been returned.
            crc_ = static_cast<std::uint32_t>(
                crc32_combine(crc_, current_->crc, static_cast<z_off_t>(current_->text.size())));
            size_ += current_->text.size();
            current_->text = {};
            current_->dictionary = {};
        }
        sent_ = 0;
    }
    const std::size_t count = std::min(size, current_->packed.size() - sent_);
    std::memcpy(buffer, current_->packed.data() + sent_, count);
    sent_ += count;
    return count;
}

}  // namespace talvoran::backup
