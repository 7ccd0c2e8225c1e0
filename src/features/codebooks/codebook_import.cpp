/*
 * Imports one codebook file into its database table. import_external_codebook_files decodes the
 * bytes and picks a writer by the entry's code: XML registers are parsed whole and written in
 * batches, the transport list is sorted first, and the other delimited lists are parsed on a
 * second thread while this one writes. Rows and stamp share one transaction, so a writer may stop
 * at a bad record by throwing. The code vzpkontrol is an archive, unpacked without the database.
 */
#include "features/codebooks/codebook_import.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "core/code_pages.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/transaction.h"
#include "features/codebooks/codebook_lines.h"
#include "features/codebooks/delimited_formats.h"
#include "features/codebooks/drug_search.h"
#include "features/codebooks/register_xml.h"
#include "formats/insurer_checker.h"
#include "platform/files.h"

namespace talvoran::codebooks {
namespace {

constexpr std::size_t register_batch(std::string_view code) {
    return code == "obec" || code == "obce" ? 400 : 200;
}

// The columns follow format.fields with poradi last, and write_register binds its values in that
// same order. Two fields with an order and two rows make two groups of three placeholders, so six
// values must be bound.
std::string register_statement(const RegisterFormat& format, std::size_t rows) {
    std::string sql = "REPLACE INTO ";
    sql.append(format.table).append(" (");
    std::size_t columns = format.fields.size();
    for (std::size_t i = 0; i < format.fields.size(); ++i) {
        if (i > 0) sql.append(", ");
        sql.append(format.fields[i].column);
    }
    if (format.with_order) {
        sql.append(", poradi");
        ++columns;
    }
    sql.append(") VALUES ");
    const std::string group = '(' + placeholders(columns) + ')';
    for (std::size_t i = 0; i < rows; ++i) sql.append(i > 0 ? ", " : "").append(group);
    return sql;
}

std::uint64_t write_register(const Db& db, std::string_view code, std::string_view text, const RegisterFormat& format) {
    const UzisParseResult parsed = parse_register_xml(text, format);
    const std::size_t batch = register_batch(code);
    const Db table = db.on_failure(fmt::format("Chyba zápisu do {}: ", format.table));
    for (std::size_t start = 0; start < parsed.records.size(); start += batch) {
        const std::size_t rows = std::min(batch, parsed.records.size() - start);
        Params values;
        for (std::size_t i = start; i < start + rows; ++i) {
            const RegisterRecord& record = parsed.records[i];
            for (std::size_t v = 0; v < record.size(); ++v) {
                // A refusal here may follow batches already executed; undoing them is left to the
                // caller's transaction.
                if (record[v] && has_control_characters(*record[v]))
                    fail("záznam {} obsahuje řídicí znaky: soubor není text v kódování číselníku", i + 1);
                // With an order, the record's last value is its number and is bound as an integer,
                // so the parser has to set it for each record.
                if (format.with_order && v + 1 == record.size())
                    values.emplace_back(std::stoll(*record[v]));
                else
                    values.emplace_back(record[v]);
            }
        }
        table.execute(register_statement(format, rows), values);
    }
    return parsed.records.size();
}

/// The file's records in batches, read on a thread of their own while the server writes the batch before: the
/// import then takes about what the server takes. A line refused stops the reading where it is, as it would alone.
class BatchReading {
public:
    // The thread works on the caller's text and format, which are not copied, so both must outlive
    // this object.
    BatchReading(std::string_view text, char32_t separator, const DelimitedFormat& format)
        : reading_([this, text, separator, &format] { read(text, separator, format); }) {}
    // A failed statement can destroy the object while the reader waits in give() for room. The
    // flag wakes it, and the lock is released before the join, since the reader needs the mutex to
    // finish.
    ~BatchReading() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            changed_.notify_all();
        }
        reading_.join();
    }
    BatchReading(const BatchReading&) = delete;
    BatchReading& operator=(const BatchReading&) = delete;

    /// The next batch, or nothing after the last; a line refused fails here, after the batches before it.
    std::optional<Params> next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (failed_) std::rethrow_exception(failed_);
            return std::nullopt;
        }
        Params batch = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return batch;
    }
    /// Once the last batch was taken.
    std::uint64_t records() const { return records_; }

private:
    // Bounds the memory: up to four batches queue, beside one that the reader fills and one that
    // the writer executes.
    static constexpr std::size_t batches_ahead = 4;

    void read(std::string_view text, char32_t separator, const DelimitedFormat& format) {
        const std::size_t batch_values = format.batch_size * format.columns.size();
        try {
            Params waiting;
            waiting.reserve(batch_values);
            std::size_t line_number = 0;
            bool stopped = false;
            for_each_line(text, [&](std::string_view line) {
                if (stopped || !read_codebook_record(format, line, ++line_number, separator, waiting)) return;
                ++records_;
                // A count of values, not rows: 100 rows of 7 columns fill a batch at 700. The
                // equality is met only while each accepted line adds exactly one value per column.
                if (waiting.size() == batch_values) {
                    stopped = !give(std::move(waiting));
                    waiting = {};
                    waiting.reserve(batch_values);
                }
            });
            if (!stopped && !waiting.empty()) give(std::move(waiting));
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is kept
            // for next() to throw on the writing thread. Records gathered since the last full
            // batch are dropped.
            const std::lock_guard lock(mutex_);
            failed_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }

    bool give(Params batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_.size() < batches_ahead || stopped_; });
        if (stopped_) return false;
        ready_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Params> ready_;
    bool done_ = false;
    bool stopped_ = false;
    std::exception_ptr failed_;
    std::uint64_t records_ = 0;
    // Declared last because the thread starts in the constructor and uses the members above at
    // once; they have to exist before it.
    std::thread reading_;
};

std::uint64_t write_delimited(const Db& db, std::string_view text, char32_t separator, const DelimitedFormat& format) {
    const Db table = db.on_failure(fmt::format("Chyba zápisu do {}: ", format.table));
    const std::string full_batch = replace_statement(format, format.batch_size);
    BatchReading reading(text, separator, format);
    while (const std::optional<Params> batch = reading.next()) {
        const std::size_t rows = batch->size() / format.columns.size();
        table.execute(rows == format.batch_size ? full_batch : replace_statement(format, rows), *batch);
    }
    return reading.records();
}

struct TransportRow {
    Params values;
    bool ended;
    std::optional<Date> valid_from;
};

std::optional<std::string> text_of(const Param& param) {
    if (const auto* text = std::get_if<std::string>(&param.value)) return *text;
    return std::nullopt;
}

std::uint64_t write_transport(const Db& db, std::string_view text, char32_t separator, const DelimitedFormat& format) {
    const auto column = [&](std::string_view name) {
        const auto found = std::find_if(format.columns.begin(), format.columns.end(),
                                        [&](const ColumnSource& c) { return c.column == name; });
        return static_cast<std::size_t>(found - format.columns.begin());
    };
    const std::size_t from = column("platnost_od");
    const std::size_t to = column("platnost_do");

    std::vector<TransportRow> rows;
    std::size_t line_number = 0;
    for_each_line(text, [&](std::string_view line) {
        Params values;
        if (!read_codebook_record(format, line, ++line_number, separator, values)) return;
        const bool ended = !is_blank(text_of(values[to]).value_or(""));
        const auto valid_from = transport_validity_date(text_of(values[from]).value_or(""));
        rows.push_back({std::move(values), ended, valid_from});
    });
    // The row in force is written last, so that it is the one that stays: the one without an end, the latest start.
    std::stable_sort(rows.begin(), rows.end(), [](const TransportRow& a, const TransportRow& b) {
        // Ended rows go first. An ended row from 2025 and open ones from 2022 and 2024 are written
        // as 2025, 2022, 2024.
        if (a.ended != b.ended) return a.ended;
        // A start that could not be read is empty and sorts before any date; among equal rows the
        // one later in the file is written later.
        return a.valid_from < b.valid_from;
    });
    const Db table = db.on_failure("Chyba zápisu do cis_doprava: ");
    const std::string statement = replace_statement(format, 1);
    for (const TransportRow& row : rows) table.execute(statement, row.values);
    // Carries the new points over to the insurers that use the code. A price is worked out only
    // for code 10 where none above zero is stored: 30 points at 1.20 give 36.00, with
    // hodnota_bodu_ns preferred to hodnota_bodu and 1.0 where both are null.
    db.try_execute(R"(UPDATE pojistovny p JOIN cis_doprava d ON p.kod_dopravy = d.kod
        SET p.body_od = d.body,
            p.kc_dopravy = IF(p.kod_dopravy = '10' AND (p.kc_dopravy IS NULL OR p.kc_dopravy <= 0),
                              ROUND(d.body * COALESCE(p.hodnota_bodu_ns, p.hodnota_bodu, 1.0), 2), p.kc_dopravy))");
    return rows.size();
}

}  // namespace

// Eight digits are read as day, month and year, so 01072024 is 1 July 2024; such text is not tried
// in the other forms. Otherwise the Czech form goes before the ISO one.
std::optional<Date> transport_validity_date(std::string_view text) {
    text = trim_view(text);
    if (text.size() == 8 && is_all_digits(text))
        return Date::from_ymd(std::stoi(std::string(text.substr(4))), std::stoi(std::string(text.substr(2, 2))),
                              std::stoi(std::string(text.substr(0, 2))));
    if (auto date = Date::parse_czech(text)) return date;
    return Date::parse_iso(text);
}

std::uint64_t import_external_codebook_files(const Db& db, const fs::path& folder, const CodebookManifestEntry& entry) {
    const fs::path path = folder / entry.file_name;
    if (entry.code == "vzpkontrol") return formats::unpack_vzpkontrol_zip(path);

    std::string bytes;
    if (const auto failure = failure_of([&] { bytes = platform::read_file(path); }))
        fail("Nelze přečíst soubor {}: {}", path.string(), *failure);
    std::string text = decode_text_by_codepage(bytes, entry.encoding);
    bytes = {};
    // Files of the DOS era may end with its end-of-file mark.
    while (text.ends_with('\x1A')) text.pop_back();
    std::string_view delimiter = entry.delimiter;
    const char32_t separator = delimiter.empty() ? U',' : take_char(delimiter);

    const DelimitedFormat* delimited = delimited_format(entry.code);
    const RegisterFormat* xml = register_format(entry.code);
    if (!delimited && !xml) return 0;

    // Stays ahead of the transaction: in MariaDB a statement that creates or alters a table
    // commits the open transaction.
    ensure_codebook_stamps(db);
    // A failing batch must not leave the list half old and half new.
    Transaction transaction(db);
    std::uint64_t records = 0;
    if (xml)
        records = write_register(db, entry.code, text, *xml);
    else if (entry.code == "doprava")
        records = write_transport(db, text, separator, *delimited);
    else
        records = write_delimited(db, text, separator, *delimited);
    // Stamped before the commit, so the stamp and the rows take effect together.
    stamp_codebook(db, xml ? xml->table : delimited->table);
    transaction.commit();
    return records;
}

}  // namespace talvoran::codebooks
