// Scroll bar and progress behaviour of the window's model.
#include "session/window_model.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace orvex {

// upper_bound finds the first run starting after row i, so the run before it holds i. For example,
// with runs starting at 0 and 60, i = 59 lands in the run at 0. i must be below size(), since prev
// of the first run is invalid.
std::string_view ChartLabels::operator[](std::size_t i) const {
    const auto after = std::upper_bound(
        runs_.begin(), runs_.end(), i, [](std::size_t row, const Run& r) { return row < r.first; });
    return std::prev(after)->cell.view();
}

void ChartLabels::add(const Cell& cell, std::size_t rows) {
    if (rows == 0) return;
    // A cell equal to the last run's only lengthens that run, so a repeated label adds no run.
    // Zero rows return first, so no empty run is ever stored.
    if (runs_.empty() || !(runs_.back().cell == cell)) runs_.push_back({size_, cell});
    size_ += rows;
}

void ChartLabels::push_back(std::string_view label) {
    // A Cell has room for kLongest characters only, so a longer label is refused rather than cut.
    if (label.size() > kLongest) throw std::length_error("a chart label is at most hh:mm");
    Cell cell;
    std::copy(label.begin(), label.end(), cell.text.begin());
    cell.size = static_cast<std::uint8_t>(label.size());
    add(cell, 1);
}

// Starts at the run holding from and adds each run's share of [from, to) in one add. For example,
// with runs at 0 and 60, from 50 to 70 adds 10 rows of the first label, then 10 of the second. A
// first piece equal to this list's last label joins its last run.
void ChartLabels::append(const ChartLabels& other, std::size_t from, std::size_t to) {
    auto run = std::upper_bound(other.runs_.begin(), other.runs_.end(), from,
                                [](std::size_t row, const Run& r) { return row < r.first; });
    for (std::size_t row = from; row < to; ++run) {
        const std::size_t end = run == other.runs_.end() ? other.size_ : run->first;
        const std::size_t last = std::min(end, to);
        add(std::prev(run)->cell, last - row);
        row = last;
    }
}

bool ScrollBarModel::setMaximum(int newMaximum) {
    maximum = newMaximum;
    return setPosition(position);
}

bool ScrollBarModel::setPosition(int newPosition) {
    // The bounds are ordered first because the maximum may lie below the minimum: with minimum 1
    // and maximum 0, the position is kept in 0..1.
    const int low = std::min(minimum, maximum);
    const int high = std::max(minimum, maximum);
    const int clamped = std::clamp(newPosition, low, high);
    const bool changed = clamped != position;
    position = clamped;
    return changed;
}

std::string framePositionText(const FramePosition& p) {
    std::string caption = "#";
    caption.append(std::to_string(p.position)).append("/");
    caption.append(std::to_string(p.maximum));
    return caption;
}

void WindowModel::setProgress(int value) {
    // An unchanged value returns early, so the callback fires only on a real change.
    if (progress.value == value) return;
    progress.value = value;
    if (progressChanged) progressChanged(value);
}

}  // namespace orvex
