// Attitude determination and control packets: board housekeeping, gyro / acceleration /
// magnetic-field readings (gyro words little-endian, acceleration and field words big-endian),
// and the six sun sensors.
#include "decode/conversions.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

using namespace conversions;

// A zero reading shows as the whole number 0, not as -50.
constexpr auto boardTemperature = [](const auto& b) {
    // In the tracing path this comparison records whether byte 17 is 0. The second read of byte 17
    // below adds no new step, because TracingBytes::raw records each byte only once.
    if (b.raw(17) == 0) return whole(0);
    // The multiplication by 250 stays integer and only the division by 256.0 makes the result
    // real. For example, raw 128 gives 128 × 250 = 32000, then / 256 = 125, then − 50 = 75.
    return real(b.raw(17) * 250 / 256.0 - 50);
};

// Rate calibration of one gyro axis (the "(4.5)" readings).
struct GyroAxis {
    // a and b give gyroRate's slope b − 51 × a; c and d give its offset 51 × c − d.
    double a;
    double b;
    double c;
    double d;
};
// For Z the slope is about 3.38495 − 51 × 0.0048053 ≈ 3.13988 per digit and the offset about
// 563.451 − 7433.227 ≈ −6869.78. So word 0 reads about −6869.78 mRad/s and word 2188 reads about
// 0.3.
constexpr GyroAxis kGyroZ{0.004805316812167, 3.38495404521437, 11.048058094339, 7433.22725481157};
constexpr GyroAxis kGyroX{0.005431744953414, 3.26835251517087, 16.7205916642211, 7495.82610748568};
constexpr GyroAxis kGyroY{0.004680519480511, 3.18699159622335, 15.8108641592515, 7210.07553315541};

// Gyro word at Byte (little-endian) to mRad/s; 51 is the factor shared by all axes.
template <int Byte, const GyroAxis& Axis>
constexpr auto gyroRate = [](const auto& b) {
    // Each step is its own statement, so evaluation is fixed as ((w × slope) + 51 × c) − d.
    // Regrouping the terms could change the rounding as well as the traced text.
    const auto w = readInt16LE(b, Byte);
    // Axis holds plain doubles, so slope is computed before any byte is read. The explanation
    // therefore shows it as a single number, not as b − 51 × a.
    const double slope = Axis.b - 51 * Axis.a;
    auto value = w * slope;
    // 51 × Axis.c is likewise a plain constant, so the trace shows one added number here and one
    // subtracted number on the next line.
    value = value + 51 * Axis.c;
    value = value - Axis.d;
    return real(value);
};

// A raw sensor word as a whole number.
template <int Byte>
constexpr auto wordLE = [](const auto& b) { return whole(readInt16LE(b, Byte)); };
// Both word readers return the signed 16-bit word unscaled as a whole number, which the rows show
// in digits.
template <int Byte>
constexpr auto wordBE = [](const auto& b) { return whole(readInt16BE(b, Byte)); };

// Z+ and Y+ sun sensors have the gain 6.4576 without offset; X+, X-, Y- and Z- the gain 6.7024
// and the offset 0.2097.
template <int Byte>
constexpr auto plainSunSensor = [](const auto& b) { return real(b.raw(Byte) * 6.4576); };
// For example, raw 100 gives 100 × 6.7024 + 0.2097 = 670.4497 here, against 645.76 from
// plainSunSensor.
template <int Byte>
constexpr auto offsetSunSensor = [](const auto& b) { return real(b.raw(Byte) * 6.7024 + 0.2097); };

// clang-format off
constexpr ParameterRow kHousekeepingRows[] = {
    {135, "ADCS Board T", "deg C", kPageAdcs, bytes(17), conversion<boardTemperature>},
    {136, "CAM Current", "mA", kPageAdcs, bytes(16), conversion<[](const auto& b) { return real(b.raw(16) * 0.5742 - 3.0368); }>},
    {162, "ADCS Ch. Status", "", kPageAdcs, bytes(10, 2), conversion<headChannelStatus>},
    {163, "ADCS Status", "", kPageAdcs, bytes(9), conversion<headStatus>},
    {164, "ADCS Timer Ctr", "", kPageAdcs, bytes(5, 4), conversion<headTimerCounter>, kCounter},
    {165, "CAM Status", "", kPageAdcs, bytes(15), conversion<[](const auto& b) { return whole(b.raw(15)); }>},
};

// Rows are in index order, not byte order. Acceleration Z sits at bytes 17-18 before X at 19 and Y
// at 21, and field Z at 23 before X at 25 and Y at 27. Each row's bytes() span names the same
// bytes its conversion reads.
constexpr ParameterRow kSensorRows[] = {
    {133, "Gyro Z Axis", "digit", kPageAdcs, bytes(5, 2), conversion<wordLE<5>>},
    {134, "Gyro Z Axis (4.5)", "mRad/s", kPageAdcs, bytes(7, 2), conversion<gyroRate<7, kGyroZ>>},
    {137, "Gyro X Axis", "digit", kPageAdcs, bytes(9, 2), conversion<wordLE<9>>},
    {138, "Gyro X Axis (4.5)", "mRad/s", kPageAdcs, bytes(11, 2), conversion<gyroRate<11, kGyroX>>},
    {139, "Gyro Y Axis", "digit", kPageAdcs, bytes(13, 2), conversion<wordLE<13>>},
    {140, "Gyro Y Axis (4.5)", "mRad/s", kPageAdcs, bytes(15, 2), conversion<gyroRate<15, kGyroY>>},
    {141, "Acceleration X Axis", "digit", kPageAdcs, bytes(19, 2), conversion<wordBE<19>>},
    {142, "Acceleration Y Axis", "digit", kPageAdcs, bytes(21, 2), conversion<wordBE<21>>},
    {143, "Acceleration Z Axis", "digit", kPageAdcs, bytes(17, 2), conversion<wordBE<17>>},
    {144, "Magnetic Field X", "10nT", kPageAdcs, bytes(25, 2), conversion<[](const auto& b) { return real(readInt16BE(b, 25) * 0.8069 + 3120); }>},
    {145, "Magnetic Field Y", "10nT", kPageAdcs, bytes(27, 2), conversion<[](const auto& b) { return real(readInt16BE(b, 27) * 0.8016 + 434); }>},
    {146, "Magnetic Field Z", "10nT", kPageAdcs, bytes(23, 2), conversion<[](const auto& b) { return real(readInt16BE(b, 23) * 0.8231 + 3035); }>},
};

// Rows 201-203 read the same bytes 9, 10-11 and 5-8 with the same conversions as rows 162-164,
// only from another packet.
constexpr ParameterRow kSunSensorRows[] = {
    {193, "Sun Sensor Z+", "", kPageAdcs, bytes(15), conversion<plainSunSensor<15>>},
    {194, "Sun Sensor Y+", "", kPageAdcs, bytes(13), conversion<plainSunSensor<13>>},
    {195, "Sun Sensor X+", "", kPageAdcs, bytes(11), conversion<offsetSunSensor<11>>},
    {196, "Sun Sensor X-", "", kPageAdcs, bytes(12), conversion<offsetSunSensor<12>>},
    {197, "Sun Sensor Y-", "", kPageAdcs, bytes(14), conversion<offsetSunSensor<14>>},
    {198, "Sun Sensor Z-", "", kPageAdcs, bytes(16), conversion<offsetSunSensor<16>>},
    {201, "SUN Ch. Status", "", kPageAdcs, bytes(10, 2), conversion<headChannelStatus>},
    {202, "SUN Status", "", kPageAdcs, bytes(9), conversion<headStatus>},
    {203, "SUN Timer Cntr.", "", kPageAdcs, bytes(5, 4), conversion<headTimerCounter>, kCounter},
};
// clang-format on

static_assert(wellFormedRows(kHousekeepingRows) && std::size(kHousekeepingRows) == 6);
// These three families contribute 6 + 12 + 9 = 27 of the catalogue's 136 entries.
static_assert(wellFormedRows(kSensorRows) && std::size(kSensorRows) == 12);
static_assert(wellFormedRows(kSunSensorRows) && std::size(kSunSensorRows) == 9);

// All three share packet type 04 and differ in subtype 19, 1A or 1B. The communications family
// also uses subtype 19, under type 03, so the pair tells packets apart.
constexpr PacketFamily kAdcsHousekeeping{"decodeAdcsHousekeeping", "04", "19",
                                         PacketKind::AdcsHousekeeping, kHousekeepingRows};
constexpr PacketFamily kAdcsSensors{"decodeAdcsSensors", "04", "1A", PacketKind::AdcsSensors,
                                    kSensorRows};
constexpr PacketFamily kSunSensors{"decodeSunSensors", "04", "1B", PacketKind::SunSensors,
                                   kSunSensorRows};

}  // namespace

// Each accessor returns a namespace-scope constexpr object, so the reference stays valid for the
// whole program.
const PacketFamily& adcsHousekeepingDecoder() {
    return kAdcsHousekeeping;
}
const PacketFamily& adcsSensorsDecoder() {
    return kAdcsSensors;
}
const PacketFamily& sunSensorsDecoder() {
    return kSunSensors;
}

}  // namespace orvex
