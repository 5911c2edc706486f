// The layout of a plot workspace: panels, the parameters each shows with their colours, X-Y mode
// and the time range. The desktop program saves it as JSON; batch rendering reads it back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "session/plot_data.h"

namespace orvex {

struct Session;

struct PlotTrace {
    ParameterIndex index = 0;
    std::uint32_t colour = 0;  // 0xRRGGBB
    bool visible = true;
    friend bool operator==(const PlotTrace&, const PlotTrace&) = default;
};

struct PlotPanelLayout {
    std::vector<PlotTrace> traces;
    // X-Y mode: the traces against this parameter instead of against time (0: time).
    ParameterIndex xIndex = 0;
    // Value axes follow the visible data unless the user fixed them to these ranges (one per
    // unit, in the order the units first appear).
    std::vector<TimeRange> fixedValueRanges;
    friend bool operator==(const PlotPanelLayout&, const PlotPanelLayout&) = default;
};

// The time range as the user chose it, so that a workspace made on one log shows the same
// part of another: its whole span, one of its passes, its last hour or day, or fixed times.
enum class RangeKind { wholeLog, pass, lastHour, lastDay, fixed };

struct RangeChoice {
    RangeKind kind = RangeKind::wholeLog;
    std::size_t pass = 0;  // kind pass: 1 for the first
    TimeRange fixed;       // kind fixed
    friend bool operator==(const RangeChoice&, const RangeChoice&) = default;
};

// The span shown for a choice on a log spanning whole with these passes (a pass with a little
// room on both sides, so that its first and last frames are not on the border); nullopt when
// the choice names a pass the log does not have.
std::optional<TimeRange> resolveRange(const RangeChoice& choice, TimeRange whole,
                                      std::span<const TimeRange> passes);

// The span shown for a choice while the log grows: resolved as on a log that ends at the next
// round time after its last frame, about a thirtieth of the span on. Appends before that time
// leave the span as it is, so that a view following the log draws only its traces again; the
// last frame is always inside, short of the end. Fixed times and passes before the last resolve
// as resolveRange gives them.
std::optional<TimeRange> followedRange(const RangeChoice& choice, TimeRange whole,
                                       std::span<const TimeRange> passes);

struct WorkspaceLayout {
    std::vector<PlotPanelLayout> panels;
    RangeChoice range;
    friend bool operator==(const WorkspaceLayout&, const WorkspaceLayout&) = default;
};

// The n-th colour of a palette whose colours stay apart also for colour-blind eyes (Okabe and
// Ito's eight, the yellow last as it is faint on white); it repeats after kTracePaletteSize.
inline constexpr std::size_t kTracePaletteSize = 8;
std::uint32_t traceColour(std::size_t n);
// One panel per unit, in the order the units first appear; indices without a parameter are
// left out.
// Derived parameters of the session (when given) are laid out by their unit as the others are.
WorkspaceLayout layoutForParameters(std::span<const ParameterIndex> indices,
                                    const Session* session = nullptr);

}  // namespace orvex
