#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/named_lock.h"

// What a start found of work that a killed program left (a restore, a take-over) and finished, kept in the practice's
// settings until a person has been told it: a start that dies before then leaves it for the next start to tell.
namespace talvoran {

struct StartNotice {
    std::string key;
    std::string sentence;

    bool operator==(const StartNotice&) const = default;
};

/// Before the work's own traces go, so that a start that dies between them tells it again. One a kind, the latest.
void keep_start_notice(const Db& db, std::string_view kind, const std::string& sentence);
/// What starts kept that nobody has been told yet, in the order of their kinds.
std::vector<StartNotice> kept_start_notices(const Db& db);
/// The name of the lock that claims them.
inline constexpr std::string_view start_notices_claim = "sys_ohlasit";
/// Those that this start tells, claimed until they were given: a start beside it finds them claimed and leaves them
/// to this one, and a claim goes with its connection, so that a start that dies before it gave them leaves them to
/// the next.
struct ClaimedStartNotices {
    std::vector<StartNotice> notices;
    /// Held on a connection of its own while the notices wait to be given.
    std::shared_ptr<NamedLock> claim;
};
ClaimedStartNotices claim_start_notices(Db db);
/// Once they were given; a sentence kept since then stays.
void forget_start_notices(const Db& db, const std::vector<StartNotice>& told);
/// Data replaced whole make the notices of the data before untrue: in the transaction that replaces them, or in
/// `database` before it is swapped in.
void drop_start_notices(const Db& db, std::string_view database = {});

}  // namespace talvoran
