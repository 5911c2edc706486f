// Limit states of values and the limit set's entries.
#include "decode/limits.h"

namespace orvex {

// Turns a parameter's value into a limit state and keeps the limits of each index. stateOf
// compares the number from limitNumber against the red bounds first, then a change alarm against
// the previous frame's whole value, then the yellow bounds; the first match wins. LimitSet keeps
// indices up to kLastIndex in one array slot each and higher indices in a map. find treats an
// entry with no bound and no alarm as absent, which is how an empty table removes an entry.
std::string_view limitStateName(LimitState state) {
    switch (state) {
        case LimitState::Normal:
            return "normal";
        case LimitState::YellowLow:
            return "yellow-low";
        case LimitState::YellowHigh:
            return "yellow-high";
        case LimitState::RedLow:
            return "red-low";
        case LimitState::RedHigh:
            return "red-high";
        case LimitState::Changed:
            return "changed";
    }
    // Reached only for a value outside the enumerators, which then reads as normal.
    return "normal";
}

int severity(LimitState state) {
    if (state == LimitState::Normal) return 0;
    if (state == LimitState::YellowLow || state == LimitState::YellowHigh) return 1;
    // Red states and Changed both give 2, so a change alarm ranks with red.
    return 2;
}

std::optional<double> limitNumber(const Value& value) {
    switch (value.type()) {
        case Value::Type::Whole:
            return static_cast<double>(value.asWhole());
        case Value::Type::Real:
            return value.asReal();
        default:
            return std::nullopt;
    }
}

LimitState ParameterLimits::stateOf(const Value& value, const Value& previous) const {
    const std::optional<double> v = limitNumber(value);
    if (!v) return LimitState::Normal;
    // Red is tested before yellow, so with red_low 3.0 and yellow_low 3.3 a value of 2.9 is
    // red-low; the strict < keeps exactly 3.0 out of red.
    if (redLow && *v < *redLow) return LimitState::RedLow;
    if (redHigh && *v > *redHigh) return LimitState::RedHigh;
    // Both values must be whole; the empty default previous of a first frame never raises a
    // change.
    if (alarmOnChange && value.type() == Value::Type::Whole &&
        previous.type() == Value::Type::Whole && previous.asWhole() != value.asWhole()) {
        return LimitState::Changed;
    }
    if (yellowLow && *v < *yellowLow) return LimitState::YellowLow;
    if (yellowHigh && *v > *yellowHigh) return LimitState::YellowHigh;
    return LimitState::Normal;
}

const ParameterLimits* LimitSet::find(ParameterIndex index) const {
    if (const auto d = derived_.find(index); d != derived_.end()) {
        // An index found in the map is not looked up in the array, even when its limits are empty.
        return d->second.any() ? &d->second : nullptr;
    }
    if (index < kFirstIndex || index > kLastIndex) return nullptr;
    const auto& e = entries_[static_cast<std::size_t>(index)];
    return e && e->any() ? &*e : nullptr;
}

void LimitSet::set(ParameterIndex index, ParameterLimits limits) {
    if (index > kLastIndex) {
        derived_[index] = std::move(limits);
        return;
    }
    entries_[static_cast<std::size_t>(index)] = std::move(limits);
}

void LimitSet::overrideWith(const LimitSet& other) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Only present entries replace; an empty-table entry is present with no bounds, so it
        // replaces the shipped one and find then gives nullptr.
        if (other.entries_[i]) entries_[i] = other.entries_[i];
    }
    for (const auto& [index, l] : other.derived_) derived_[index] = l;
}

bool LimitSet::empty() const {
    for (const auto& [index, l] : derived_) {
        if (l.any()) return false;
    }
    // Goes through find so that entries without any bound count as empty.
    for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
        if (find(i) != nullptr) return false;
    }
    return true;
}

}  // namespace orvex
