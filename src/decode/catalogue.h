// The parameter catalogue: the 136 telemetry parameters with caption, unit, tab page and the
// packet that carries them. Constant data compiled into the core.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvex {

using ParameterIndex = int;
inline constexpr ParameterIndex kFirstIndex = 1;
inline constexpr ParameterIndex kLastIndex = 363;

// The code a decoder stores in a decoded row; 0 while no scan has filled the row.
enum class PacketKind : std::int16_t {
    None = 0,
    Comm = 3,
    ObcStatus = 11,
    ObcErrorCounters = 12,
    EpsBattery = 21,
    EpsPowerBus = 22,
    EpsSolarArrays = 23,
    AdcsHousekeeping = 41,
    AdcsSensors = 42,
    SunSensors = 43,
};

struct ParameterEntry {
    ParameterIndex index;
    std::string_view caption;
    std::string_view unit;
    std::string_view tabPage;
    std::string_view packetType;     // columns 8-9, e.g. "02"
    std::string_view packetSubtype;  // columns 17-18, e.g. "1B"
    PacketKind kind;
};

inline constexpr std::string_view kPageObc = "OBC";
inline constexpr std::string_view kPageEpsBattery = "EPS Battery";
inline constexpr std::string_view kPageEpsSolar = "EPS  Solar";
inline constexpr std::string_view kPageAdcs = "ADCS";
inline constexpr std::string_view kPageComm = "Comm";
inline constexpr std::string_view kPageBeacon = "Beacon";
inline constexpr std::string_view kPageObc2 = "OBC 2";

// All 136 entries in ascending index order.
std::span<const ParameterEntry> parameterCatalogue();
// The entry of an index, or nullptr when the index has none.
const ParameterEntry* findParameter(ParameterIndex index);

}  // namespace orvex
