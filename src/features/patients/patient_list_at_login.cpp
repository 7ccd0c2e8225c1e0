#include "features/patients/patient_list_at_login.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "db/data_generation.h"
#include "db/pool.h"
#include "features/patients/patient_list.h"

namespace talvoran::patients {
namespace {

using Clock = std::chrono::steady_clock;

/// The page asks for the list as soon as the login's answer comes, far sooner than this even on a busy machine. A list
/// asked for later after the login held is read anew, so that none is shown older than that.
constexpr auto taken_within = std::chrono::seconds(10);

/// One login's reading of the list, between the thread that reads it and the command that sends it.
class Reading {
public:
    /// A part read; kept unless the reading was dropped.
    bool keep(std::vector<PatientListRow>& rows) {
        const std::lock_guard lock(mutex_);
        if (wanted_) parts_.push_back(std::move(rows));
        changed_.notify_all();
        return true;
    }
    /// The mark of the data that the list is read from.
    void read_on(std::optional<std::string> data) {
        const std::lock_guard lock(mutex_);
        data_ = std::move(data);
    }
    /// The rest of the list, after the parts kept.
    void finish(std::vector<PatientListRow> last) {
        const std::lock_guard lock(mutex_);
        if (wanted_) parts_.push_back(std::move(last));
        done_ = true;
        changed_.notify_all();
    }
    void fail(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        failed_ = std::move(failure);
        changed_.notify_all();
    }
    /// Nothing read is kept from here on.
    void drop() {
        const std::lock_guard lock(mutex_);
        wanted_ = false;
        parts_.clear();
    }

    /// Sends the parts as they are read, and gives the last one as the reply. Nothing where the list is not of
    /// `began_on`'s data, or where it failed before any part went.
    std::optional<std::vector<PatientListRow>> send(Call& call, const std::string& began_on) {
        std::unique_lock lock(mutex_);
        // What could not go ahead goes with the reply, in its order.
        std::vector<PatientListRow> unsent;
        for (bool sent = false;;) {
            changed_.wait(lock, [&] { return !parts_.empty() || done_ || failed_; });
            if (!sent && data_ != began_on) return std::nullopt;
            if (parts_.empty()) {
                // A failure once parts went is the list's; before, the list is read again.
                if (!sent || !failed_) return std::nullopt;
                std::rethrow_exception(failed_);
            }
            std::vector<PatientListRow> part = std::move(parts_.front());
            parts_.pop_front();
            if (done_ && parts_.empty()) {
                if (unsent.empty()) return part;
                unsent.insert(unsent.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
                return unsent;
            }
            lock.unlock();
            if (call.send_ahead(part)) {
                sent = true;
            } else {
                unsent.insert(unsent.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
            }
            lock.lock();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<PatientListRow>> parts_;
    std::optional<std::string> data_;
    std::exception_ptr failed_;
    bool done_ = false;
    bool wanted_ = true;
};

/// The reading of the last login, and whether that login held.
struct ListAtLogin {
    std::mutex mutex;
    std::shared_ptr<Reading> reading;
    bool held = false;
    Clock::time_point held_at;
};

}  // namespace

std::function<void(bool held)> read_list_while_login_checks(AppState& state) {
    const std::shared_ptr<Pool> pool = state.database.get().pool;
    if (!pool) return [](bool) {};
    auto reading = std::make_shared<Reading>();
    ListAtLogin& slot = state.shared<ListAtLogin>();
    {
        const std::lock_guard lock(slot.mutex);
        if (slot.reading) slot.reading->drop();
        slot.reading = reading;
        slot.held = false;
    }
    state.background.start([pool, reading] {
        try {
            const Db db = pool->acquire().on_failure(patient_list_failure);
            reading->finish(read_patient_list(
                db, [&](std::vector<PatientListRow>& rows) { return reading->keep(rows); },
                [&](const Db& in_moment) { reading->read_on(stored_data_generation(in_moment)); }));
        } catch (...) {
            reading->fail(std::current_exception());
        }
    });
    return [&slot, reading](bool held) {
        const std::lock_guard lock(slot.mutex);
        // Another login's reading since.
        if (slot.reading != reading) return;
        if (held) {
            slot.held = true;
            slot.held_at = Clock::now();
            return;
        }
        reading->drop();
        slot.reading.reset();
    };
}

std::optional<std::vector<PatientListRow>> take_list_read_at_login(Call& call) {
    const auto began_on = call.state().session_data.get();
    if (!began_on) return std::nullopt;
    std::shared_ptr<Reading> reading;
    {
        ListAtLogin& slot = call.state().shared<ListAtLogin>();
        const std::lock_guard lock(slot.mutex);
        // A login still being checked keeps its reading.
        if (!slot.reading || !slot.held) return std::nullopt;
        reading = std::exchange(slot.reading, nullptr);
        slot.held = false;
        if (Clock::now() - slot.held_at >= taken_within) {
            reading->drop();
            return std::nullopt;
        }
    }
    auto sent = reading->send(call, *began_on);
    if (!sent) reading->drop();
    return sent;
}

}  // namespace talvoran::patients
