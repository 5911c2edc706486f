// The packet decoders in dispatch order and the index-to-decoder lookup.
#include <array>

#include "decode/packet_decoder.h"

namespace orvex {

std::span<const PacketDecoder* const> packetDecoders() {
    static const std::array<const PacketDecoder*, 9> decoders = {
        &adcsHousekeepingDecoder(), &adcsSensorsDecoder(), &sunSensorsDecoder(),
        &commStatusDecoder(),       &epsBatteryDecoder(),  &epsPowerBusDecoder(),
        &epsSolarArraysDecoder(),   &obcStatusDecoder(),   &obcErrorCountersDecoder(),
    };
    return decoders;
}

const PacketDecoder* decoderFor(ParameterIndex index) {
    using Table = std::array<const PacketDecoder*, kLastIndex + 1>;
    static const Table table = [] {
        Table t{};
        for (const PacketDecoder* decoder : packetDecoders()) {
            for (const ParameterIndex i : decoder->indices)
                t[static_cast<std::size_t>(i)] = decoder;
        }
        return t;
    }();
    if (index < kFirstIndex || index > kLastIndex) return nullptr;
    return table[static_cast<std::size_t>(index)];
}

}  // namespace orvex
