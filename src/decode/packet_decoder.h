// The packet decoders: for each packet kind its type and subtype texts, its PacketKind code, the
// parameter indices it carries and the conversion of a frame's bytes into one parameter's value.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "decode/catalogue.h"
#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex {

struct PacketDecoder {
    std::string_view name;           // e.g. "decodeObcStatus"
    std::string_view packetType;     // columns 8-9, upper case
    std::string_view packetSubtype;  // columns 17-18, upper case
    PacketKind kind;
    std::span<const ParameterIndex> indices;  // ascending
    // The value of one index of this packet; may throw OverflowError through the readers.
    Value (*convert)(ParameterIndex index, const FrameBytes& bytes);
    // The indices read through readUInt16LE / readUInt32LE: the only ones whose conversion can
    // raise (an index outside the decoder's list converts to an empty value).
    std::span<const ParameterIndex> counterIndices;
};

// One per packet family file.
const PacketDecoder& obcStatusDecoder();         // 01/19, kind 11
const PacketDecoder& obcErrorCountersDecoder();  // 01/1A, kind 12
const PacketDecoder& epsBatteryDecoder();        // 02/19, kind 21
const PacketDecoder& epsPowerBusDecoder();       // 02/1A, kind 22
const PacketDecoder& epsSolarArraysDecoder();    // 02/1B, kind 23
const PacketDecoder& commStatusDecoder();        // 03/19, kind 3
const PacketDecoder& adcsHousekeepingDecoder();  // 04/19, kind 41
const PacketDecoder& adcsSensorsDecoder();       // 04/1A, kind 42
const PacketDecoder& sunSensorsDecoder();        // 04/1B, kind 43

// The nine decoders in dispatch order.
std::span<const PacketDecoder* const> packetDecoders();
// The decoder whose packet carries the index, or nullptr (indices 1, 2 and those without entry).
const PacketDecoder* decoderFor(ParameterIndex index);

// Beacon frames: packet type "07", subtype not tested; bytes 5 to 32 are the text.
inline constexpr std::string_view kBeaconType = "07";
// The 28 beacon characters, one byte each, exactly as sent (no byte skipped or replaced).
std::string beaconText(const FrameBytes& bytes);

}  // namespace orvex
