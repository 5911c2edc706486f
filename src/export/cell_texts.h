// The text of an exported value kept by the raw bytes it was converted from: a parameter's value
// depends only on the bytes its row reads, and a reading repeats few byte patterns, so most cells
// are copied from a small table instead of being converted and formatted again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "decode/decoded_table.h"
#include "decode/value.h"
#include "export/row_text.h"

namespace orvex {

// Cells of one column: the value texts of one parameter as a CSV writer puts them, each quoted
// where it holds the field separator.
class ColumnTexts {
  public:
    // values formats what the table does not hold yet; it must outlive this.
    ColumnTexts(const DecodedTable& table, const ParameterRow& row, char separator,
                ValueTextCache& values);

    // Appends the cell of a row holding a frame of the column's packet (its bytes given);
    // nothing for a row without a value.
    void write(std::size_t row, const FrameBytes& bytes, TextBlock& out);

  private:
    static constexpr std::size_t kSlotText = kNumberTextMax;  // every number text fits
    static constexpr unsigned kSlotBits = 8;
    struct Slot {
        std::uint32_t key = 0;  // the bytes read, the first most significant
        std::uint8_t length = 0;
        bool filled = false;
        char text[kSlotText];
    };

    std::uint32_t keyOf(const FrameBytes& bytes) const;
    // Appends the value's text, formatted; kept in slot (when given and it fits) under key.
    void convert(std::size_t row, TextBlock& out, Slot* slot, std::uint32_t key);

    const DecodedTable& table_;
    const ParameterRow& row_;
    std::size_t stopRow_;
    char separator_;
    bool quote_;  // the value texts' decimal separator is the field separator
    bool keyed_;  // the row reads at most four bytes
    ValueTextCache& values_;
    std::unique_ptr<Slot[]> slots_;
};

// Appends text as one cell, in quotes (with quotes doubled) when quote is set and the text holds
// the separator.
void appendCellText(std::string_view text, char separator, bool quote, TextBlock& out);

}  // namespace orvex
