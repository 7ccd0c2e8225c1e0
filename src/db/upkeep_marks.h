#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace talvoran {

/// Which upkeep steps have finished on one connected database.
class UpkeepMarks {
public:
    void run_once(std::string_view name, const std::function<void()>& step);
    void forget();

private:
    struct Mark {
        std::mutex running;
        bool done = false;
    };

    std::shared_ptr<Mark> mark_of(std::string_view name);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Mark>> marks_;
};

}  // namespace talvoran
