// Communications packet (packet counters, RSSI, COM board temperature) and the text beacon.
#include <array>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

constexpr std::array<ParameterIndex, 4> kCommIndices = {288, 289, 290, 291};

// Readings below 230 convert to dBm; 230 and above are passed through unconverted.
Value rssiLevel(const FrameBytes& b) {
    const int reading = b.raw(13);
    if (reading < 230) return Value::real((reading - 230) / 1.75);
    return Value::whole(reading);
}

int boardTemperature(const FrameBytes& b) {
    return b.raw(14) - 64;
}

Value convertComm(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 288:
            return Value::whole(readUInt32LE(b, 5));  // telemetry packets
        case 289:
            return Value::whole(readUInt32LE(b, 9));  // telecommand packets
        case 290:
            return rssiLevel(b);
        case 291:
            return Value::whole(boardTemperature(b));
        default:
            return {};
    }
}

constexpr ParameterIndex kCommCounters[] = {288, 289};

constexpr PacketDecoder kCommStatus{
    "decodeCommStatus", "03", "19", PacketKind::Comm, kCommIndices, convertComm, kCommCounters,
};

constexpr int kBeaconFirstByte = 5;

}  // namespace

const PacketDecoder& commStatusDecoder() {
    return kCommStatus;
}

std::string beaconText(const FrameBytes& bytes) {
    std::string text;
    text.reserve(FrameBytes::kCount - kBeaconFirstByte + 1);
    for (int n = kBeaconFirstByte; n <= FrameBytes::kCount; ++n) {
        text.push_back(static_cast<char>(bytes.raw(n)));
    }
    return text;
}

}  // namespace orvex
