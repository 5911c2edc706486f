// The catalogue built once from the packet families' rows, with an index-to-entry lookup.
#include "decode/catalogue.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// byIndex points into entries. Those pointers survive the return from buildCatalogue because
// moving a vector keeps its elements in place, and entries is not changed after the pointers are
// set.
struct Catalogue {
    std::vector<ParameterEntry> entries;
    std::array<const ParameterEntry*, kIndexSlots> byIndex{};
};

Catalogue buildCatalogue() {
    Catalogue c;
    for (const PacketFamily* family : packetDecoders()) {
        for (const ParameterRow& r : family->rows) {
            c.entries.push_back({r.index, r.caption, r.unit, r.page, family->packetType,
                                 family->packetSubtype, family->kind});
        }
    }
    // After sorting, entries is in ascending index order, as parameterCatalogue promises.
    std::sort(c.entries.begin(), c.entries.end(),
              [](const ParameterEntry& a, const ParameterEntry& b) { return a.index < b.index; });
    for (const ParameterEntry& e : c.entries) {
        const ParameterEntry*& slot = c.byIndex[static_cast<std::size_t>(e.index)];
        // Two packets claiming one index would make dispatch ambiguous.
        if (slot != nullptr) throw std::logic_error("parameter index in two packets");
        slot = &e;
    }
    // This catches a family missing from packetDecoders or a row too many.
    if (c.entries.size() != kParameterCount) throw std::logic_error("catalogue size");
    return c;
}

const Catalogue& catalogue() {
    // Built on first use; if building throws, the exception reaches the caller and the next call
    // tries again.
    static const Catalogue c = buildCatalogue();
    return c;
}

}  // namespace

std::span<const ParameterEntry> parameterCatalogue() {
    return catalogue().entries;
}

const ParameterEntry* findParameter(ParameterIndex index) {
    // Out-of-range indices must return here, before they reach the array.
    if (index < kFirstIndex || index > kLastIndex) return nullptr;
    return catalogue().byIndex[static_cast<std::size_t>(index)];
}

std::string parameterIndexRanges() {
    std::string text;
    const auto catalogue = parameterCatalogue();
    // Runs of consecutive indices are joined. For example, 193-198 followed by 201-203 gives
    // "193-198, 201-203", and a lone index appears as a single number.
    for (std::size_t i = 0; i < catalogue.size();) {
        std::size_t j = i;
        while (j + 1 < catalogue.size() && catalogue[j + 1].index == catalogue[j].index + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(catalogue[i].index);
        if (j > i) text.append("-").append(std::to_string(catalogue[j].index));
        i = j + 1;
    }
    return text;
}

}  // namespace orvex
