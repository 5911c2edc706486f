// Rows of the decoded-value table and values converted on demand.
#include "decode/decoded_table.h"

#include <algorithm>

#include "decode/packet_decoder.h"

namespace orvex {

void DecodedTable::reset(std::size_t rows) {
    rows_.assign(rows, Row{});
    bytes_.clear();
    bytes_.shrink_to_fit();
    stopRows_.fill(kNotStopped);
}

Value DecodedTable::value(std::size_t row, ParameterIndex index) const {
    const Row& r = rows_[row - 1];
    if (r.kind == PacketKind::None || index < kFirstIndex || index > kLastIndex) return {};
    if (row >= stopRows_[static_cast<std::size_t>(index)]) return {};
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr || family->kind != r.kind) return {};
    FrameBytes frame;
    for (int n = 1; n <= FrameBytes::kCount; ++n) {
        frame.set(n, bytes_[r.frame][static_cast<std::size_t>(n - 1)]);
    }
    try {
        return parameterRow(index)->convert(frame);
    } catch (const ScanError&) {
        return {};  // only a table filled by hand could get here: its scan never wrote the value
    }
}

std::string DecodedTable::valueText(std::size_t row, ParameterIndex index,
                                    char decimalSeparator) const {
    return value(row, index).valueText(decimalSeparator);
}

void DecodedTable::setFrame(std::size_t row, const PacketFamily& decoder, const FrameBytes& bytes) {
    Row& r = rows_[row - 1];
    if (r.kind != PacketKind::None) return;  // the same frame, written again by another scan
    r.kind = decoder.kind;
    r.frame = static_cast<std::uint32_t>(bytes_.size());
    Bytes& stored = bytes_.emplace_back();
    for (int n = 1; n <= FrameBytes::kCount; ++n) {
        stored[static_cast<std::size_t>(n - 1)] = bytes.raw(n);
    }
}

void DecodedTable::stopIndex(ParameterIndex index, std::size_t row) {
    std::size_t& stop = stopRows_[static_cast<std::size_t>(index)];
    stop = std::min(stop, row);
}

}  // namespace orvex
