// Default colours and the one-panel-per-unit layout of a list of parameters.
#include "session/plot_workspace.h"

#include <array>
#include <string_view>

#include "decode/catalogue.h"
#include "session/session.h"

namespace orvex {

std::uint32_t traceColour(std::size_t n) {
    static constexpr std::array<std::uint32_t, 12> kPalette = {
        0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B,
        0xE377C2, 0x17BECF, 0x7F7F7F, 0xBCBD22, 0x393B79, 0xAD494A};
    return kPalette[n % kPalette.size()];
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
