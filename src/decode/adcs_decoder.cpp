// Attitude determination and control packets: board housekeeping, gyro / acceleration /
// magnetic-field readings, and the six sun sensors.
#include <array>

#include "decode/housekeeping_head.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

constexpr std::array<ParameterIndex, 6> kHousekeepingIndices = {135, 136, 162, 163, 164, 165};
constexpr std::array<ParameterIndex, 12> kSensorIndices = {133, 134, 137, 138, 139, 140,
                                                           141, 142, 143, 144, 145, 146};
constexpr std::array<ParameterIndex, 9> kSunSensorIndices = {193, 194, 195, 196, 197,
                                                             198, 201, 202, 203};

// --- housekeeping packet ---

// A zero reading shows as the whole number 0, not as -50.
Value boardTemperature(const FrameBytes& b) {
    if (b.raw(17) == 0) return Value::whole(0);
    return Value::real(b.raw(17) * 250 / 256.0 - 50);
}

double camCurrent(const FrameBytes& b) {
    return b.raw(16) * 0.5742 - 3.0368;
}

Value convertHousekeeping(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 135:
            return boardTemperature(b);
        case 136:
            return Value::real(camCurrent(b));
        case 162:
            return headChannelStatus(b);
        case 163:
            return headStatus(b);
        case 164:
            return headTimerCounter(b);
        case 165:
            return Value::whole(b.raw(15));  // CAM status
        default:
            return {};
    }
}

// --- sensor packet: gyro words little-endian, acceleration and field words big-endian ---

// Rate calibration of one gyro axis (the "(4.5)" readings).
struct GyroAxis {
    double a;
    double b;
    double c;
    double d;
};

constexpr GyroAxis kGyroZ{0.004805316812167, 3.38495404521437, 11.048058094339, 7433.22725481157};
constexpr GyroAxis kGyroX{0.005431744953414, 3.26835251517087, 16.7205916642211, 7495.82610748568};
constexpr GyroAxis kGyroY{0.004680519480511, 3.18699159622335, 15.8108641592515, 7210.07553315541};

// Gyro word to mRad/s; 51 is the factor shared by all axes.
double gyroRate(double w, const GyroAxis& axis) {
    const double slope = axis.b - 51 * axis.a;
    double value = w * slope;
    value = value + 51 * axis.c;
    value = value - axis.d;
    return value;
}

Value word(float w) {
    return Value::whole(static_cast<std::int64_t>(w));
}

double magneticFieldX(const FrameBytes& b) {
    return readInt16BE(b, 25) * 0.8069 + 3120;
}
double magneticFieldY(const FrameBytes& b) {
    return readInt16BE(b, 27) * 0.8016 + 434;
}
double magneticFieldZ(const FrameBytes& b) {
    return readInt16BE(b, 23) * 0.8231 + 3035;
}

Value convertSensors(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 133:
            return word(readInt16LE(b, 5));  // gyro Z
        case 134:
            return Value::real(gyroRate(readInt16LE(b, 7), kGyroZ));
        case 137:
            return word(readInt16LE(b, 9));  // gyro X
        case 138:
            return Value::real(gyroRate(readInt16LE(b, 11), kGyroX));
        case 139:
            return word(readInt16LE(b, 13));  // gyro Y
        case 140:
            return Value::real(gyroRate(readInt16LE(b, 15), kGyroY));
        case 141:
            return word(readInt16BE(b, 19));  // acceleration X
        case 142:
            return word(readInt16BE(b, 21));  // acceleration Y
        case 143:
            return word(readInt16BE(b, 17));  // acceleration Z
        case 144:
            return Value::real(magneticFieldX(b));
        case 145:
            return Value::real(magneticFieldY(b));
        case 146:
            return Value::real(magneticFieldZ(b));
        default:
            return {};
    }
}

// --- sun sensor packet: X+ X- Y+ Y- Z+ Z- in bytes 11 to 16 ---

// Z+ and Y+ have the gain 6.4576 without offset.
double plainSunSensor(const FrameBytes& b, int byte) {
    return b.raw(byte) * 6.4576;
}
// X+, X-, Y- and Z- have the gain 6.7024 and the offset 0.2097.
double offsetSunSensor(const FrameBytes& b, int byte) {
    return b.raw(byte) * 6.7024 + 0.2097;
}

Value convertSunSensors(ParameterIndex index, const FrameBytes& b) {
    switch (index) {
        case 193:
            return Value::real(plainSunSensor(b, 15));  // Z+
        case 194:
            return Value::real(plainSunSensor(b, 13));  // Y+
        case 195:
            return Value::real(offsetSunSensor(b, 11));  // X+
        case 196:
            return Value::real(offsetSunSensor(b, 12));  // X-
        case 197:
            return Value::real(offsetSunSensor(b, 14));  // Y-
        case 198:
            return Value::real(offsetSunSensor(b, 16));  // Z-
        case 201:
            return headChannelStatus(b);
        case 202:
            return headStatus(b);
        case 203:
            return headTimerCounter(b);
        default:
            return {};
    }
}

constexpr ParameterIndex kHousekeepingCounters[] = {164};
constexpr ParameterIndex kSunSensorCounters[] = {203};

constexpr PacketDecoder kAdcsHousekeeping{
    "decodeAdcsHousekeeping",
    "04",
    "19",
    PacketKind::AdcsHousekeeping,
    kHousekeepingIndices,
    convertHousekeeping,
    kHousekeepingCounters,
};

constexpr PacketDecoder kAdcsSensors{
    "decodeAdcsSensors", "04", "1A", PacketKind::AdcsSensors, kSensorIndices, convertSensors, {},
};

constexpr PacketDecoder kSunSensors{
    "decodeSunSensors", "04", "1B", PacketKind::SunSensors, kSunSensorIndices, convertSunSensors,
    kSunSensorCounters,
};

}  // namespace

const PacketDecoder& adcsHousekeepingDecoder() {
    return kAdcsHousekeeping;
}
const PacketDecoder& adcsSensorsDecoder() {
    return kAdcsSensors;
}
const PacketDecoder& sunSensorsDecoder() {
    return kSunSensors;
}

}  // namespace orvex
