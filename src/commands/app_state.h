#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "commands/workers.h"
#include "db/connect_trouble.h"
#include "db/start_notices.h"

namespace talvoran {

class Db;
class Pool;

/// A value that one thread at a time may touch.
template <class T>
class Guarded {
public:
    explicit Guarded(T value = T()) : value_(std::move(value)) {}

    T get() const {
        const std::lock_guard lock(mutex_);
        return value_;
    }

    template <class Change>
    auto change(Change&& change) {
        const std::lock_guard lock(mutex_);
        return change(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

struct DatabaseState {
    /// Empty until a connect succeeds.
    std::shared_ptr<Pool> pool;
    std::string url;
    std::string status = "Inicializace připojení k MariaDB...";
    /// Why `status` tells of no database, as data.
    ConnectTrouble trouble;
    /// What `status` tells of work that a killed program left, kept in the database until the status is given.
    std::vector<StartNotice> untold;
    /// Held until they were given, so that a start beside this one does not tell them too.
    std::shared_ptr<NamedLock> untold_claim;
};

/// All that commands share besides the database itself.
class AppState {
public:
    Guarded<DatabaseState> database;
    /// The program's command line, without its own name.
    std::vector<std::string> arguments;
    /// Brings a newly connected database up to date and gives the number of migrations that it took.
    std::function<std::size_t(const Db&)> prepare_database;
    /// Makes in an empty database the program's tables of a schema version, as a restore loads a backup of it.
    std::function<void(const Db&, unsigned version)> create_schema;
    /// Before that: finishes work that a killed program left in the database, keeping what became of it as start
    /// notices, and gives what else it has to say (work that still runs, or could not be finished), or "".
    std::function<std::string(AppState&, const Db&)> finish_interrupted_work;
    /// At a command that finds the practice without its data mark: finishes a restore's swap that the server's death
    /// cut short, as a start would, or fails telling that it is being finished.
    std::function<void(AppState&, const Db&)> finish_cut_swap;
    /// After the connection is in place and the first screens may use it: upkeep that they need soon but should not
    /// wait for. A command that needs it meanwhile waits for it.
    std::function<void(const Db&)> after_connect;
    /// Then, on a thread of its own: reading ahead what a screen will need at once, which nothing waits for.
    std::function<void(const Db&)> read_ahead;

    /// As a login's password is being checked: begins reading, on a connection of its own, what the session's first
    /// screen asks for at once. What it gives is told whether the login held, that screen following; if not, what was
    /// read is dropped unseen.
    std::function<std::function<void(bool held)>(AppState&)> read_while_login_checks;

    /// The data mark that the logged-in session began on; empty outside a session. A command of the session refuses
    /// to run once the database holds other data.
    Guarded<std::optional<std::string>> session_data;

    /// The one `T` of this program, made at first use. An area keeps its own state here, in a type of its own.
    template <class T>
    T& shared() {
        const std::lock_guard lock(shared_mutex_);
        auto& slot = shared_[typeid(T)];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    /// Where `read_ahead` runs; its work ends before the state goes.
    Workers background;

private:
    std::mutex shared_mutex_;
    std::map<std::type_index, std::shared_ptr<void>> shared_;
};

}  // namespace talvoran
