// The decoded-value table: one row per stored frame with its PacketKind and the values decoded
// from it. A row holds slots only for the parameters of its own packet, allocated on first write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/catalogue.h"
#include "decode/value.h"

namespace orvex {

struct PacketDecoder;

class DecodedTable {
  public:
    // Rows 1..rows, all empty.
    void reset(std::size_t rows);
    std::size_t rowCount() const { return rows_.size(); }

    PacketKind kind(std::size_t row) const { return rows_[row - 1].kind; }
    // The value of an index in a row; an empty value where none was decoded.
    const Value& value(std::size_t row, ParameterIndex index) const;
    std::string valueText(std::size_t row, ParameterIndex index, char decimalSeparator) const;

    // Writes one value and sets the row's kind.
    void set(std::size_t row, const PacketDecoder& decoder, ParameterIndex index, const Value& v);
    // The row's slots for the decoder's indices, in the decoder's index order (allocated and
    // the kind set on first use).
    Value* rowSlots(std::size_t row, const PacketDecoder& decoder);

    std::size_t valueSlots() const { return values_.size(); }
    // Room for this many value slots, so filling a large table does not copy it over and over.
    void reserveSlots(std::size_t count) { values_.reserve(count); }

  private:
    struct Row {
        PacketKind kind = PacketKind::None;
        std::uint32_t first = 0;  // first slot in values_; meaningful when kind != None
    };
    std::vector<Row> rows_;
    std::vector<Value> values_;
};

}  // namespace orvex
