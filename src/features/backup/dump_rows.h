#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The rows of a dump as the dump tool writes them, counted as they pass: a summary of the archive then counts what
// the archive holds, of the dump's own moment, while other stations go on saving.
namespace talvoran::backup {

/// Reads the tool's output piece by piece. Every statement begins a line; an insert's rows are the parenthesised
/// groups at its top level, on its first line or on lines of their own, outside its quoted values, whose quotes,
/// backslashes and line ends the tool escapes; the insert ends at the semicolon after them.
class DumpRowCount {
public:
    void add(std::string_view bytes);
    std::int64_t rows_of(std::string_view table) const;

private:
    void begin_line();
    /// At the first parenthesis of a line: whether it is an insert, and into which table.
    void read_statement();
    /// Reads an insert's values up to its end or the piece's; returns where it stopped.
    const char* read_values(const char* at, const char* end);

    enum class State { statement, values, rest_of_line };
    State state_ = State::statement;
    /// The statement up to its first parenthesis, as long as it may still be an insert's.
    std::string start_;
    std::int64_t* rows_ = nullptr;
    bool quoted_ = false;
    bool escaped_ = false;
    int depth_ = 0;
    std::map<std::string, std::int64_t, std::less<>> counted_;
};

/// Counts the pieces on a thread of its own, so that the archive's compression, which the dump waits for, never
/// waits for the count.
class DumpRowCountAside {
public:
    DumpRowCountAside();
    ~DumpRowCountAside();
    DumpRowCountAside(const DumpRowCountAside&) = delete;
    DumpRowCountAside& operator=(const DumpRowCountAside&) = delete;

    void add(std::string_view bytes);
    /// Once every piece added is counted.
    const DumpRowCount& counted();

private:
    void count();
    void close();

    DumpRowCount rows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;
    std::size_t waiting_bytes_ = 0;
    bool closed_ = false;
    std::exception_ptr failed_;
    std::thread counting_;
};

}  // namespace talvoran::backup
