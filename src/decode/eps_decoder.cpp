// Electrical power system packets: battery, power buses with load switches, and solar arrays.
// All three open with a 32-bit timer counter (bytes 5-8), a status byte (9) and a channel-status
// word (bytes 10-11, shown high byte first); one byte per analogue channel follows.
#include <array>
#include <cmath>

#include "decode/housekeeping_head.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

constexpr std::array<ParameterIndex, 9> kBatteryIndices = {33, 34, 35, 36, 37, 38, 41, 42, 43};
constexpr std::array<ParameterIndex, 14> kPowerBusIndices = {65, 66, 67, 68, 69, 70, 71,
                                                             72, 73, 74, 75, 78, 79, 80};
constexpr std::array<ParameterIndex, 22> kSolarArrayIndices = {
    96,  97,  98,  99,  100, 101, 102, 103, 104, 106, 107,
    108, 109, 110, 111, 112, 113, 114, 115, 118, 119, 120};

// --- battery packet ---

double batteryVoltage(const FrameBytes& b) {
    return b.raw(11) * 0.018 - 0.0668;
}

// A zero reading shows as 0, not as -50.
double batteryBoardTemperature(const FrameBytes& b) {
    if (b.raw(16) == 0) return 0;
    return b.raw(16) * 1.0026 - 50;
}

double battery7rCurrent(const FrameBytes& b) {
    return b.raw(14) * 4.5998 - 16.517;
}
double batteryChargeCurrent(const FrameBytes& b) {
    return b.raw(13) * 6.0724 - 32.461;
}
double mabCurrent(const FrameBytes& b) {
    return (b.raw(15) - 2) * 9.76;
}

// Battery thermistor polynomial of degree 15 over x = raw * 25 / 2560, evaluated term by term
// from the highest power down; a zero reading shows as 0.
double batteryTemperature(const FrameBytes& b) {
    const double x = b.raw(12) * 25 / 2560.0;
    if (x == 0) return 0;
    double t = 463.766194623751 * std::pow(x, 15);
    t = t - 8465.59428727934 * std::pow(x, 14);
    t = t + 69861.4061783976 * std::pow(x, 13);
    t = t - 344595.531081201 * std::pow(x, 12);
    t = t + 1131788.28267938 * std::pow(x, 11);
    t = t - 2609945.12599817 * std::pow(x, 10);
    t = t + 4342122.22611369 * std::pow(x, 9);
    t = t - 5273276.98115527 * std::pow(x, 8);
    t = t + 4677714.32565356 * std::pow(x, 7);
    t = t - 3003680.59327828 * std::pow(x, 6);
    t = t + 1370358.2404721 * std::pow(x, 5);
    t = t - 431291.546723671 * std::pow(x, 4);
    t = t + 89823.031968974 * std::pow(x, 3);
    t = t - 11778.7478792057 * std::pow(x, 2);
    t = t + 989.375511509686 * std::pow(x, 1);
    t = t - 83.2009212355034;
    return t;
}

Value convertBattery(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 33:
            return Value::real(batteryVoltage(b));
        case 34:
            return Value::real(batteryBoardTemperature(b));
        case 35:
            return Value::real(battery7rCurrent(b));
        case 36:
            return Value::real(batteryTemperature(b));
        case 37:
            return Value::real(batteryChargeCurrent(b));
        case 38:
            return Value::real(mabCurrent(b));
        case 41:
            return headChannelStatus(b);
        case 42:
            return headStatus(b);
        case 43:
            return headTimerCounter(b);
        default:
            return {};
    }
}

// --- power bus packet ---

// The 3V3 rails and the regulated bus share the gain and an offset of three millionths of a volt.
double railVoltage(const FrameBytes& b, int byte) {
    return b.raw(byte) * 0.0177 + 3 * std::pow(10.0, -6);
}

double unregulatedBusVoltage(const FrameBytes& b) {
    return b.raw(12) * 0.0177 + 0.0006;
}
double adcsSwitchCurrent(const FrameBytes& b) {
    return b.raw(21) * 2.7738 - 11.989;
}
double hkSwitchCurrent(const FrameBytes& b) {
    return b.raw(20) * 1.3354 - 6.2267;
}
double obc2SwitchCurrent(const FrameBytes& b) {
    return b.raw(17) * 0.8809 - 4.4264;
}
double obc1SwitchCurrent(const FrameBytes& b) {
    return b.raw(16) * 0.8839 - 4.3463;
}
double com1SwitchCurrent(const FrameBytes& b) {
    return b.raw(18) * 2.5215 - 10.88;
}
double com2SwitchCurrent(const FrameBytes& b) {
    return b.raw(19) * 2.5335 - 13.063;
}

// Board and panel temperature sensors share one linear law.
double linearTemperature(const FrameBytes& b, int byte) {
    return b.raw(byte) * 1.02 - 50;
}

Value convertPowerBus(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 65:
            return Value::real(railVoltage(b, 14));  // 3V3-A
        case 66:
            return Value::real(railVoltage(b, 15));  // 3V3-B
        case 67:
            return Value::real(adcsSwitchCurrent(b));
        case 68:
            return Value::real(hkSwitchCurrent(b));
        case 69:
            return Value::real(railVoltage(b, 13));  // regulated bus
        case 70:
            return Value::real(unregulatedBusVoltage(b));
        case 71:
            return Value::real(obc2SwitchCurrent(b));
        case 72:
            return Value::real(obc1SwitchCurrent(b));
        case 73:
            return Value::real(com1SwitchCurrent(b));
        case 74:
            return Value::real(com2SwitchCurrent(b));
        case 75:
            return Value::real(linearTemperature(b, 22));  // EPS2 board
        case 78:
            return headChannelStatus(b);
        case 79:
            return headStatus(b);
        case 80:
            return headTimerCounter(b);
        default:
            return {};
    }
}

// --- solar array packet ---

double yPlusMppt(const FrameBytes& b) {
    return b.raw(21) * 2.9599 - 14.841;
}
double xPlusMppt(const FrameBytes& b) {
    return b.raw(19) * 2.9788 - 15.677;
}
double xMinusMppt(const FrameBytes& b) {
    return b.raw(20) * 2.9736 - 14.65;
}
double zPlusMppt(const FrameBytes& b) {
    return b.raw(23) * 2.9862 - 15.717;
}
double zMinusMppt(const FrameBytes& b) {
    return b.raw(24) * 2.9539 - 11.962;
}
double yMinusMppt(const FrameBytes& b) {
    return b.raw(22) * 2.9705 - 15.05;
}

// Y+ and Z+ panels have the gain 0.0236, the other four 0.0237.
double panelVoltage(const FrameBytes& b, int byte, double gain) {
    return b.raw(byte) * gain;
}

double solarBoardTemperature(const FrameBytes& b) {
    return b.raw(31) * 250 * 1.214 / 256 - 50;
}

Value convertSolarArrays(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 96:
            return Value::real(yPlusMppt(b));
        case 97:
            return Value::real(panelVoltage(b, 15, 0.0236));  // Y+
        case 98:
            return Value::real(xPlusMppt(b));
        case 99:
            return Value::real(xMinusMppt(b));
        case 100:
            return Value::real(panelVoltage(b, 14, 0.0237));  // X-
        case 101:
            return Value::real(linearTemperature(b, 26));  // X-
        case 102:
            return Value::real(zPlusMppt(b));
        case 103:
            return Value::real(linearTemperature(b, 27));  // Y+
        case 104:
            return Value::real(panelVoltage(b, 17, 0.0236));  // Z+
        case 106:
            return Value::real(solarBoardTemperature(b));
        case 107:
            return Value::real(linearTemperature(b, 29));  // Z+
        case 108:
            return Value::real(linearTemperature(b, 30));  // Z-
        case 109:
            return Value::real(panelVoltage(b, 18, 0.0237));  // Z-
        case 110:
            return Value::real(zMinusMppt(b));
        case 111:
            return Value::real(linearTemperature(b, 28));  // Y-
        case 112:
            return Value::real(panelVoltage(b, 16, 0.0237));  // Y-
        case 113:
            return Value::real(yMinusMppt(b));
        case 114:
            return Value::real(panelVoltage(b, 13, 0.0237));  // X+
        case 115:
            return Value::real(linearTemperature(b, 25));  // X+
        case 118:
            return headChannelStatus(b);
        case 119:
            return headStatus(b);
        case 120:
            return headTimerCounter(b);
        default:
            return {};
    }
}

constexpr ParameterIndex kBatteryCounters[] = {43};
constexpr ParameterIndex kPowerBusCounters[] = {80};
constexpr ParameterIndex kSolarArrayCounters[] = {120};

constexpr PacketDecoder kEpsBattery{
    "decodeEpsBattery", "02", "19", PacketKind::EpsBattery, kBatteryIndices, convertBattery,
    kBatteryCounters,
};

constexpr PacketDecoder kEpsPowerBus{
    "decodeEpsPowerBus", "02", "1A", PacketKind::EpsPowerBus, kPowerBusIndices, convertPowerBus,
    kPowerBusCounters,
};

constexpr PacketDecoder kEpsSolarArrays{
    "decodeEpsSolarArrays",
    "02",
    "1B",
    PacketKind::EpsSolarArrays,
    kSolarArrayIndices,
    convertSolarArrays,
    kSolarArrayCounters,
};

}  // namespace

const PacketDecoder& epsBatteryDecoder() {
    return kEpsBattery;
}
const PacketDecoder& epsPowerBusDecoder() {
    return kEpsPowerBus;
}
const PacketDecoder& epsSolarArraysDecoder() {
    return kEpsSolarArrays;
}

}  // namespace orvex
