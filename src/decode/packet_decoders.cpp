// The packets in dispatch order and the lookups derived from their rows.
#include <algorithm>
#include <array>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// One slot per index below kIndexSlots; slots of indices without a row stay nullptr.
struct IndexLookup {
    std::array<const PacketFamily*, kIndexSlots> family{};
    std::array<const ParameterRow*, kIndexSlots> row{};
};

const IndexLookup& indexLookup() {
    // Built once on first use from the dispatch list; if two families had the same index, the
    // later one in packetDecoders would win.
    static const IndexLookup lookup = [] {
        IndexLookup l;
        for (const PacketFamily* family : packetDecoders()) {
            for (const ParameterRow& r : family->rows) {
                // Used as a slot without a range check, so every row index must be below
                // kIndexSlots.
                const auto slot = static_cast<std::size_t>(r.index);
                l.family[slot] = family;
                l.row[slot] = &r;
            }
        }
        return l;
    }();
    return lookup;
}

}  // namespace

// lower_bound needs rows sorted by ascending index; it gives the first row not below index, which
// must then match exactly.
const ParameterRow* PacketFamily::find(ParameterIndex index) const {
    const auto it =
        std::lower_bound(rows.begin(), rows.end(), index,
                         [](const ParameterRow& r, ParameterIndex i) { return r.index < i; });
    return it != rows.end() && it->index == index ? &*it : nullptr;
}

std::span<const PacketFamily* const> packetDecoders() {
    // decoderOfKind returns the first family with a kind in this order.
    static const std::array<const PacketFamily*, 9> decoders = {
        &adcsHousekeepingDecoder(), &adcsSensorsDecoder(), &sunSensorsDecoder(),
        &commStatusDecoder(),       &epsBatteryDecoder(),  &epsPowerBusDecoder(),
        &epsSolarArraysDecoder(),   &obcStatusDecoder(),   &obcErrorCountersDecoder(),
    };
    return decoders;
}

const PacketFamily* decoderFor(ParameterIndex index) {
    // The range check keeps indices above kLastIndex, such as those of the derived parameters, off
    // the arrays.
    if (index < kFirstIndex || index > kLastIndex) return nullptr;
    return indexLookup().family[static_cast<std::size_t>(index)];
}

const ParameterRow* parameterRow(ParameterIndex index) {
    if (index < kFirstIndex || index > kLastIndex) return nullptr;
    return indexLookup().row[static_cast<std::size_t>(index)];
}

const PacketFamily* decoderOfKind(PacketKind kind) {
    for (const PacketFamily* d : packetDecoders()) {
        if (d->kind == kind) return d;
    }
    return nullptr;
}

Value convertParameter(const PacketFamily& family, ParameterIndex index, const FrameBytes& bytes) {
    const ParameterRow* row = parameterRow(index);
    // A row of another family gives an empty value, so a frame is never converted with the rows of
    // a packet it is not.
    if (row == nullptr || decoderFor(index) != &family) return {};
    return row->convert(bytes);
}

}  // namespace orvex
