// Table-driven checks of packet decoder conversions: frame bytes in, value text out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decode/packet_decoder.h"

namespace orvex::test {

using Bytes = std::vector<std::pair<int, std::uint8_t>>;  // byte number 1..32, value

// Sets only the listed bytes, numbered from 1; every other byte keeps what a default FrameBytes
// holds, which the rows with no bytes treat as an all-zero frame.
inline FrameBytes frameWith(const Bytes& bytes) {
    FrameBytes frame;
    for (const auto& [n, value] : bytes) frame.set(n, value);
    return frame;
}

struct TextRow {
    ParameterIndex index;
    Bytes bytes;
    std::string expected;
};

// Each row gets a frame of its own and is compared as text made with the given decimal separator;
// a mismatch names the index but the remaining rows still run.
inline void expectTexts(const PacketFamily& decoder, const std::vector<TextRow>& rows,
                        char separator) {
    for (const TextRow& row : rows) {
        const Value value = convertParameter(decoder, row.index, frameWith(row.bytes));
        EXPECT_EQ(value.valueText(separator), row.expected) << "index " << row.index;
    }
}

}  // namespace orvex::test
