/*
 * Gathers rows and sends them as one INSERT with many value groups. `add` puts the values of all
 * rows into one flat list and calls `flush` when a batch is full; the caller calls `flush` once
 * more for the rest.
 */
#include "db/bulk_insert.h"

namespace talvoran {
namespace {

// Batches of equal size share one prepared statement; both limits stay well below the server's.
constexpr std::size_t values_per_batch = 8000;
constexpr std::size_t bytes_per_batch = 4 << 20;

// Only texts and blobs are measured; other values count as 0 and are bounded by the number of
// values alone.
std::size_t size_of(const Param& param) {
    if (const auto* text = std::get_if<std::string>(&param.value)) return text->size();
    if (const auto* blob = std::get_if<Blob>(&param.value)) return blob->bytes.size();
    return 0;
}

}  // namespace

BulkInsert::BulkInsert(Db db, std::string head, std::string tail)
    : db_(std::move(db)), head_(std::move(head)), tail_(std::move(tail)) {}

void BulkInsert::add(Params row) {
    for (Param& value : row) {
        waiting_bytes_ += size_of(value);
        waiting_.push_back(std::move(value));
    }
    ++waiting_rows_;
    // The limits are checked after a whole row is in, so a batch can pass them by up to one row:
    // with three columns it goes out at 2667 rows, which is 8001 values.
    if (waiting_.size() >= values_per_batch || waiting_bytes_ >= bytes_per_batch) flush();
}

std::int64_t BulkInsert::flush() {
    if (waiting_rows_ == 0) return written_;
    // The waiting state is emptied before the statement runs, so a batch whose statement fails is
    // not sent again by a later `flush`.
    const Params values = std::exchange(waiting_, {});
    const std::size_t rows = std::exchange(waiting_rows_, 0);
    waiting_bytes_ = 0;

    // The width of a row comes from dividing the flat list by the number of rows, so all rows of a
    // batch must have equally many values.
    const std::string row = '(' + placeholders(values.size() / rows) + ')';
    std::string sql = head_ + " VALUES " + row;
    for (std::size_t i = 1; i < rows; ++i) sql.append(", ").append(row);
    return written_ += db_.execute(sql + ' ' + tail_, values).rows;
}

}  // namespace talvoran
