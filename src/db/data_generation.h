#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace talvoran {

// Which data a database holds. A restore or a take-over of the older program's data gives it new data under the same
// ids, so it gives it a new mark too: a station that logged in before sees the change and saves nothing onto records
// that now belong to someone else.

/// The database's mark, made on first use.
std::string data_generation(const Db& db);
/// The mark, or nothing where it cannot be read: its table or its row is gone with the data that replaced them.
std::optional<std::string> stored_data_generation(const Db& db);

/// The mark's table in `database`, "" for the connected one. DDL: outside a transaction.
void prepare_data_generation(const Db& db, std::string_view database = {});
/// Gives the data in `database` a new mark, `generation` where given. Inside the transaction that replaces the data,
/// where there is one.
void renew_data_generation(const Db& db, std::string_view database = {}, std::string_view generation = {});

/// Ends a command of a session that began on data that another station has since replaced.
inline constexpr std::string_view data_replaced =
    "Data databáze mezitím nahradila jiná stanice (obnovou ze zálohy nebo převzetím dat staršího programu), takže "
    "záznamy otevřené na této stanici už mohou patřit jiným pacientům. Nic nebylo uloženo. Odhlaste se prosím a "
    "přihlaste znovu.";

}  // namespace talvoran
