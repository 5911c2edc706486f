// Electrical power system packets: battery, power buses with load switches, and solar arrays.
// All three open with the housekeeping head (timer counter, status byte, channel-status word);
// one byte per analogue channel follows.
#include "decode/conversions.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

using namespace conversions;

// A zero reading shows as 0, not as -50.
constexpr auto batteryBoardTemperature = [](const auto& b) {
    // Otherwise the result is raw × 1.0026 − 50; for example, raw 100 gives 50.26 °C.
    if (b.raw(16) == 0) return real(0.0);
    return real(b.raw(16) * 1.0026 - 50);
};

// Battery thermistor over x = raw * 25 / 2560; a zero reading shows as 0.
constexpr ThermistorCoefficients kBatteryThermistor = {
    463.766194623751, -8465.59428727934, 69861.4061783976, -344595.531081201,
    1131788.28267938, -2609945.12599817, 4342122.22611369, -5273276.98115527,
    4677714.32565356, -3003680.59327828, 1370358.2404721,  -431291.546723671,
    89823.031968974,  -11778.7478792057, 989.375511509686, -83.2009212355034,
};
// The integer product raw × 25 is divided by 2560.0, so x is a double from 0 to about 2.49; for
// example, raw 128 gives x = 1.25. x is zero only for raw 0, which skips the polynomial.
constexpr auto batteryTemperature = [](const auto& b) {
    const auto x = b.raw(12) * 25 / 2560.0;
    if (x == 0) return real(0.0);
    return real(thermistorPolynomial(x, kBatteryThermistor));
};

// The 3V3 rails and the regulated bus share the gain and an offset of three millionths of a volt.
template <int Byte>
constexpr auto railVoltage =
    [](const auto& b) { return real(b.raw(Byte) * 0.0177 + 3 * std::pow(10.0, -6)); };

// Board and panel temperature sensors share one linear law.
template <int Byte>
constexpr auto linearTemperature = [](const auto& b) { return real(b.raw(Byte) * 1.02 - 50); };

// Y+ and Z+ panels have the gain 0.0236, the other four 0.0237.
template <int Byte>
constexpr auto panelVoltage236 = [](const auto& b) { return real(b.raw(Byte) * 0.0236); };
// For raw 200, this law gives 4.74 V, while panelVoltage236 gives 4.72 V.
template <int Byte>
constexpr auto panelVoltage237 = [](const auto& b) { return real(b.raw(Byte) * 0.0237); };

// clang-format off
constexpr ParameterRow kBatteryRows[] = {
    {33, "Battery Voltage", "V", kPageEpsBattery, bytes(11), conversion<[](const auto& b) { return real(b.raw(11) * 0.018 - 0.0668); }>},
    {34, "EPS1 Board Temp.", "deg C", kPageEpsBattery, bytes(16), conversion<batteryBoardTemperature>},
    {35, "Battery 7R Curr.", "mA", kPageEpsBattery, bytes(14), conversion<[](const auto& b) { return real(b.raw(14) * 4.5998 - 16.517); }>},
    {36, "Battery Temp.", "deg C", kPageEpsBattery, bytes(12), conversion<batteryTemperature>},
    {37, "Battery Chg. Curr.", "mA", kPageEpsBattery, bytes(13), conversion<[](const auto& b) { return real(b.raw(13) * 6.0724 - 32.461); }>},
    {38, "MAB Current", "mA", kPageEpsBattery, bytes(15), conversion<[](const auto& b) { return real((b.raw(15) - 2) * 9.76); }>},
    {41, "HK1 Ch. Status", "", kPageEpsBattery, bytes(10, 2), conversion<headChannelStatus>},
    {42, "HK1 Status", "", kPageEpsBattery, bytes(9), conversion<headStatus>},
    {43, "HK1 Timer Cntr.", "", kPageEpsBattery, bytes(5, 4), conversion<headTimerCounter>, kCounter},
};

// The rows for 3V3-A, 3V3-B and the regulated bus use railVoltage; the unregulated bus has the
// same gain but an offset of 0.0006. The HK2 timer counter is also marked kNotExported.
constexpr ParameterRow kPowerBusRows[] = {
    {65, "3V3-A", "V", kPageEpsBattery, bytes(14), conversion<railVoltage<14>>},
    {66, "3V3-B", "V", kPageEpsBattery, bytes(15), conversion<railVoltage<15>>},
    {67, "LSW Curr. ADCS", "mA", kPageEpsBattery, bytes(21), conversion<[](const auto& b) { return real(b.raw(21) * 2.7738 - 11.989); }>},
    {68, "LSW Curr. HK", "mA", kPageEpsBattery, bytes(20), conversion<[](const auto& b) { return real(b.raw(20) * 1.3354 - 6.2267); }>},
    {69, "Vbus Reg.", "V", kPageEpsBattery, bytes(13), conversion<railVoltage<13>>},
    {70, "Vbus Unreg.", "V", kPageEpsBattery, bytes(12), conversion<[](const auto& b) { return real(b.raw(12) * 0.0177 + 0.0006); }>},
    {71, "LSW Curr. OBC2", "mA", kPageEpsBattery, bytes(17), conversion<[](const auto& b) { return real(b.raw(17) * 0.8809 - 4.4264); }>},
    {72, "LSW Curr. OBC1", "mA", kPageEpsBattery, bytes(16), conversion<[](const auto& b) { return real(b.raw(16) * 0.8839 - 4.3463); }>},
    {73, "LSW Curr. COM1", "mA", kPageEpsBattery, bytes(18), conversion<[](const auto& b) { return real(b.raw(18) * 2.5215 - 10.88); }>},
    {74, "LSW Curr. COM2", "mA", kPageEpsBattery, bytes(19), conversion<[](const auto& b) { return real(b.raw(19) * 2.5335 - 13.063); }>},
    {75, "EPS2 Board Temp.", "deg C", kPageEpsBattery, bytes(22), conversion<linearTemperature<22>>},
    {78, "HK2 Ch. Status", "", kPageEpsBattery, bytes(10, 2), conversion<headChannelStatus>},
    {79, "HK2 Status", "", kPageEpsBattery, bytes(9), conversion<headStatus>},
    {80, "HK2 Timer Cntr.", "", kPageEpsBattery, bytes(5, 4), conversion<headTimerCounter>, kCounter | kNotExported},
};

// The panel rows use kPageEpsSolar, but EPS3 Board Temp. and the HK3 head rows use
// kPageEpsBattery. EPS3 Board Temp. is raw × 250 × 1.214 / 256 − 50; for example, raw 100 gives
// about 68.55 °C.
constexpr ParameterRow kSolarArrayRows[] = {
    {96, "SA Y+ MPPT", "mA", kPageEpsSolar, bytes(21), conversion<[](const auto& b) { return real(b.raw(21) * 2.9599 - 14.841); }>},
    {97, "SA Y+ Voltage", "V", kPageEpsSolar, bytes(15), conversion<panelVoltage236<15>>},
    {98, "SA X+ MPPT", "mA", kPageEpsSolar, bytes(19), conversion<[](const auto& b) { return real(b.raw(19) * 2.9788 - 15.677); }>},
    {99, "SA X- MPPT", "mA", kPageEpsSolar, bytes(20), conversion<[](const auto& b) { return real(b.raw(20) * 2.9736 - 14.65); }>},
    {100, "SA X- Voltage", "V", kPageEpsSolar, bytes(14), conversion<panelVoltage237<14>>},
    {101, "SA X- Temp.", "deg C", kPageEpsSolar, bytes(26), conversion<linearTemperature<26>>},
    {102, "SA Z+ MPPT", "mA", kPageEpsSolar, bytes(23), conversion<[](const auto& b) { return real(b.raw(23) * 2.9862 - 15.717); }>},
    {103, "SA Y+ Temp.", "deg C", kPageEpsSolar, bytes(27), conversion<linearTemperature<27>>},
    {104, "SA Z+ Voltage", "V", kPageEpsSolar, bytes(17), conversion<panelVoltage236<17>>},
    {106, "EPS3 Board Temp.", "deg C", kPageEpsBattery, bytes(31), conversion<[](const auto& b) { return real(b.raw(31) * 250 * 1.214 / 256 - 50); }>},
    {107, "SA Z+ Temp.", "deg C", kPageEpsSolar, bytes(29), conversion<linearTemperature<29>>},
    {108, "SA Z- Temp.", "deg C", kPageEpsSolar, bytes(30), conversion<linearTemperature<30>>},
    {109, "SA Z- Voltage", "V", kPageEpsSolar, bytes(18), conversion<panelVoltage237<18>>},
    {110, "SA Z- MPPT", "mA", kPageEpsSolar, bytes(24), conversion<[](const auto& b) { return real(b.raw(24) * 2.9539 - 11.962); }>},
    {111, "SA Y- Temp.", "deg C", kPageEpsSolar, bytes(28), conversion<linearTemperature<28>>},
    {112, "SA Y- Voltage", "V", kPageEpsSolar, bytes(16), conversion<panelVoltage237<16>>},
    {113, "SA Y- MPPT", "mA", kPageEpsSolar, bytes(22), conversion<[](const auto& b) { return real(b.raw(22) * 2.9705 - 15.05); }>},
    {114, "SA X+ Voltage", "V", kPageEpsSolar, bytes(13), conversion<panelVoltage237<13>>},
    {115, "SA X+ Temp.", "deg C", kPageEpsSolar, bytes(25), conversion<linearTemperature<25>>},
    {118, "HK3 Ch. Status", "", kPageEpsBattery, bytes(10, 2), conversion<headChannelStatus>},
    {119, "HK3 Status", "", kPageEpsBattery, bytes(9), conversion<headStatus>},
    {120, "HK3 Timer Cntr.", "", kPageEpsBattery, bytes(5, 4), conversion<headTimerCounter>, kCounter},
};
// clang-format on

static_assert(wellFormedRows(kBatteryRows) && std::size(kBatteryRows) == 9);
// Each count is fixed, so adding or removing a row means changing its number here as well.
static_assert(wellFormedRows(kPowerBusRows) && std::size(kPowerBusRows) == 14);
static_assert(wellFormedRows(kSolarArrayRows) && std::size(kSolarArrayRows) == 22);

// All three families share type "02" and use subtypes 19, 1A and 1B, which fill one row of
// decoderTable at columns 0, 1 and 2.
constexpr PacketFamily kEpsBattery{"decodeEpsBattery", "02", "19", PacketKind::EpsBattery,
                                   kBatteryRows};
constexpr PacketFamily kEpsPowerBus{"decodeEpsPowerBus", "02", "1A", PacketKind::EpsPowerBus,
                                    kPowerBusRows};
constexpr PacketFamily kEpsSolarArrays{"decodeEpsSolarArrays", "02", "1B",
                                       PacketKind::EpsSolarArrays, kSolarArrayRows};

}  // namespace

// Each accessor returns a reference to a constexpr object in this file, which stays valid for the
// whole run.
const PacketFamily& epsBatteryDecoder() {
    return kEpsBattery;
}
const PacketFamily& epsPowerBusDecoder() {
    return kEpsPowerBus;
}
const PacketFamily& epsSolarArraysDecoder() {
    return kEpsSolarArrays;
}

}  // namespace orvex
