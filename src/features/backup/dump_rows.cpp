/*
 * Counts, table by table, the rows that a dump's INSERT statements hold, without parsing the
 * values. DumpRowCount goes through the bytes as a machine of three states: it gathers a
 * statement's start, counts the rows of an insert it recognises, or skips to the next line. All
 * its state lives in members, so a piece may end anywhere. DumpRowCountAside runs that machine on
 * a thread of its own: add() queues pieces up to a bound, and counted() closes the queue, waits
 * for the thread and gives the counts or rethrows what failed. Once counted() is called, no more
 * bytes may be added.
 */
#include "features/backup/dump_rows.h"

#include <cstring>
#include <stdexcept>

namespace talvoran::backup {
namespace {

constexpr std::string_view insert_into = "INSERT INTO `";
/// Longer than the start of an insert into any table of the program.
constexpr std::size_t longest_start = 200;
/// The most that waits to be counted: the count is far quicker than the compression, so this holds only a stall.
constexpr std::size_t most_waiting_bytes = 16 << 20;

/// What an insert's values outside quotes are read for.
constexpr bool is_special(char c) {
    return c == '\'' || c == '(' || c == ')' || c == ';';
}

}  // namespace

void DumpRowCount::begin_line() {
    state_ = State::statement;
    start_.clear();
    rows_ = nullptr;
    quoted_ = false;
    escaped_ = false;
    depth_ = 0;
}

// Called at the first "(" of a statement, which start_ does not contain. "INSERT INTO `t` VALUES "
// passes and opens the count of t; "INSERT INTO `t` " before a list of columns does not, and the
// rest of its line is skipped.
void DumpRowCount::read_statement() {
    state_ = State::rest_of_line;
    if (!start_.starts_with(insert_into)) return;
    const std::string_view named = std::string_view(start_).substr(insert_into.size());
    const auto end = named.find('`');
    if (end == std::string_view::npos || !named.substr(end + 1).starts_with(" VALUES ")) return;
    rows_ = &counted_[std::string(named.substr(0, end))];
    state_ = State::values;
}

const char* DumpRowCount::read_values(const char* at, const char* end) {
    // Most of a dump is values: they are read with the state in locals, a quoted text skipped to its next quote or
    // backslash, so that counting keeps up with the archive's compression.
    bool quoted = quoted_;
    bool escaped = escaped_;
    int depth = depth_;
    std::int64_t rows = 0;
    while (at < end) {
        if (escaped) {
            escaped = false;
            ++at;
        } else if (quoted) {
            const auto left = static_cast<std::size_t>(end - at);
            const auto* quote = static_cast<const char*>(std::memchr(at, '\'', left));
            const char* const until = quote ? quote : end;
            // Only the bytes before the next quote are searched: a backslash there may escape that
            // very quote, so it must be dealt with first.
            if (const auto* backslash = static_cast<const char*>(std::memchr(at, '\\', until - at))) {
                at = backslash + 1;
                escaped = true;
            } else if (quote) {
                at = quote + 1;
                quoted = false;
            } else {
                at = end;
            }
        } else {
            while (at < end && !is_special(*at)) ++at;
            if (at == end) break;
            const char c = *at++;
            if (c == '\'') {
                quoted = true;
            } else if (c == '(') {
                // Only a parenthesis at depth 0 opens a row: "(1,(2)),(3)" is two rows.
                if (depth++ == 0) ++rows;
            } else if (c == ')') {
                --depth;
            } else if (c == ';' && depth == 0) {
                state_ = State::rest_of_line;
                break;
            }
        }
    }
    *rows_ += rows;
    // A piece may end inside a text or right after a backslash, and the next call goes on from
    // there.
    quoted_ = quoted;
    escaped_ = escaped;
    depth_ = depth;
    return at;
}

void DumpRowCount::add(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        switch (state_) {
            case State::statement: {
                const char c = *at++;
                if (c == '\n' && !start_.starts_with(insert_into)) {
                    begin_line();
                } else if (c == '(') {
                    read_statement();
                    if (state_ == State::values) {
                        // The "(" that ended the start is already consumed, so its row is counted
                        // here and read_values() begins at depth 1.
                        ++*rows_;
                        depth_ = 1;
                    }
                } else if (start_.size() < longest_start) {
                    // The tool puts an insert's rows on lines of their own after its first.
                    start_ += c == '\n' ? ' ' : c;
                } else {
                    state_ = State::rest_of_line;
                }
                break;
            }
            case State::values:
                at = read_values(at, end);
                break;
            case State::rest_of_line: {
                const void* line_end = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
                if (!line_end) return;
                at = static_cast<const char*>(line_end) + 1;
                begin_line();
                break;
            }
        }
    }
}

std::int64_t DumpRowCount::rows_of(std::string_view table) const {
    const auto found = counted_.find(table);
    return found == counted_.end() ? 0 : found->second;
}

DumpRowCountAside::DumpRowCountAside() : counting_([this] { count(); }) {}

DumpRowCountAside::~DumpRowCountAside() {
    close();
}

void DumpRowCountAside::add(std::string_view bytes) {
    if (bytes.empty()) return;
    std::unique_lock lock(mutex_);
    if (closed_) throw std::logic_error("a dump's piece added after its count");
    // The bound is checked before the piece is added, so a piece larger than the bound still gets
    // in, and the queue can exceed it by one piece.
    changed_.wait(lock, [&] { return waiting_bytes_ < most_waiting_bytes; });
    pieces_.emplace_back(bytes);
    waiting_bytes_ += bytes.size();
    changed_.notify_all();
}

const DumpRowCount& DumpRowCountAside::counted() {
    close();
    // failed_ and rows_ are written without the mutex; they may be read here because close() has
    // joined the thread.
    if (failed_) std::rethrow_exception(failed_);
    return rows_;
}

void DumpRowCountAside::close() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    if (counting_.joinable()) counting_.join();
}

void DumpRowCountAside::count() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closed_ || !pieces_.empty(); });
        // An empty queue after the wait means closed_ is set, so pieces queued before closing are
        // still taken.
        if (pieces_.empty()) return;
        const std::string piece = std::move(pieces_.front());
        pieces_.pop_front();
        lock.unlock();
        try {
            // After a failure the pieces are still taken and dropped, or add() would wait forever
            // on a full queue.
            if (!failed_) rows_.add(piece);
        } catch (...) {
            failed_ = std::current_exception();
        }
        lock.lock();
        // The piece being counted weighs on the bound until it is done.
        waiting_bytes_ -= piece.size();
        changed_.notify_all();
    }
}

}  // namespace talvoran::backup
