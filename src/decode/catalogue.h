// The parameter catalogue: the 136 telemetry parameters with caption, unit, tab page and the
// packet that carries them, gathered from the packet families' rows.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "decode/parameter_row.h"

namespace orvex {

struct ParameterEntry {
    ParameterIndex index;
    std::string_view caption;
    std::string_view unit;
    std::string_view tabPage;
    std::string_view packetType;     // columns 8-9, e.g. "02"
    std::string_view packetSubtype;  // columns 17-18, e.g. "1B"
    PacketKind kind;
};

inline constexpr std::size_t kParameterCount = 136;

// All 136 entries in ascending index order.
std::span<const ParameterEntry> parameterCatalogue();
// The entry of an index, or nullptr when the index has none.
const ParameterEntry* findParameter(ParameterIndex index);
// The parameter indices as ranges: "33-38, 41-43, ...", for messages that name them.
std::string parameterIndexRanges();

}  // namespace orvex
