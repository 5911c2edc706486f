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

struct WorkspaceLayout {
    std::vector<PlotPanelLayout> panels;
    std::optional<TimeRange> range;  // none: the whole log
    friend bool operator==(const WorkspaceLayout&, const WorkspaceLayout&) = default;
};

// The n-th colour of a palette that stays distinguishable for the first dozen traces.
std::uint32_t traceColour(std::size_t n);
// One panel per unit, in the order the units first appear; indices without a parameter are
// left out.
// Derived parameters of the session (when given) are laid out by their unit as the others are.
WorkspaceLayout layoutForParameters(std::span<const ParameterIndex> indices,
                                    const Session* session = nullptr);

}  // namespace orvex
