// Slot layout of the decoded-value table.
#include "decode/decoded_table.h"

#include <algorithm>
#include <array>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

// Position of each index within its decoder's index list; -1 where no decoder carries it.
const std::array<int, 364>& slotPositions() {
    static const std::array<int, 364> positions = [] {
        std::array<int, 364> p;
        p.fill(-1);
        for (const PacketDecoder* d : packetDecoders()) {
            for (std::size_t k = 0; k < d->indices.size(); ++k) {
                p[static_cast<std::size_t>(d->indices[k])] = static_cast<int>(k);
            }
        }
        return p;
    }();
    return positions;
}

const PacketDecoder* decoderOfKind(PacketKind kind) {
    for (const PacketDecoder* d : packetDecoders()) {
        if (d->kind == kind) return d;
    }
    return nullptr;
}

}  // namespace

void DecodedTable::reset(std::size_t rows) {
    rows_.assign(rows, Row{});
    values_.clear();
    values_.shrink_to_fit();
}

const Value& DecodedTable::value(std::size_t row, ParameterIndex index) const {
    static const Value kEmpty{};
    const Row& r = rows_[row - 1];
    if (r.kind == PacketKind::None || index < 1 || index > kLastIndex) return kEmpty;
    const int position = slotPositions()[static_cast<std::size_t>(index)];
    if (position < 0) return kEmpty;
    const PacketDecoder* d = decoderOfKind(r.kind);
    if (d == nullptr || !std::binary_search(d->indices.begin(), d->indices.end(), index)) {
        return kEmpty;
    }
    return values_[r.first + static_cast<std::size_t>(position)];
}

std::string DecodedTable::valueText(std::size_t row, ParameterIndex index,
                                    char decimalSeparator) const {
    return value(row, index).valueText(decimalSeparator);
}

Value* DecodedTable::rowSlots(std::size_t row, const PacketDecoder& decoder) {
    Row& r = rows_[row - 1];
    if (r.kind == PacketKind::None) {
        r.kind = decoder.kind;
        r.first = static_cast<std::uint32_t>(values_.size());
        values_.resize(values_.size() + decoder.indices.size());
    }
    return values_.data() + r.first;
}

void DecodedTable::set(std::size_t row, const PacketDecoder& decoder, ParameterIndex index,
                       const Value& v) {
    const int position = slotPositions()[static_cast<std::size_t>(index)];
    rowSlots(row, decoder)[position] = v;
}

}  // namespace orvex
