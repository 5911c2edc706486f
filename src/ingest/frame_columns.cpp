// The time columns' rarer paths: a receive time kept aside, an offset looked up among several
// runs or changed after its frame was stored.
#include "ingest/frame_columns.h"

#include <algorithm>

namespace orvex {

// Called only for a difference equal to the aside marker; push stores the (number, time) pair in
// ascending order at that moment, so the search lands on k's own entry.
std::int64_t ReceiveColumn::asideValue(std::size_t k) const {
    const auto at =
        std::lower_bound(aside_.begin(), aside_.end(), k,
                         [](const auto& a, std::size_t number) { return a.first < number; });
    return at->second;
}

std::int32_t ShiftRuns::lookUp(std::size_t i) const {
    std::size_t run = 0;
    return lookUp(i, run);
}

// The run just before the first run that starts after i holds i; with no such run, run becomes
// runs_.size() and the offset is 0.
std::int32_t ShiftRuns::lookUp(std::size_t i, std::size_t& run) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), i,
                         [](std::size_t slot, const Run& r) { return slot < r.first; });
    if (after == runs_.begin()) {
        run = runs_.size();
        return 0;
    }
    run = static_cast<std::size_t>(after - runs_.begin()) - 1;
    return runs_[run].shift;
}

// E.g. runs {1:0}, count 10, set(5, 3): the run ends at 11, {6:0} and then {5:3} go in after it,
// giving {1:0}, {5:3}, {6:0}.
void ShiftRuns::set(std::size_t i, std::int32_t shift, std::size_t count) {
    // Turns lookUp's offset 0 before the first run into an explicit run, so i always falls in one.
    if (runs_.empty() || i < runs_.front().first) runs_.insert(runs_.begin(), Run{1, 0});
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), i,
                         [](std::size_t slot, const Run& r) { return slot < r.first; });
    const auto r = static_cast<std::size_t>(after - runs_.begin()) - 1;
    const Run run = runs_[r];
    if (run.shift == shift) return;
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].first : count + 1;
    // The frames after i keep the run's offset, those before it too.
    if (i + 1 < end)
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, Run{i + 1, run.shift});
    if (i > run.first) {
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, Run{i, shift});
        merge(r + 1);
    } else {
        runs_[r].shift = shift;
        merge(r);
    }
}

// r+1 is checked first because erasing it leaves index r in place; joining with r-1 erases r, so
// the joined run keeps the earlier first.
void ShiftRuns::merge(std::size_t r) {
    if (r + 1 < runs_.size() && runs_[r + 1].shift == runs_[r].shift) {
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1);
    }
    if (r > 0 && runs_[r - 1].shift == runs_[r].shift) {
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
    }
}

}  // namespace orvex
