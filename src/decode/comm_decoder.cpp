// Communications packet (packet counters, RSSI, COM board temperature) and the text beacon.
#include "decode/conversions.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

using namespace conversions;

// Readings below 230 convert to dBm; 230 and above are passed through unconverted.
constexpr auto rssiLevel = [](const auto& b) {
    const auto reading = b.raw(13);
    if (reading < 230) return real((reading - 230) / 1.75);
    return whole(reading);
};

// clang-format off
constexpr ParameterRow kCommRows[] = {
    {288, "Telemetry Packet Counter", "", kPageComm, bytes(5, 4), conversion<[](const auto& b) { return whole(readUInt32LE(b, 5)); }>, kCounter},
    {289, "Telecommand Packet Counter", "", kPageComm, bytes(9, 4), conversion<[](const auto& b) { return whole(readUInt32LE(b, 9)); }>, kCounter},
    {290, "RSSI Level", "dBm", kPageComm, bytes(13), conversion<rssiLevel>},
    {291, "COM Board Temp.", "deg C", kPageComm, bytes(14), conversion<[](const auto& b) { return whole(b.raw(14) - 64); }>},
};
// clang-format on

static_assert(wellFormedRows(kCommRows) && std::size(kCommRows) == 4);

constexpr PacketFamily kCommStatus{"decodeCommStatus", "03", "19", PacketKind::Comm, kCommRows};

constexpr int kBeaconFirstByte = 5;

}  // namespace

const PacketFamily& commStatusDecoder() {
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
