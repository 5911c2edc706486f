// Scroll bar and progress behaviour of the window's model.
#include "session/window_model.h"

#include <algorithm>
#include <stdexcept>

namespace orvex {

void ChartLabels::push_back(std::string_view label) {
    if (label.size() > kLongest) throw std::length_error("a chart label is at most hh:mm");
    Cell cell;
    std::copy(label.begin(), label.end(), cell.text.begin());
    cell.size = static_cast<std::uint8_t>(label.size());
    cells_.push_back(cell);
}

bool ScrollBarModel::setMaximum(int newMaximum) {
    maximum = newMaximum;
    return setPosition(position);
}

bool ScrollBarModel::setPosition(int newPosition) {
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
    if (progress.value == value) return;
    progress.value = value;
    if (progressChanged) progressChanged(value);
}

}  // namespace orvex
