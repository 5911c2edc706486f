// The parameter catalogue as a compile-time table, with an index-to-entry lookup table built
// from it at compile time.
#include "decode/catalogue.h"

#include <array>
#include <cstddef>

namespace orvex {
namespace {

using K = PacketKind;

constexpr std::array<ParameterEntry, 136> kCatalogue = {{
    {33, "Battery Voltage", "V", kPageEpsBattery, "02", "19", K::EpsBattery},
    {34, "EPS1 Board Temp.", "deg C", kPageEpsBattery, "02", "19", K::EpsBattery},
    {35, "Battery 7R Curr.", "mA", kPageEpsBattery, "02", "19", K::EpsBattery},
    {36, "Battery Temp.", "deg C", kPageEpsBattery, "02", "19", K::EpsBattery},
    {37, "Battery Chg. Curr.", "mA", kPageEpsBattery, "02", "19", K::EpsBattery},
    {38, "MAB Current", "mA", kPageEpsBattery, "02", "19", K::EpsBattery},
    {41, "HK1 Ch. Status", "", kPageEpsBattery, "02", "19", K::EpsBattery},
    {42, "HK1 Status", "", kPageEpsBattery, "02", "19", K::EpsBattery},
    {43, "HK1 Timer Cntr.", "", kPageEpsBattery, "02", "19", K::EpsBattery},
    {65, "3V3-A", "V", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {66, "3V3-B", "V", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {67, "LSW Curr. ADCS", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {68, "LSW Curr. HK", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {69, "Vbus Reg.", "V", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {70, "Vbus Unreg.", "V", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {71, "LSW Curr. OBC2", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {72, "LSW Curr. OBC1", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {73, "LSW Curr. COM1", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {74, "LSW Curr. COM2", "mA", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {75, "EPS2 Board Temp.", "deg C", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {78, "HK2 Ch. Status", "", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {79, "HK2 Status", "", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {80, "HK2 Timer Cntr.", "", kPageEpsBattery, "02", "1A", K::EpsPowerBus},
    {96, "SA Y+ MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {97, "SA Y+ Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {98, "SA X+ MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {99, "SA X- MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {100, "SA X- Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {101, "SA X- Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {102, "SA Z+ MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {103, "SA Y+ Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {104, "SA Z+ Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {106, "EPS3 Board Temp.", "deg C", kPageEpsBattery, "02", "1B", K::EpsSolarArrays},
    {107, "SA Z+ Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {108, "SA Z- Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {109, "SA Z- Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {110, "SA Z- MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {111, "SA Y- Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {112, "SA Y- Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {113, "SA Y- MPPT", "mA", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {114, "SA X+ Voltage", "V", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {115, "SA X+ Temp.", "deg C", kPageEpsSolar, "02", "1B", K::EpsSolarArrays},
    {118, "HK3 Ch. Status", "", kPageEpsBattery, "02", "1B", K::EpsSolarArrays},
    {119, "HK3 Status", "", kPageEpsBattery, "02", "1B", K::EpsSolarArrays},
    {120, "HK3 Timer Cntr.", "", kPageEpsBattery, "02", "1B", K::EpsSolarArrays},
    {133, "Gyro Z Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {134, "Gyro Z Axis (4.5)", "mRad/s", kPageAdcs, "04", "1A", K::AdcsSensors},
    {135, "ADCS Board T", "deg C", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {136, "CAM Current", "mA", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {137, "Gyro X Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {138, "Gyro X Axis (4.5)", "mRad/s", kPageAdcs, "04", "1A", K::AdcsSensors},
    {139, "Gyro Y Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {140, "Gyro Y Axis (4.5)", "mRad/s", kPageAdcs, "04", "1A", K::AdcsSensors},
    {141, "Acceleration X Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {142, "Acceleration Y Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {143, "Acceleration Z Axis", "digit", kPageAdcs, "04", "1A", K::AdcsSensors},
    {144, "Magnetic Field X", "10nT", kPageAdcs, "04", "1A", K::AdcsSensors},
    {145, "Magnetic Field Y", "10nT", kPageAdcs, "04", "1A", K::AdcsSensors},
    {146, "Magnetic Field Z", "10nT", kPageAdcs, "04", "1A", K::AdcsSensors},
    {162, "ADCS Ch. Status", "", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {163, "ADCS Status", "", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {164, "ADCS Timer Ctr", "", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {165, "CAM Status", "", kPageAdcs, "04", "19", K::AdcsHousekeeping},
    {193, "Sun Sensor Z+", "", kPageAdcs, "04", "1B", K::SunSensors},
    {194, "Sun Sensor Y+", "", kPageAdcs, "04", "1B", K::SunSensors},
    {195, "Sun Sensor X+", "", kPageAdcs, "04", "1B", K::SunSensors},
    {196, "Sun Sensor X-", "", kPageAdcs, "04", "1B", K::SunSensors},
    {197, "Sun Sensor Y-", "", kPageAdcs, "04", "1B", K::SunSensors},
    {198, "Sun Sensor Z-", "", kPageAdcs, "04", "1B", K::SunSensors},
    {201, "SUN Ch. Status", "", kPageAdcs, "04", "1B", K::SunSensors},
    {202, "SUN Status", "", kPageAdcs, "04", "1B", K::SunSensors},
    {203, "SUN Timer Cntr.", "", kPageAdcs, "04", "1B", K::SunSensors},
    {288, "Telemetry Packet Counter", "", kPageComm, "03", "19", K::Comm},
    {289, "Telecommand Packet Counter", "", kPageComm, "03", "19", K::Comm},
    {290, "RSSI Level", "dBm", kPageComm, "03", "19", K::Comm},
    {291, "COM Board Temp.", "deg C", kPageComm, "03", "19", K::Comm},
    {304, "OBC Timer Counter", "", kPageObc, "01", "19", K::ObcStatus},
    {305, "Active OBC", "", kPageObc, "01", "19", K::ObcStatus},
    {306, "Active COM", "", kPageObc, "01", "19", K::ObcStatus},
    {307, "Debug Mode", "", kPageObc, "01", "19", K::ObcStatus},
    {308, "COM Power State", "", kPageObc, "01", "19", K::ObcStatus},
    {309, "ADCS Power State", "", kPageObc, "01", "19", K::ObcStatus},
    {310, "HK Power State ", "", kPageObc, "01", "19", K::ObcStatus},
    {311, "COM Overcurr State", "", kPageObc, "01", "19", K::ObcStatus},
    {312, "ADCS Overcurr State", "", kPageObc, "01", "19", K::ObcStatus},
    {313, "HK Overcurr State ", "", kPageObc, "01", "19", K::ObcStatus},
    {314, "Power On Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {315, "Brown Out Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {316, "Watchdog  Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {317, "Software Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {318, "External Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {319, "IllegalOpcode Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {320, "Trap Conflict Reset", "", kPageObc, "01", "19", K::ObcStatus},
    {321, "Closed Ant. Start", "", kPageObc, "01", "19", K::ObcStatus},
    {322, "Heater Enabled", "", kPageObc, "01", "19", K::ObcStatus},
    {323, "Battery Status (OBC)", "", kPageObc, "01", "19", K::ObcStatus},
    {324, "Antenna Deployer", "", kPageObc, "01", "19", K::ObcStatus},
    {325, "Op. Mode Locked", "", kPageObc, "01", "19", K::ObcStatus},
    {326, "CAM Power State", "", kPageObc, "01", "19", K::ObcStatus},
    {327, "ADCS Connect. Lost", "", kPageObc, "01", "19", K::ObcStatus},
    {328, "HK1 Connection Lost", "", kPageObc, "01", "19", K::ObcStatus},
    {329, "HK2 Connection Lost", "", kPageObc, "01", "19", K::ObcStatus},
    {330, "HK3 Connection Lost", "", kPageObc, "01", "19", K::ObcStatus},
    {331, "Acquiring Data", "", kPageObc2, "01", "19", K::ObcStatus},
    {332, "Program Memory Chk", "", kPageObc2, "01", "19", K::ObcStatus},
    {333, "Boot Attempts Cntr", "", kPageObc2, "01", "19", K::ObcStatus},
    {334, "Next Op. Mode", "", kPageObc2, "01", "19", K::ObcStatus},
    {335, "Current Op. Mode", "", kPageObc2, "01", "19", K::ObcStatus},
    {336, "LP/HP Cntr.", "", kPageObc2, "01", "19", K::ObcStatus},
    {337, "LP/HP Setting", "", kPageObc2, "01", "19", K::ObcStatus},
    {338, "Heater PWM", "", kPageObc2, "01", "19", K::ObcStatus},
    {339, "OBC uC. Temp.", "deg C", kPageObc2, "01", "19", K::ObcStatus},
    {340, "OBC Board Temp.", "deg C", kPageObc2, "01", "19", K::ObcStatus},
    {341, "Vbus Unreg. (OBC)", "V", kPageObc2, "01", "19", K::ObcStatus},
    {342, "Battery Voltage OBC", "V", kPageObc2, "01", "19", K::ObcStatus},
    {343, "Battery Temp. OBC", "deg C", kPageObc2, "01", "19", K::ObcStatus},
    {344, "Antenna Sense", "", kPageObc2, "01", "19", K::ObcStatus},
    {345, "OBC Vref / 2", "V", kPageObc2, "01", "19", K::ObcStatus},
    {346, "ADCS Connect. Lost", "sec", kPageObc2, "01", "19", K::ObcStatus},
    {347, "HK1 Connection Lost", "sec", kPageObc2, "01", "19", K::ObcStatus},
    {348, "HK2 Connection Lost", "sec", kPageObc2, "01", "19", K::ObcStatus},
    {349, "HK3 Connection Lost", "sec", kPageObc2, "01", "19", K::ObcStatus},
    {350, "COM1 Overcurr Cntr.", "", kPageObc2, "01", "1A", K::ObcErrorCounters},
    {351, "COM2 Overcurr Cntr.", "", kPageObc2, "01", "1A", K::ObcErrorCounters},
    {352, "ADCS Overcurr Cntr.", "", kPageObc2, "01", "1A", K::ObcErrorCounters},
    {353, "HK Overcurr Cntr.", "", kPageObc2, "01", "1A", K::ObcErrorCounters},
    {354, "TCTM Buffer Overfl", "", kPageObc2, "01", "1A", K::ObcErrorCounters},
    {355, "TC Integrity Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {356, "TIME Get/Set Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {357, "SPI FLASH/RTC Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {358, "SPI COM Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {359, "I2C1 Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {360, "I2C2 Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {361, "UART AP Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {362, "UART CAM Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
    {363, "FILE SF/DR Error Cntr.", "", kPageComm, "01", "1A", K::ObcErrorCounters},
}};

constexpr bool isStrictlyAscending() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const ParameterIndex index = kCatalogue[i].index;
        if (index < kFirstIndex || index > kLastIndex) return false;
        if (i > 0 && kCatalogue[i - 1].index >= index) return false;
    }
    return true;
}
static_assert(isStrictlyAscending(), "catalogue indices must be ascending, unique and in range");

// Position of each index's entry in kCatalogue, or -1 for an index without entry.
constexpr auto kSlots = [] {
    std::array<std::int16_t, kLastIndex + 1> slots{};
    slots.fill(-1);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        slots[static_cast<std::size_t>(kCatalogue[i].index)] = static_cast<std::int16_t>(i);
    }
    return slots;
}();

}  // namespace

std::span<const ParameterEntry> parameterCatalogue() {
    return kCatalogue;
}

const ParameterEntry* findParameter(ParameterIndex index) {
    if (index < 0 || index > kLastIndex) return nullptr;
    const std::int16_t slot = kSlots[static_cast<std::size_t>(index)];
    return slot < 0 ? nullptr : &kCatalogue[static_cast<std::size_t>(slot)];
}

}  // namespace orvex
