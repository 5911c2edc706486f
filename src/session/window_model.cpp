// Scroll bar and progress behaviour of the window's model.
#include "session/window_model.h"

#include <algorithm>

namespace orvex {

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
