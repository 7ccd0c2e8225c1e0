#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "db/db.h"

namespace talvoran {

// Which data a database holds. A restore or a take-over of the older program's data gives it new data under the same
// ids, so it gives it a new mark too: a station that logged in before sees the change and saves nothing onto records
// that now belong to someone else. This file alone knows how the mark is stored; everyone else asks it by name.

/// The mark's table: it goes with the data, through a backup and a restore's swap.
inline constexpr std::string_view data_mark_table = "stav_dat";

/// Held by whoever replaces the data (a restore, a take-over) or reads the whole of them (a backup), so that only one
/// of them runs at a time, across workstations.
inline constexpr std::string_view whole_database_lock = "talvoran_backup_restore_import";

/// Who replaces the practice's data, from the moment that it begins until it ends: every other station's write is
/// refused meanwhile, since what it saved would be gone with the data that it was saved in.
enum class Replacement { restore, take_over };

/// The states that the practice's mark passes through while its data are replaced.
enum class MarkState {
    /// The mark alone: the data are the practice's, and every station writes.
    settled,
    /// A restore or a take-over works on the data: every other station's write is refused. A take-over holds the
    /// mark itself locked from its load's first write to its commit, which brings a new mark and settles it.
    being_replaced,
    /// A restore's swap waits for the practice's tables: the data are still the practice's and are read on, every
    /// write is refused, and the mark that holds if no swap follows is kept beside another. The swap brings the
    /// backup's settled mark with the backup's data.
    swap_pending,
};

/// Whose change of the mark is undone: that of the work that runs here (a restore or a take-over, or any, where
/// `whole_database_lock` is held and so none runs), or that of work that died, undone only where no one holds the
/// lock, so that a station's command never undoes the mark of work still running.
enum class MarkOf { own_work, dead_work };

/// The mark's rows, read in one statement and without a lock.
struct DataMarks {
    std::optional<std::string> generation;
    /// While a restore's swap waits: the mark that holds if no swap follows.
    std::optional<std::string> held;
    /// Whoever replaces the data now.
    std::optional<Replacement> replacing;

    MarkState state() const;
    /// Takes a row of `data_marks_read`.
    void take(int row, std::string value);
    /// Takes the columns of `data_marks_columns`, from `first` on.
    void take_columns(const Row& row, std::size_t first);
    /// Whether a restore's swap waits to replace the data that `began_on` names: they are still there.
    bool swap_waits_on(std::string_view began_on) const { return held == began_on && generation != began_on; }
    /// The sentence that refuses a write of a session begun on `began_on`, or nothing.
    std::optional<std::string_view> refusal_of_write(std::string_view began_on) const;
};

// Reading the mark.

/// The database's mark, made on first use. Where a restore's swap waits, fails at once with `swap_waits`: a session
/// does not begin on a mark that the swap may never make true, nor waits behind it.
std::string data_generation(const Db& db);
/// The mark, or nothing where it cannot be read: its table or its row is gone with the data that replaced them.
std::optional<std::string> stored_data_generation(const Db& db);
DataMarks stored_data_marks(const Db& db);
/// The statement that reads every row of the marks, `lock` after it; `DataMarks::take` takes its rows.
std::string data_marks_read(std::string_view lock = {});
/// The mark's rows as columns of one row, "(SELECT …), …", to be read beside another value; `DataMarks::take_columns`
/// takes them.
std::string data_marks_columns();
/// Who replaces the data as another connection, outside any transaction, sees it now; a moment's wait at most.
std::optional<Replacement> replacement_now(const Db& db);

// What a station's session finds.

/// What a command of a session begun on `began_on` finds. While a restore's swap waits the data are still those the
/// session began on: it reads them, and its writes are refused.
enum class SessionData { as_begun, swap_waits, replaced };
/// `marks` as just read; undoes on the way what a restore or a take-over that died left in them.
SessionData session_data_now(const Db& db, const std::string& began_on, DataMarks marks);
/// For the holder of `whole_database_lock`, before it replaces the data: whether another station replaced them
/// since a session began on `began_on`. A swap that never came replaced nothing.
bool replaced_since(const Db& db, const std::string& began_on);
/// Refuses with `swap_waits` where a live restore's swap waits.
void refuse_while_swap_waits(const Db& db);

// The changes of state, each by whoever the comment names.

/// The mark's table in `database`, "" for the connected one. DDL: outside a transaction.
void prepare_data_generation(const Db& db, std::string_view database = {});
/// Gives the data in `database` a new settled mark, `generation` where given. Inside the transaction that replaces
/// the data, where there is one.
void renew_data_generation(const Db& db, std::string_view database = {}, std::string_view generation = {});

/// settled -> being_replaced: tells every station that `kind` replaces the data from now on; waits for the writes
/// that read the mark before. For the holder of `whole_database_lock`, outside a transaction. DDL: the mark's table
/// is made where it is not.
void mark_replacing(const Db& db, Replacement kind);
/// being_replaced -> settled: lets the stations write again, and gives whether the mark was there.
bool clear_replacing(const Db& db, MarkOf whose);

/// The mark of a replacement for the life of the work that replaces the data; cleared by whatever way it ends.
class ReplacingData {
public:
    ReplacingData(const Db& db, Replacement kind);
    ~ReplacingData();
    ReplacingData(const ReplacingData&) = delete;
    ReplacingData& operator=(const ReplacingData&) = delete;

private:
    Db db_;
};

/// being_replaced -> swap_pending: just before a restore swaps the practice's tables, so that every later write is
/// refused while the data are still read. Waits for writes that read the mark first. For the restore.
void mark_swap_pending(const Db& db);
/// Whether the practice's mark waits for a swap, which may never come.
bool swap_pending(const Db& db);
/// swap_pending -> being_replaced: a swap that never came replaced nothing, and every session holds again. Gives
/// whether a swap was pending.
bool put_back_unswapped_mark(const Db& db, MarkOf whose);

// What a station is told.

/// Ends a write of another station while the data are being replaced: nothing was written.
inline constexpr std::string_view being_restored =
    "Data praxe se právě obnovují ze zálohy (obnovu spustila jiná stanice), proto se nic neuložilo. Až obnova skončí, "
    "přihlaste se prosím znovu a zápis zopakujte.";
inline constexpr std::string_view being_taken_over =
    "Data praxe se právě nahrazují převzetím dat staršího programu (převzetí spustila jiná stanice), proto se nic "
    "neuložilo. Až převzetí skončí, přihlaste se prosím znovu a zápis zopakujte.";
constexpr std::string_view being_replaced(Replacement kind) {
    return kind == Replacement::restore ? being_restored : being_taken_over;
}

/// A login while a restore's swap waits for the practice's tables, answered at once, and every write meanwhile.
inline constexpr std::string_view swap_waits =
    "Na jiné stanici právě probíhá obnova dat ze zálohy, která vyměňuje data databáze. Přihlaste se prosím znovu, až "
    "obnova skončí (nejdéle za minutu).";

/// Every command's answer while a restore's swap that the server's death cut between its two renames, leaving the
/// practice without its tables, is not finished yet.
class SwapBeingFinished : public Failure {
public:
    explicit SwapBeingFinished(std::string_view detail = {});
};

/// Ends a command of a session that began on data that another station has since replaced.
inline constexpr std::string_view data_replaced =
    "Data databáze mezitím nahradila jiná stanice (obnovou ze zálohy nebo převzetím dat staršího programu), takže "
    "záznamy otevřené na této stanici už mohou patřit jiným pacientům. Nic nebylo uloženo. Odhlaste se prosím a "
    "přihlaste znovu.";

}  // namespace talvoran
