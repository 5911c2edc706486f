// The decoded-value table: one row per stored frame with its PacketKind. A row's values are
// converted from its frame's bytes, read from the frame store's byte column, when they are read,
// so the table costs one byte a frame however many parameters a packet carries. Where a
// parameter's scan stopped at a frame (a counter out of range), that frame and every later one
// hold no value of it, exactly as if each value had been stored when its scan ran.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "decode/parameter_row.h"
#include "decode/value.h"
#include "ingest/frame_store.h"

namespace orvex {

class DecodedTable {
  public:
    // One empty row per frame of the store, whose bytes the values are read from.
    void reset(const FrameStore& frames);
    std::size_t rowCount() const { return kinds_.size(); }
    // Empty rows for the frames appended to the store since (a followed log grows).
    void growTo(std::size_t rows) {
        kinds_.resize(rows, static_cast<std::int8_t>(PacketKind::None));
    }
    // The row at which the scan of index stopped, or kNotStopped.
    std::size_t stopRow(ParameterIndex index) const {
        return stopRows_[static_cast<std::size_t>(index)];
    }

    PacketKind kind(std::size_t row) const { return static_cast<PacketKind>(kinds_[row - 1]); }
    // The kinds of all rows, row 1 first: a scan for one packet's rows compares them in bulk.
    const std::int8_t* kindColumn() const { return kinds_.data(); }
    // The value of an index in a row; an empty value where none was decoded.
    Value value(std::size_t row, ParameterIndex index) const;
    // value(row, r.index) for a row the caller knows to hold a frame of r's packet: what an
    // export that filters its rows by kind reads without looking the index up again.
    Value valueInRow(std::size_t row, const ParameterRow& r) const;
    // True when value(row, index) is not empty; found without converting the value.
    bool hasValue(std::size_t row, ParameterIndex index) const;
    std::string valueText(std::size_t row, ParameterIndex index, char decimalSeparator) const;

    // The row holds a frame of the packet (its kind is set unless it already was).
    void setFrame(std::size_t row, const PacketFamily& family);
    // Sets the kind of a row outright (the decode pass fills disjoint ranges from two threads).
    void setKind(std::size_t row, PacketKind kind) {
        kinds_[row - 1] = static_cast<std::int8_t>(kind);
    }
    // The scan of index stopped at row: that row and all later ones hold no value of it.
    void stopIndex(ParameterIndex index, std::size_t row);
    static constexpr std::size_t kNotStopped = std::numeric_limits<std::size_t>::max();

  private:
    std::vector<std::int8_t> kinds_;
    std::shared_ptr<const ByteColumn> bytes_;
    std::array<std::size_t, kIndexSlots> stopRows_{};
};

}  // namespace orvex
