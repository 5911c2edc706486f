// The decoded-value table: one row per stored frame with its PacketKind and the values decoded
// from it. A row keeps its frame's 32 bytes, and a value is converted from them when it is read,
// so the table costs 40 bytes a frame however many parameters a packet carries. Where a
// parameter's scan stopped at a frame (a counter out of range), that frame and every later one
// hold no value of it, exactly as if each value had been stored when its scan ran.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "decode/parameter_row.h"
#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex {

struct PacketFamily;

class DecodedTable {
  public:
    // Rows 1..rows, all empty.
    void reset(std::size_t rows);
    std::size_t rowCount() const { return rows_.size(); }

    PacketKind kind(std::size_t row) const { return rows_[row - 1].kind; }
    // The value of an index in a row; an empty value where none was decoded.
    Value value(std::size_t row, ParameterIndex index) const;
    std::string valueText(std::size_t row, ParameterIndex index, char decimalSeparator) const;

    // The row holds a frame of the decoder's packet with these bytes (its kind is set).
    void setFrame(std::size_t row, const PacketFamily& decoder, const FrameBytes& bytes);
    // The scan of index stopped at row: that row and all later ones hold no value of it.
    void stopIndex(ParameterIndex index, std::size_t row);
    static constexpr std::size_t kNotStopped = std::numeric_limits<std::size_t>::max();

    // Room for this many frames of known packets.
    void reserveFrames(std::size_t count) { bytes_.reserve(count); }

  private:
    using Bytes = std::array<std::uint8_t, FrameBytes::kCount>;
    struct Row {
        PacketKind kind = PacketKind::None;
        std::uint32_t frame = 0;  // index into bytes_; meaningful when kind != None
    };
    std::vector<Row> rows_;
    std::vector<Bytes> bytes_;
    std::array<std::size_t, kLastIndex + 1> stopRows_{};
};

}  // namespace orvex
