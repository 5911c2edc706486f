// The packet families in dispatch order, the lookup of a parameter's row and packet, and the
// beacon text. Each family's rows live in its own file (obc_decoder.cpp, eps_decoder.cpp,
// comm_decoder.cpp, adcs_decoder.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "decode/parameter_row.h"

namespace orvex {

// One per packet, defined in its family's file.
const PacketFamily& obcStatusDecoder();         // 01/19, kind 11
const PacketFamily& obcErrorCountersDecoder();  // 01/1A, kind 12
const PacketFamily& epsBatteryDecoder();        // 02/19, kind 21
const PacketFamily& epsPowerBusDecoder();       // 02/1A, kind 22
const PacketFamily& epsSolarArraysDecoder();    // 02/1B, kind 23
const PacketFamily& commStatusDecoder();        // 03/19, kind 3
const PacketFamily& adcsHousekeepingDecoder();  // 04/19, kind 41
const PacketFamily& adcsSensorsDecoder();       // 04/1A, kind 42
const PacketFamily& sunSensorsDecoder();        // 04/1B, kind 43

// The nine packets in dispatch order.
std::span<const PacketFamily* const> packetDecoders();
// The packet that carries the index, or nullptr (indices 1, 2 and those without a row).
const PacketFamily* decoderFor(ParameterIndex index);
// The row of the index, or nullptr.
const ParameterRow* parameterRow(ParameterIndex index);
// The packet of a decoded row's kind, or nullptr for None.
const PacketFamily* decoderOfKind(PacketKind kind);

// The value of one index of a packet's frame; empty for an index the packet does not carry.
// May throw OverflowError for a counter.
Value convertParameter(const PacketFamily& family, ParameterIndex index, const FrameBytes& bytes);

// Beacon frames: packet type "07", subtype not tested; bytes 5 to 32 are the text.
inline constexpr std::string_view kBeaconType = "07";
// The 28 beacon characters, one byte each, exactly as sent (no byte skipped or replaced).
std::string beaconText(const FrameBytes& bytes);

}  // namespace orvex
