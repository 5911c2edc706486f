// Default colours and the one-panel-per-unit layout of a list of parameters.
#include "session/plot_workspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "decode/catalogue.h"
#include "session/session.h"

namespace orvex {

std::uint32_t traceColour(std::size_t n) {
    static constexpr std::array<std::uint32_t, kTracePaletteSize> kPalette = {
        0x0072B2, 0xE69F00, 0x009E73, 0xD55E00, 0xCC79A7, 0x56B4E9, 0x000000, 0xF0E442};
    // The palette repeats: n equal to the palette size gets the first colour again.
    return kPalette[n % kPalette.size()];
}

std::optional<TimeRange> resolveRange(const RangeChoice& choice, TimeRange whole,
                                      std::span<const TimeRange> passes) {
    switch (choice.kind) {
        case RangeKind::wholeLog:
            return whole;
        case RangeKind::pass: {
            // Pass numbers are 1-based; 0 or a number beyond the list yields no range.
            if (choice.pass < 1 || choice.pass > passes.size()) return std::nullopt;
            const TimeRange p = passes[choice.pass - 1];
            // Pads each side by 30 s or 3% of the pass, whichever is larger: a pass 1000..2000
            // becomes 970..2030.
            const double pad = std::max(30.0, (p.to - p.from) * 0.03);
            return TimeRange{p.from - pad, p.to + pad};
        }
        case RangeKind::lastHour:
            // Anchored at the log's last time, so this may start before the log does.
            return TimeRange{whole.to - 3600, whole.to};
        case RangeKind::lastDay:
            return TimeRange{whole.to - 86400, whole.to};
        case RangeKind::fixed:
            return choice.fixed;
    }
    return whole;
}

namespace {

// A step of the followed end: the largest round time (seconds, minutes, hours, then whole days
// of 1, 2 or 5 times a power of ten) not above `ideal`, and a second at least.
double roundTimeStep(double ideal) {
    static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
    constexpr double kDay = 86400;
    // Written negated so NaN also takes this branch and gets 1 s, the smallest step, as any ideal
    // below 1 does.
    if (!(ideal >= kDay)) {
        double step = kSteps[0];
        for (const double s : kSteps)
            if (s <= ideal) step = s;
        return step;
    }
    double decade = kDay;
    while (decade * 10 <= ideal) decade *= 10;
    for (const double m : {5.0, 2.0})
        if (decade * m <= ideal) return decade * m;
    return decade;
}

constexpr double kFollowedSteps = 32;

}  // namespace

std::optional<TimeRange> followedRange(const RangeChoice& choice, TimeRange whole,
                                       std::span<const TimeRange> passes) {
    const std::optional<TimeRange> exact = resolveRange(choice, whole, passes);
    // Fixed ranges and any pass but the last never follow new data.
    if (!exact || choice.kind == RangeKind::fixed) return exact;
    if (choice.kind == RangeKind::pass && choice.pass != passes.size()) return exact;
    const double step = roundTimeStep((exact->to - exact->from) / kFollowedSteps);
    // Rounds the end up to the next step boundary strictly past the last time. Last hour with
    // whole.to = 1000: 3600 / 32 = 112.5 gives step 60 and end 1020, so the view only moves when
    // data crosses a step.
    const double end = (std::floor(whole.to / step) + 1) * step;
    std::vector<TimeRange> grown(passes.begin(), passes.end());
    // The last pass is stretched to the same end, so choosing it follows like the whole log, with
    // padding from the stretched length.
    if (!grown.empty()) grown.back().to = std::max(grown.back().to, end);
    return resolveRange(choice, {whole.from, end}, grown);
}

WorkspaceLayout layoutForParameters(std::span<const ParameterIndex> indices,
                                    const Session* session) {
    WorkspaceLayout layout;
    std::vector<std::string_view> units;
    std::size_t traces = 0;
    for (ParameterIndex index : indices) {
        const ParameterEntry* entry = findParameter(index);
        const DerivedDefinition* derived =
            session != nullptr ? findDerived(*session, index) : nullptr;
        // Indices known neither to the catalogue nor as derived (always the case without a
        // session) get no trace; a derived definition's unit wins.
        if (entry == nullptr && derived == nullptr) continue;
        const std::string_view unit = derived != nullptr ? derived->unit : entry->unit;
        std::size_t panel = 0;
        while (panel < units.size() && units[panel] != unit) ++panel;
        if (panel == units.size()) {
            units.push_back(unit);
            layout.panels.emplace_back();
        }
        // The counter grows only for kept traces, so colours run consecutively across panels.
        layout.panels[panel].traces.push_back({index, traceColour(traces++), true});
    }
    return layout;
}

}  // namespace orvex
