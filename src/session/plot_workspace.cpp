// Default colours and the one-panel-per-unit layout of a list of parameters.
#include "session/plot_workspace.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "decode/catalogue.h"
#include "session/session.h"

namespace orvex {

std::uint32_t traceColour(std::size_t n) {
    static constexpr std::array<std::uint32_t, kTracePaletteSize> kPalette = {
        0x0072B2, 0xE69F00, 0x009E73, 0xD55E00, 0xCC79A7, 0x56B4E9, 0x000000, 0xF0E442};
    return kPalette[n % kPalette.size()];
}

std::optional<TimeRange> resolveRange(const RangeChoice& choice, TimeRange whole,
                                      std::span<const TimeRange> passes) {
    switch (choice.kind) {
        case RangeKind::wholeLog:
            return whole;
        case RangeKind::pass: {
            if (choice.pass < 1 || choice.pass > passes.size()) return std::nullopt;
            const TimeRange p = passes[choice.pass - 1];
            const double pad = std::max(30.0, (p.to - p.from) * 0.03);
            return TimeRange{p.from - pad, p.to + pad};
        }
        case RangeKind::lastHour:
            return TimeRange{whole.to - 3600, whole.to};
        case RangeKind::lastDay:
            return TimeRange{whole.to - 86400, whole.to};
        case RangeKind::fixed:
            return choice.fixed;
    }
    return whole;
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
        if (entry == nullptr && derived == nullptr) continue;
        const std::string_view unit = derived != nullptr ? derived->unit : entry->unit;
        std::size_t panel = 0;
        while (panel < units.size() && units[panel] != unit) ++panel;
        if (panel == units.size()) {
            units.push_back(unit);
            layout.panels.emplace_back();
        }
        layout.panels[panel].traces.push_back({index, traceColour(traces++), true});
    }
    return layout;
}

}  // namespace orvex
