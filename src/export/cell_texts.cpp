// Cell texts kept by the bytes they were converted from.
#include "export/cell_texts.h"

#include <algorithm>
#include <cstring>

namespace orvex {

void appendCellText(std::string_view text, char separator, bool quote, TextBlock& out) {
    if (!quote || text.find(separator) == std::string_view::npos) {
        out.append(text);
        return;
    }
    char* const start = out.room(2 * text.size() + 2);
    char* at = start;
    *at++ = '"';
    for (const char c : text) {
        if (c == '"') *at++ = '"';
        *at++ = c;
    }
    *at++ = '"';
    out.grow(static_cast<std::size_t>(at - start));
}

ColumnTexts::ColumnTexts(const DecodedTable& table, const ParameterRow& row, char separator,
                         ValueTextCache& values)
    : table_(table),
      row_(row),
      stopRow_(table.stopRow(row.index)),
      separator_(separator),
      quote_(separator == values.separator()),
      keyed_(row.reads.count <= 4),
      values_(values),
      slots_(keyed_ ? std::make_unique<Slot[]>(std::size_t{1} << kSlotBits) : nullptr) {}

std::uint32_t ColumnTexts::keyOf(const FrameBytes& bytes) const {
    std::uint32_t key = 0;
    for (int n = row_.reads.first; n < row_.reads.first + row_.reads.count; ++n) {
        key = key << 8 | (bytes.raw(n) & row_.reads.mask);
    }
    return key;
}

void ColumnTexts::write(std::size_t row, const FrameBytes& bytes, TextBlock& out) {
    if (row >= stopRow_) return;  // the parameter's scan stopped before this row
    if (!keyed_) {
        convert(row, out, nullptr, 0);
        return;
    }
    const std::uint32_t key = keyOf(bytes);
    // Mixed: the byte that varies most may be any of those read.
    Slot& slot = slots_[(key * 0x9E3779B1u) >> (32 - kSlotBits)];
    if (slot.key != key || !slot.filled) {
        convert(row, out, &slot, key);
        return;
    }
    // A fixed size: a few moves whatever the length; only the text's own bytes are kept.
    std::memcpy(out.room(kSlotText), slot.text, kSlotText);
    out.grow(slot.length);
}

void ColumnTexts::convert(std::size_t row, TextBlock& out, Slot* slot, std::uint32_t key) {
    const std::size_t start = out.size();
    const Value value = table_.valueInRow(row, row_);
    if (value.type() == Value::Type::Real && !quote_) {
        // Written straight in: a column whose bytes missed its slot rarely finds the number in
        // the formatter's own cache either.
        char* const at = out.room(kNumberTextMax);
        out.grow(
            static_cast<std::size_t>(writeRealText(value.asReal(), values_.separator(), at) - at));
    } else {
        appendCellText(values_.text(value), separator_, quote_, out);
    }
    const std::size_t length = out.size() - start;
    if (slot != nullptr && length <= kSlotText) {
        std::memcpy(slot->text, out.view().data() + start, length);
        slot->length = static_cast<std::uint8_t>(length);
        slot->key = key;
        slot->filled = true;
    }
}

}  // namespace orvex
