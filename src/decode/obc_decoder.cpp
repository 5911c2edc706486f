// On-board computer packets: the OBC status packet (flags, modes, temperatures, voltages,
// connection-lost times) and the OBC error-counter packet (fourteen 16-bit counters).
#include "decode/conversions.h"
#include "decode/packet_decoder.h"

namespace orvex {
namespace {

using namespace conversions;

// Word pairs for the flag conversions of the status rows below; a pair is shared by every row of
// the same meaning, such as kOnOff for the COM, ADCS, HK and CAM power states.
constexpr FlagWords kObcUnit{"OBC-2", "OBC-1"};
constexpr FlagWords kComUnit{"COM-2", "COM-1"};
constexpr FlagWords kDebug{"DEBUG", "NORMAL"};
constexpr FlagWords kOnOff{"ON", "OFF"};
constexpr FlagWords kOvercurrent{"OVERCURR", "OK"};
// The reset-cause and closed-antenna flags use these words, trailing underscore included.
constexpr FlagWords kTrue{"TRUE_", "FALSE_"};
constexpr FlagWords kEnabled{"ENABLED", "DISABLED"};
// Used by row 323 alone.
constexpr FlagWords kBatteryOk{"OK", "LOW"};
// Used by the four connection-lost flags, rows 327 to 330.
constexpr FlagWords kYes{"YES", "NO"};

// The low nibble of byte 18; the setting 4 is shown as the word for the fourth cycle.
constexpr auto lowHighPowerSetting = [](const auto& b) {
    // Masks off the high nibble, which row 336 shows as its own counter: byte 0x34 gives setting 4
    // and the text "4-th cy", while 0x23 gives whole 3.
    const auto setting = b.raw(18) & 0x0F;
    // valueTypeOf judges this row by a zero byte, so the limits file counts it as whole; a frame
    // with setting 4 gives a text, which stateOf reports as normal.
    return setting == 4 ? text("4-th cy") : whole(setting);
};

// Battery thermistor over x = raw * 25 / 2560; a reading of 0 is not special here.
constexpr ThermistorCoefficients kBatteryThermistor = {
    425.009428334282, -7792.97838941656, 64510.3105363728, -318757.0495089,
    1047435.29169465, -2414001.3067679,  4010630.79439901, -4862333.00486424,
    4306810.09019968, -2764115.13882775, 1262698.01062565, -398987.070376948,
    83731.0566694368, -11123.7233152747, 955.662336337726, -82.8914764123053,
};
// 2560.0 makes the division real; an integer 2560 would give 0 for every raw below 103. x runs
// from 0 for raw 0 to about 2.49 for raw 255, and raw 128 gives x = 1.25.
constexpr auto batteryTemperature = [](const auto& b) {
    // The result is always a real, even for raw 0.
    return real(thermistorPolynomial(b.raw(24) * 25 / 2560.0, kBatteryThermistor));
};

// Seconds without a link, sent in steps of 256 seconds.
template <int Byte>
constexpr auto connectionLostSeconds = [](const auto& b) { return whole(b.raw(Byte) * 256); };

// Temperatures and voltages of the status packet.
constexpr auto microcontrollerTemperature = [](const auto& b) {
    // Maps 0..255 onto -50 up to just under 200 deg C in steps of about 0.98: raw 0 gives -50, raw
    // 64 gives 12.5 and raw 255 gives 199.0234375; 256.0 keeps the division real.
    return real(b.raw(20) * 250 / 256.0 - 50);
};
// Same scale as the microcontroller temperature, read from byte 21.
constexpr auto boardTemperature = [](const auto& b) { return real(b.raw(21) * 250 / 256.0 - 50); };
// 0.01779 V a step: raw 200 gives 3.558 V.
constexpr auto unregulatedBusVoltage = [](const auto& b) { return real(b.raw(22) * 0.01779); };
// Has an offset, so raw 0 reads 0.0818 V and raw 200 gives 3.5618 V.
constexpr auto batteryVoltage = [](const auto& b) { return real(b.raw(23) * 0.0174 + 0.0818); };
// 2.5 is a double, so the product is real before the division by 256: raw 128 gives 1.25; the row
// shows no unit.
constexpr auto antennaSense = [](const auto& b) { return real(b.raw(25) * 2.5 / 256); };
// Same scale as the antenna sense, from byte 26, shown in V.
constexpr auto halfReferenceVoltage = [](const auto& b) { return real(b.raw(26) * 2.5 / 256); };

// clang-format off
constexpr ParameterRow kStatusRows[] = {
    {304, "OBC Timer Counter", "", kPageObc, bytes(5, 4), conversion<[](const auto& b) { return whole(readUInt32LE(b, 5)); }>, kCounter},
    {305, "Active OBC", "", kPageObc, bit(9, 7), conversion<flag<9, 7, kObcUnit>>},
    {306, "Active COM", "", kPageObc, bit(9, 6), conversion<flag<9, 6, kComUnit>>},
    {307, "Debug Mode", "", kPageObc, bit(9, 5), conversion<flag<9, 5, kDebug>>},
    {308, "COM Power State", "", kPageObc, bit(9, 4), conversion<flag<9, 4, kOnOff>>},
    {309, "ADCS Power State", "", kPageObc, bit(9, 3), conversion<flag<9, 3, kOnOff>>},
    {310, "HK Power State ", "", kPageObc, bit(9, 2), conversion<flag<9, 2, kOnOff>>},
    {311, "COM Overcurr State", "", kPageObc, bit(9, 1), conversion<flag<9, 1, kOvercurrent>>},
    {312, "ADCS Overcurr State", "", kPageObc, bit(9, 0), conversion<flag<9, 0, kOvercurrent>>},
    {313, "HK Overcurr State ", "", kPageObc, bit(10, 7), conversion<flag<10, 7, kOvercurrent>>},
    {314, "Power On Reset", "", kPageObc, bit(10, 6), conversion<flag<10, 6, kTrue>>},
    {315, "Brown Out Reset", "", kPageObc, bit(10, 5), conversion<flag<10, 5, kTrue>>},
    {316, "Watchdog  Reset", "", kPageObc, bit(10, 4), conversion<flag<10, 4, kTrue>>},
    {317, "Software Reset", "", kPageObc, bit(10, 3), conversion<flag<10, 3, kTrue>>},
    {318, "External Reset", "", kPageObc, bit(10, 2), conversion<flag<10, 2, kTrue>>},
    {319, "IllegalOpcode Reset", "", kPageObc, bit(10, 1), conversion<flag<10, 1, kTrue>>},
    {320, "Trap Conflict Reset", "", kPageObc, bit(10, 0), conversion<flag<10, 0, kTrue>>},
    {321, "Closed Ant. Start", "", kPageObc, bit(11, 7), conversion<flag<11, 7, kTrue>>},
    {322, "Heater Enabled", "", kPageObc, bit(11, 6), conversion<flag<11, 6, kEnabled>>},
    {323, "Battery Status (OBC)", "", kPageObc, bit(11, 5), conversion<flag<11, 5, kBatteryOk>>},
    {324, "Antenna Deployer", "", kPageObc, bit(11, 4), conversion<flag<11, 4, kEnabled>>},
    {325, "Op. Mode Locked", "", kPageObc, bit(11, 3), conversion<flag<11, 3, kEnabled>>},
    {326, "CAM Power State", "", kPageObc, bit(11, 2), conversion<flag<11, 2, kOnOff>>},
    {327, "ADCS Connect. Lost", "", kPageObc, bit(11, 1), conversion<flag<11, 1, kYes>>},
    {328, "HK1 Connection Lost", "", kPageObc, bit(11, 0), conversion<flag<11, 0, kYes>>},
    {329, "HK2 Connection Lost", "", kPageObc, bit(12, 7), conversion<flag<12, 7, kYes>>},
    {330, "HK3 Connection Lost", "", kPageObc, bit(12, 6), conversion<flag<12, 6, kYes>>},
    {331, "Acquiring Data", "", kPageObc2, bit(12, 5), conversion<flag<12, 5, kYes>>},
    {332, "Program Memory Chk", "", kPageObc2, bytes(13, 2), conversion<[](const auto& b) { return wordHighFirst(b, 13); }>},
    {333, "Boot Attempts Cntr", "", kPageObc2, bytes(15, 2), conversion<[](const auto& b) { return whole(readUInt16LE(b, 15)); }>, kCounter},
    {334, "Next Op. Mode", "", kPageObc2, lowNibble(17), conversion<[](const auto& b) { return whole(b.raw(17) & 0x0F); }>},
    {335, "Current Op. Mode", "", kPageObc2, highNibble(17), conversion<[](const auto& b) { return whole(b.raw(17) >> 4); }>},
    {336, "LP/HP Cntr.", "", kPageObc2, highNibble(18), conversion<[](const auto& b) { return whole(b.raw(18) >> 4); }>},
    {337, "LP/HP Setting", "", kPageObc2, lowNibble(18), conversion<lowHighPowerSetting>},
    {338, "Heater PWM", "", kPageObc2, bytes(19), conversion<[](const auto& b) { return whole(b.raw(19)); }>},
    {339, "OBC uC. Temp.", "deg C", kPageObc2, bytes(20), conversion<microcontrollerTemperature>},
    {340, "OBC Board Temp.", "deg C", kPageObc2, bytes(21), conversion<boardTemperature>},
    {341, "Vbus Unreg. (OBC)", "V", kPageObc2, bytes(22), conversion<unregulatedBusVoltage>},
    {342, "Battery Voltage OBC", "V", kPageObc2, bytes(23), conversion<batteryVoltage>},
    {343, "Battery Temp. OBC", "deg C", kPageObc2, bytes(24), conversion<batteryTemperature>},
    {344, "Antenna Sense", "", kPageObc2, bytes(25), conversion<antennaSense>},
    {345, "OBC Vref / 2", "V", kPageObc2, bytes(26), conversion<halfReferenceVoltage>},
    {346, "ADCS Connect. Lost", "sec", kPageObc2, bytes(27), conversion<connectionLostSeconds<27>>},
    {347, "HK1 Connection Lost", "sec", kPageObc2, bytes(28), conversion<connectionLostSeconds<28>>},
    {348, "HK2 Connection Lost", "sec", kPageObc2, bytes(29), conversion<connectionLostSeconds<29>>},
    {349, "HK3 Connection Lost", "sec", kPageObc2, bytes(30), conversion<connectionLostSeconds<30>>},
};
// clang-format on

// Counters 350 to 363 fill bytes 5 to 32, two bytes each, low byte first.
template <int Byte>
constexpr auto errorCounter = [](const auto& b) { return whole(readUInt16LE(b, Byte)); };

// clang-format off
constexpr ParameterRow kErrorCounterRows[] = {
    {350, "COM1 Overcurr Cntr.", "", kPageObc2, bytes(5, 2), conversion<errorCounter<5>>, kCounter},
    {351, "COM2 Overcurr Cntr.", "", kPageObc2, bytes(7, 2), conversion<errorCounter<7>>, kCounter},
    {352, "ADCS Overcurr Cntr.", "", kPageObc2, bytes(9, 2), conversion<errorCounter<9>>, kCounter},
    {353, "HK Overcurr Cntr.", "", kPageObc2, bytes(11, 2), conversion<errorCounter<11>>, kCounter},
    {354, "TCTM Buffer Overfl", "", kPageObc2, bytes(13, 2), conversion<errorCounter<13>>, kCounter},
    {355, "TC Integrity Error Cntr.", "", kPageComm, bytes(15, 2), conversion<errorCounter<15>>, kCounter},
    {356, "TIME Get/Set Error Cntr.", "", kPageComm, bytes(17, 2), conversion<errorCounter<17>>, kCounter},
    {357, "SPI FLASH/RTC Error Cntr.", "", kPageComm, bytes(19, 2), conversion<errorCounter<19>>, kCounter},
    {358, "SPI COM Error Cntr.", "", kPageComm, bytes(21, 2), conversion<errorCounter<21>>, kCounter},
    {359, "I2C1 Error Cntr.", "", kPageComm, bytes(23, 2), conversion<errorCounter<23>>, kCounter},
    {360, "I2C2 Error Cntr.", "", kPageComm, bytes(25, 2), conversion<errorCounter<25>>, kCounter},
    {361, "UART AP Error Cntr.", "", kPageComm, bytes(27, 2), conversion<errorCounter<27>>, kCounter},
    {362, "UART CAM Error Cntr.", "", kPageComm, bytes(29, 2), conversion<errorCounter<29>>, kCounter},
    {363, "FILE SF/DR Error Cntr.", "", kPageComm, bytes(31, 2), conversion<errorCounter<31>>, kCounter},
};
// clang-format on

static_assert(wellFormedRows(kStatusRows) && std::size(kStatusRows) == 46);
// With the assert above, these counts pin the table sizes, so adding or dropping a row fails to
// build until the count is changed; both tables list their indices in ascending order, which
// PacketFamily::find needs.
static_assert(wellFormedRows(kErrorCounterRows) && std::size(kErrorCounterRows) == 14);

// The two OBC packets share type "01" and differ in subtype, "19" for status and "1A" for the
// error counters.
constexpr PacketFamily kObcStatus{"decodeObcStatus", "01", "19", PacketKind::ObcStatus,
                                  kStatusRows};
constexpr PacketFamily kObcErrorCounters{"decodeObcErrorCounters", "01", "1A",
                                         PacketKind::ObcErrorCounters, kErrorCounterRows};

}  // namespace

// Returns a namespace-scope constant, so every call gives the same address; decoderFor and
// convertParameter compare families by that address.
const PacketFamily& obcStatusDecoder() {
    return kObcStatus;
}
// Same as above for the error-counter packet.
const PacketFamily& obcErrorCountersDecoder() {
    return kObcErrorCounters;
}

}  // namespace orvex
