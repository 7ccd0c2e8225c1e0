#include "db/start_notices.h"

#include <fmt/format.h>

#include "core/text.h"
#include "db/error.h"

namespace talvoran {
namespace {

constexpr std::string_view key_prefix = "sys_ohlasit_";
constexpr std::string_view all_keys = "`klic` LIKE 'sys\\_ohlasit\\_%'";

}  // namespace

void keep_start_notice(const Db& db, std::string_view kind, const std::string& sentence) {
    db.execute(
        "REPLACE INTO `parametry` (`klic`, `hodnota`, `datovy_typ`, `popis`) VALUES (?, ?, 'TEXT', 'Co spuštění "
        "programu dokončilo po přerušené práci a dosud neohlásilo')",
        fmt::format("{}{}", key_prefix, kind), sentence);
}

std::vector<StartNotice> kept_start_notices(const Db& db) {
    std::vector<StartNotice> kept;
    try {
        for (auto& [key, sentence] : db.all<std::tuple<std::string, std::string>>(fmt::format(
                 "SELECT `klic`, COALESCE(`hodnota`, '') FROM `parametry` WHERE {} ORDER BY `klic`", all_keys)))
            kept.push_back({std::move(key), std::move(sentence)});
    } catch (const DbError& error) {
        // A database that the program has not made its tables in yet.
        if (!error.is_missing_table_or_column()) throw;
    }
    return kept;
}

ClaimedStartNotices claim_start_notices(Db db) {
    std::shared_ptr<NamedLock> claim;
    // A start beside this one that found nothing holds it for a moment; one that holds it longer tells them.
    if (failure_of([&] {
            claim = std::make_shared<NamedLock>(db, std::string(start_notices_claim), std::chrono::seconds(2));
        }))
        return {};
    // Read under the claim: a start that held it before gave them and removed them.
    std::vector<StartNotice> kept = kept_start_notices(db);
    if (kept.empty()) return {};
    return {std::move(kept), std::move(claim)};
}

void forget_start_notices(const Db& db, const std::vector<StartNotice>& told) {
    for (const StartNotice& notice : told)
        db.execute("DELETE FROM `parametry` WHERE `klic` = ? AND `hodnota` = ?", notice.key, notice.sentence);
}

void drop_start_notices(const Db& db, std::string_view database) {
    const std::string table =
        database.empty() ? "`parametry`" : fmt::format("`{}`.`parametry`", replace_all(database, "`", "``"));
    // Key by key: a range would lock the settings beside it too, which a take-over's own notes are.
    for (const std::string& key : db.all<std::string>(fmt::format("SELECT `klic` FROM {} WHERE {}", table, all_keys)))
        db.execute(fmt::format("DELETE FROM {} WHERE `klic` = ?", table), key);
}

}  // namespace talvoran
