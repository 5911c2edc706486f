// On-board computer packets: the OBC status packet (flags, modes, temperatures, voltages,
// connection-lost times) and the OBC error-counter packet (fourteen 16-bit counters).
#include <array>
#include <cmath>

#include "decode/packet_decoder.h"

namespace orvex {
namespace {

template <ParameterIndex First, ParameterIndex Last>
constexpr std::array<ParameterIndex, Last - First + 1> indexRange() {
    std::array<ParameterIndex, Last - First + 1> indices{};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = First + static_cast<ParameterIndex>(i);
    }
    return indices;
}

constexpr auto kStatusIndices = indexRange<304, 349>();
constexpr auto kErrorCounterIndices = indexRange<350, 363>();

// setText when the bit (7 = most significant) of the byte is 1, clearText when it is 0.
Value flagText(const FrameBytes& bytes, int byte, int bit, const char* setText,
               const char* clearText) {
    return ((bytes.raw(byte) >> bit) & 1) != 0 ? Value::text(setText) : Value::text(clearText);
}

// The flag parameters 305 to 331: byte, bit and the texts for a set and a clear bit.
struct StatusFlag {
    ParameterIndex index;
    int byte;
    int bit;
    const char* setText;
    const char* clearText;
};

constexpr StatusFlag kStatusFlags[] = {
    {305, 9, 7, "OBC-2", "OBC-1"},
    {306, 9, 6, "COM-2", "COM-1"},
    {307, 9, 5, "DEBUG", "NORMAL"},
    {308, 9, 4, "ON", "OFF"},
    {309, 9, 3, "ON", "OFF"},
    {310, 9, 2, "ON", "OFF"},
    {311, 9, 1, "OVERCURR", "OK"},
    {312, 9, 0, "OVERCURR", "OK"},
    {313, 10, 7, "OVERCURR", "OK"},
    {314, 10, 6, "TRUE_", "FALSE_"},
    {315, 10, 5, "TRUE_", "FALSE_"},
    {316, 10, 4, "TRUE_", "FALSE_"},
    {317, 10, 3, "TRUE_", "FALSE_"},
    {318, 10, 2, "TRUE_", "FALSE_"},
    {319, 10, 1, "TRUE_", "FALSE_"},
    {320, 10, 0, "TRUE_", "FALSE_"},
    {321, 11, 7, "TRUE_", "FALSE_"},
    {322, 11, 6, "ENABLED", "DISABLED"},
    {323, 11, 5, "OK", "LOW"},
    {324, 11, 4, "ENABLED", "DISABLED"},
    {325, 11, 3, "ENABLED", "DISABLED"},
    {326, 11, 2, "ON", "OFF"},
    {327, 11, 1, "YES", "NO"},
    {328, 11, 0, "YES", "NO"},
    {329, 12, 7, "YES", "NO"},
    {330, 12, 6, "YES", "NO"},
    {331, 12, 5, "YES", "NO"},
};

Value statusFlag(ParameterIndex index, const FrameBytes& b) {
    for (const StatusFlag& flag : kStatusFlags) {
        if (flag.index == index)
            return flagText(b, flag.byte, flag.bit, flag.setText, flag.clearText);
    }
    return {};
}

int nextOperatingMode(const FrameBytes& b) {
    return b.raw(17) & 0x0F;
}
int currentOperatingMode(const FrameBytes& b) {
    return b.raw(17) >> 4;
}
int lowHighPowerCounter(const FrameBytes& b) {
    return b.raw(18) >> 4;
}

// The low nibble of byte 18; the setting 4 is shown as the word for the fourth cycle.
Value lowHighPowerSetting(const FrameBytes& b) {
    const int setting = b.raw(18) & 0x0F;
    return setting == 4 ? Value::text("4-th cy") : Value::whole(setting);
}

double microcontrollerTemperature(const FrameBytes& b) {
    return b.raw(20) * 250 / 256.0 - 50;
}
double boardTemperature(const FrameBytes& b) {
    return b.raw(21) * 250 / 256.0 - 50;
}
double unregulatedBusVoltage(const FrameBytes& b) {
    return b.raw(22) * 0.01779;
}
double batteryVoltage(const FrameBytes& b) {
    return b.raw(23) * 0.0174 + 0.0818;
}
double antennaSense(const FrameBytes& b) {
    return b.raw(25) * 2.5 / 256;
}
double halfReferenceVoltage(const FrameBytes& b) {
    return b.raw(26) * 2.5 / 256;
}

// Seconds without a link, sent in steps of 256 seconds.
int connectionLostSeconds(const FrameBytes& b, int byte) {
    return b.raw(byte) * 256;
}

// Battery thermistor polynomial of degree 15 over x = raw * 25 / 2560, evaluated term by term
// from the highest power down; a reading of 0 is not special here.
double batteryTemperature(const FrameBytes& b) {
    const double x = b.raw(24) * 25 / 2560.0;
    double t = 425.009428334282 * std::pow(x, 15);
    t = t - 7792.97838941656 * std::pow(x, 14);
    t = t + 64510.3105363728 * std::pow(x, 13);
    t = t - 318757.0495089 * std::pow(x, 12);
    t = t + 1047435.29169465 * std::pow(x, 11);
    t = t - 2414001.3067679 * std::pow(x, 10);
    t = t + 4010630.79439901 * std::pow(x, 9);
    t = t - 4862333.00486424 * std::pow(x, 8);
    t = t + 4306810.09019968 * std::pow(x, 7);
    t = t - 2764115.13882775 * std::pow(x, 6);
    t = t + 1262698.01062565 * std::pow(x, 5);
    t = t - 398987.070376948 * std::pow(x, 4);
    t = t + 83731.0566694368 * std::pow(x, 3);
    t = t - 11123.7233152747 * std::pow(x, 2);
    t = t + 955.662336337726 * x;
    t = t - 82.8914764123053;
    return t;
}

Value convertStatus(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 304:
            return Value::whole(readUInt32LE(b, 5));
        case 332:
            return Value::hexWord(b.raw(14), b.raw(13));
        case 333:
            return Value::whole(readUInt16LE(b, 15));
        case 334:
            return Value::whole(nextOperatingMode(b));
        case 335:
            return Value::whole(currentOperatingMode(b));
        case 336:
            return Value::whole(lowHighPowerCounter(b));
        case 337:
            return lowHighPowerSetting(b);
        case 338:
            return Value::whole(b.raw(19));
        case 339:
            return Value::real(microcontrollerTemperature(b));
        case 340:
            return Value::real(boardTemperature(b));
        case 341:
            return Value::real(unregulatedBusVoltage(b));
        case 342:
            return Value::real(batteryVoltage(b));
        case 343:
            return Value::real(batteryTemperature(b));
        case 344:
            return Value::real(antennaSense(b));
        case 345:
            return Value::real(halfReferenceVoltage(b));
        case 346:
            return Value::whole(connectionLostSeconds(b, 27));  // ADCS
        case 347:
            return Value::whole(connectionLostSeconds(b, 28));  // HK1
        case 348:
            return Value::whole(connectionLostSeconds(b, 29));  // HK2
        case 349:
            return Value::whole(connectionLostSeconds(b, 30));  // HK3
        default:
            return statusFlag(index, b);
    }
}

// Counters 350 to 363 fill bytes 5 to 32, two bytes each, low byte first.
Value convertErrorCounter(ParameterIndex index, const FrameBytes& b) {
    if (index < 350 || index > 363) return {};
    return Value::whole(readUInt16LE(b, 5 + 2 * (index - 350)));
}

constexpr ParameterIndex kStatusCounters[] = {304, 333};

constexpr PacketDecoder kObcStatus{
    "decodeObcStatus", "01", "19", PacketKind::ObcStatus, kStatusIndices, convertStatus,
    kStatusCounters,
};

constexpr PacketDecoder kObcErrorCounters{
    "decodeObcErrorCounters",
    "01",
    "1A",
    PacketKind::ObcErrorCounters,
    kErrorCounterIndices,
    convertErrorCounter,
    kErrorCounterIndices,  // every one a 16-bit counter
};

}  // namespace

const PacketDecoder& obcStatusDecoder() {
    return kObcStatus;
}
const PacketDecoder& obcErrorCountersDecoder() {
    return kObcErrorCounters;
}

}  // namespace orvex
