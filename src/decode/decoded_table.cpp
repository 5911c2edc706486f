// Rows of the decoded-value table and values converted on demand.
#include "decode/decoded_table.h"

#include <algorithm>

#include "decode/packet_decoder.h"

namespace orvex {

// Rows start as PacketKind::None, and the table keeps the store's byte column so that values are
// converted from those bytes when read.
void DecodedTable::reset(const FrameStore& frames) {
    kinds_.assign(frames.count(), static_cast<std::int8_t>(PacketKind::None));
    // Releases capacity that an earlier, longer log left.
    kinds_.shrink_to_fit();
    bytes_ = frames.byteColumn();
    // No index starts stopped: kNotStopped is above any row.
    stopRows_.fill(kNotStopped);
}

Value DecodedTable::value(std::size_t row, ParameterIndex index) const {
    const PacketKind k = kind(row);
    if (k == PacketKind::None || index < kFirstIndex || index > kLastIndex) return {};
    // The stop row itself is empty too: a scan stopped at row 5 leaves rows 5, 6 and on without
    // this index.
    if (row >= stopRows_[static_cast<std::size_t>(index)]) return {};
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr || family->kind != k) return {};
    try {
        // Rows count from 1, the byte column from 0.
        return parameterRow(index)->convert((*bytes_)[row - 1]);
    } catch (const ScanError&) {
        return {};  // only a table filled by hand could get here: its scan never wrote the value
    }
}

Value DecodedTable::valueInRow(std::size_t row, const ParameterRow& r) const {
    // Skips the kind and range checks of value, which the caller vouches for.
    if (row >= stopRows_[static_cast<std::size_t>(r.index)]) return {};
    try {
        return r.convert((*bytes_)[row - 1]);
    } catch (const ScanError&) {
        return {};
    }
}

bool DecodedTable::hasValue(std::size_t row, ParameterIndex index) const {
    const PacketKind k = kind(row);
    if (k == PacketKind::None || index < kFirstIndex || index > kLastIndex) return false;
    if (row >= stopRows_[static_cast<std::size_t>(index)]) return false;
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr || family->kind != k) return false;
    // Only a counter's conversion fails, and exactly where the counter stops its scan.
    return !parameterRow(index)->stopsScan((*bytes_)[row - 1]);
}

std::string DecodedTable::valueText(std::size_t row, ParameterIndex index,
                                    char decimalSeparator) const {
    return value(row, index).valueText(decimalSeparator);
}

void DecodedTable::setFrame(std::size_t row, const PacketFamily& family) {
    std::int8_t& k = kinds_[row - 1];
    // The first packet set on a row stays; later calls leave it.
    if (k == static_cast<std::int8_t>(PacketKind::None)) k = static_cast<std::int8_t>(family.kind);
}

void DecodedTable::stopIndex(ParameterIndex index, std::size_t row) {
    std::size_t& stop = stopRows_[static_cast<std::size_t>(index)];
    // Keeps the earliest stop: stops at 8 then 5 leave 5, and a later 12 leaves 5.
    stop = std::min(stop, row);
}

}  // namespace orvex
