// Scroll bar and progress bar behaviour of the controls' model.
#include "ingest/control_model.h"

#include <algorithm>

namespace orvex {

bool ScrollBarModel::setMaximum(int newMaximum) {
    maximum = newMaximum;
    // Re-clamps the current position against the new range; the result tells whether that moved
    // it.
    return setPosition(position);
}

bool ScrollBarModel::setPosition(int newPosition) {
    // std::clamp needs low <= high, so the bounds are ordered first: minimum 1 with maximum 0
    // keeps positions in 0 to 1.
    const int low = std::min(minimum, maximum);
    const int high = std::max(minimum, maximum);
    const int clamped = std::clamp(newPosition, low, high);
    const bool changed = clamped != position;
    position = clamped;
    return changed;
}

void ControlModel::setProgress(int value) {
    // An unchanged value fires no callback.
    if (ProgressBar1.value == value) return;
    ProgressBar1.value = value;
    if (progressChanged) progressChanged(value);
}

}  // namespace orvex
