#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "db/db.h"

namespace talvoran {

// Which data a database holds. A restore or a take-over of the older program's data gives it new data under the same
// ids, so it gives it a new mark too: a station that logged in before sees the change and saves nothing onto records
// that now belong to someone else.

/// The database's mark, made on first use. Where a restore's swap waits, fails at once with `swap_waits`: a session
/// does not begin on a mark that the swap may never make true, nor waits behind it.
std::string data_generation(const Db& db);
/// The mark, or nothing where it cannot be read: its table or its row is gone with the data that replaced them.
std::optional<std::string> stored_data_generation(const Db& db);

/// The mark's table in `database`, "" for the connected one. DDL: outside a transaction.
void prepare_data_generation(const Db& db, std::string_view database = {});
/// Gives the data in `database` a new mark, `generation` where given. Inside the transaction that replaces the data,
/// where there is one.
void renew_data_generation(const Db& db, std::string_view database = {}, std::string_view generation = {});

/// Held by whoever replaces the data (a restore, a take-over) or reads the whole of them (a backup), so that only one
/// of them runs at a time, across workstations.
inline constexpr std::string_view whole_database_lock = "talvoran_backup_restore_import";

/// Just before a restore swaps the practice's tables: the mark becomes `interim`, so that every later write is
/// refused, and the mark that holds while no swap follows stays beside it. Waits for writes that read the mark first.
void mark_swap_pending(const Db& db, std::string_view held, std::string_view interim);
/// Whether the practice's mark waits for a swap, which may never come.
bool swap_pending(const Db& db);
/// Puts back the mark that a swap which never came would have replaced, and gives whether there was one. For the
/// holder of `whole_database_lock` alone, or for one who knows that no restore runs.
bool put_back_unswapped_mark(const Db& db);
/// The same, where no restore holds the lock: a restore that died between the mark's change and the swap leaves no
/// station told that the data were replaced. Gives whether the mark was put back.
bool put_back_mark_of_dead_swap(const Db& db);

/// Who replaces the practice's data, from the moment that it begins until it ends: every other station's write is
/// refused meanwhile, since what it saved would be gone with the data that it was saved in.
enum class Replacement { restore, take_over };

/// The mark's rows, read in one statement and without a lock.
struct DataMarks {
    std::optional<std::string> generation;
    /// While a restore's swap waits: the mark that holds if no swap follows.
    std::optional<std::string> held;
    /// Whoever replaces the data now.
    std::optional<Replacement> replacing;

    /// Takes a row of `data_marks_read`.
    void take(int row, std::string value);
    /// Whether a restore's swap waits to replace the data that `began_on` names: they are still there.
    bool swap_waits_on(std::string_view began_on) const { return held == began_on && generation != began_on; }
    /// The sentence that refuses a write of a session begun on `began_on`, or nothing.
    std::optional<std::string_view> refusal_of_write(std::string_view began_on) const;
};
DataMarks stored_data_marks(const Db& db);
/// The statement that reads every row of the marks, `lock` after it; `DataMarks::take` takes its rows.
std::string data_marks_read(std::string_view lock = {});

/// What a command of a session begun on `began_on` finds. While a restore's swap waits the data are still those the
/// session began on: it reads them, and its writes are refused.
enum class SessionData { as_begun, swap_waits, replaced };
/// `marks` as just read; clears on the way what a restore or a take-over that died left in them.
SessionData session_data_now(const Db& db, const std::string& began_on, DataMarks marks);
/// What the mark's row of a replacement names.
std::optional<Replacement> replacement_named(std::string_view word);
/// Who replaces the data as another connection, outside any transaction, sees it now; a moment's wait at most.
std::optional<Replacement> replacement_now(const Db& db);

/// Tells every station that `kind` replaces the data from now on; waits for the writes that read the mark before.
/// For the holder of `whole_database_lock`, outside a transaction. DDL: the mark's table is made where it is not.
void mark_replacing(const Db& db, Replacement kind);
/// Lets the stations write again. Renewing the data's mark does it too, in the transaction that renews it.
void clear_replacing(const Db& db);
/// Where no one holds `whole_database_lock`: a restore or a take-over that died leaves no station unable to write.
/// Gives whether its mark was there.
bool clear_replacing_of_dead(const Db& db);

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
/// Refuses with `swap_waits` where a live restore's swap waits.
void refuse_while_swap_waits(const Db& db);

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
