// One telemetry parameter as its packet family's table writes it: index, caption, unit, page, the
// frame bytes it reads and the conversion of those bytes into its value. The catalogue, the
// dispatch by packet, the pages' membership and the CSV export sets all derive from these rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex {

using ParameterIndex = int;
inline constexpr ParameterIndex kFirstIndex = 1;
inline constexpr ParameterIndex kLastIndex = 363;
inline constexpr int kIndexSlots = kLastIndex + 1;  // arrays indexed by parameter index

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

inline constexpr std::string_view kPageObc = "OBC";
inline constexpr std::string_view kPageEpsBattery = "EPS Battery";
inline constexpr std::string_view kPageEpsSolar = "EPS  Solar";
inline constexpr std::string_view kPageAdcs = "ADCS";
inline constexpr std::string_view kPageComm = "Comm";
inline constexpr std::string_view kPageBeacon = "Beacon";
inline constexpr std::string_view kPageObc2 = "OBC 2";

// The frame bytes a conversion reads (numbered 1 to 32, as in the frame), and which of their bits
// when it reads fewer than all eight of a single byte.
struct FrameByteSpan {
    int first = 0;
    int count = 0;
    std::uint8_t mask = 0xFF;

    constexpr bool contains(int byte) const { return byte >= first && byte < first + count; }
};

constexpr FrameByteSpan bytes(int first, int count = 1) {
    return {first, count, 0xFF};
}
constexpr FrameByteSpan bit(int byte, int bitNumber) {  // bit 7 is the most significant
    return {byte, 1, static_cast<std::uint8_t>(1u << bitNumber)};
}
constexpr FrameByteSpan highNibble(int byte) {
    return {byte, 1, 0xF0};
}
constexpr FrameByteSpan lowNibble(int byte) {
    return {byte, 1, 0x0F};
}

class TracingBytes;
using Conversion = Value (*)(const FrameBytes& bytes);
using TracedConversion = Value (*)(const TracingBytes& bytes);

// One conversion in two instantiations: the value, and the value with its arithmetic written out
// (conversions::conversion<F> makes both from one generic function).
struct RowConversion {
    Conversion value = nullptr;
    TracedConversion traced = nullptr;
};

// What a row adds beyond its conversion.
enum RowTraits : unsigned {
    kPlain = 0,
    // Read through readUInt16LE / readUInt32LE: a value beyond the signed range stops the
    // parameter's scan at that frame. No other conversion can fail.
    kCounter = 1,
    // Left out of its packet's CSV export set.
    kNotExported = 2,
};

struct ParameterRow {
    ParameterIndex index;
    std::string_view caption;
    std::string_view unit;
    std::string_view page;
    FrameByteSpan reads;
    RowConversion conversion;
    unsigned traits = kPlain;

    Value convert(const FrameBytes& bytes) const { return conversion.value(bytes); }
    constexpr bool canStopScan() const { return (traits & kCounter) != 0; }
    // For a counter: true when its conversion would raise, i.e. when the most significant of
    // its little-endian bytes has its top bit set (the value is beyond the signed range).
    bool stopsScan(const FrameBytes& b) const {
        return canStopScan() && (b.raw(reads.first + reads.count - 1) & 0x80) != 0;
    }
    constexpr bool exported() const { return (traits & kNotExported) == 0; }
};

// One packet: the type and subtype texts at columns 8-9 and 17-18 that identify its frames, the
// code its decoded rows carry and its parameters in ascending index order.
struct PacketFamily {
    std::string_view name;  // e.g. "decodeObcStatus"
    std::string_view packetType;
    std::string_view packetSubtype;
    PacketKind kind;
    std::span<const ParameterRow> rows;

    // The row of an index of this packet, or nullptr.
    const ParameterRow* find(ParameterIndex index) const;
};

// Compile-time checks each family file makes of its rows: indices ascending, bytes inside the
// frame, counters reading two or four bytes.
template <std::size_t N>
constexpr bool wellFormedRows(const ParameterRow (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        const ParameterRow& r = rows[i];
        if (r.index < kFirstIndex || r.index > kLastIndex) return false;
        if (i > 0 && rows[i - 1].index >= r.index) return false;
        if (r.reads.first < 1 || r.reads.count < 1) return false;
        if (r.reads.first + r.reads.count - 1 > FrameBytes::kCount) return false;
        if (r.canStopScan() && r.reads.count != 2 && r.reads.count != 4) return false;
        if (r.caption.empty() || r.page.empty()) return false;
    }
    return true;
}

}  // namespace orvex
