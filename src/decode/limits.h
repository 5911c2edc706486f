// Limits of the parameters: red and yellow bounds on numeric values and change alarms on
// counters, with the state each value is in. A value inside [yellow_low, yellow_high] is
// normal; below yellow_low (or above yellow_high) it is yellow, below red_low (above red_high)
// red; a value exactly on a bound is inside it. Texts and hex words have no limit state.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "decode/parameter_row.h"
#include "decode/value.h"

namespace orvex {

enum class LimitState : std::uint8_t { Normal, YellowLow, YellowHigh, RedLow, RedHigh, Changed };

// "normal", "yellow-low", "yellow-high", "red-low", "red-high", "changed".
std::string_view limitStateName(LimitState state);
constexpr bool isRed(LimitState s) {
    return s == LimitState::RedLow || s == LimitState::RedHigh;
}
constexpr bool isLow(LimitState s) {
    return s == LimitState::RedLow || s == LimitState::YellowLow;
}
constexpr bool isHigh(LimitState s) {
    return s == LimitState::RedHigh || s == LimitState::YellowHigh;
}
// Red and a change alarm outrank yellow, yellow outranks normal.
int severity(LimitState state);

struct ParameterLimits {
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;
    bool alarmOnChange = false;  // changes = "alarm"
    std::string comment;

    bool any() const { return redLow || yellowLow || yellowHigh || redHigh || alarmOnChange; }
    // The state of a value against the bounds; previous is the parameter's value in its previous
    // frame (empty for the first), consulted for a change alarm.
    LimitState stateOf(const Value& value, const Value& previous = {}) const;
};

// The number a value is compared as; none for texts, hex words and empty values.
std::optional<double> limitNumber(const Value& value);

// The limits of every index (none where no entry gives any).
class LimitSet {
  public:
    const ParameterLimits* find(ParameterIndex index) const;
    void set(ParameterIndex index, ParameterLimits limits);
    // Entries of other replace this set's entries of the same index.
    void overrideWith(const LimitSet& other);
    bool empty() const;

  private:
    std::array<std::optional<ParameterLimits>, kIndexSlots> entries_{};
    std::map<ParameterIndex, ParameterLimits> derived_;  // limits of derived parameters
};

}  // namespace orvex
