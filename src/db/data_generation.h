#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace talvoran {

// Which data a database holds. A restore or a take-over of the older program's data gives it new data under the same
// ids, so it gives it a new mark too: a station that logged in before sees the change and saves nothing onto records
// that now belong to someone else.

/// The database's mark, made on first use. Where a restore's swap waits, the mark that comes of it, or the failure
/// that says it still waits: a session does not begin on a mark that the swap may never make true.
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

/// Ends a command of a session that began on data that another station has since replaced.
inline constexpr std::string_view data_replaced =
    "Data databáze mezitím nahradila jiná stanice (obnovou ze zálohy nebo převzetím dat staršího programu), takže "
    "záznamy otevřené na této stanici už mohou patřit jiným pacientům. Nic nebylo uloženo. Odhlaste se prosím a "
    "přihlaste znovu.";

}  // namespace talvoran
