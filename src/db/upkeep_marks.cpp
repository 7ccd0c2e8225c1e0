/*
 * Runs a named step once until forget(); callers of the same name wait for one another, those of
 * other names do not.
 */
#include "db/upkeep_marks.h"

namespace talvoran {

void UpkeepMarks::run_once(std::string_view name, const std::function<void()>& step) {
    const auto mark = mark_of(name);
    const std::lock_guard lock(mark->running);
    if (mark->done) return;
    step();
    // Not reached if the step throws, so the next call tries again.
    mark->done = true;
}

void UpkeepMarks::forget() {
    const std::lock_guard lock(mutex_);
    marks_.clear();
}

std::shared_ptr<UpkeepMarks::Mark> UpkeepMarks::mark_of(std::string_view name) {
    const std::lock_guard lock(mutex_);
    auto& mark = marks_[std::string(name)];
    if (!mark) mark = std::make_shared<Mark>();
    return mark;
}

}  // namespace talvoran
