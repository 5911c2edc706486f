// How the decode pass sees one stored frame, shared by the pass over a whole log (decodeLog) and
// the pass resumed over appended frames (ResumableDecode), so that both classify frames and apply
// the scan rules in one place: what kind of frame it is, which of a packet's counters stop their
// scans at it, and what a clock-reference frame gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/parameter_row.h"
#include "ingest/frame_store.h"

namespace orvex {

// What a stored frame is to the decode pass; for a packet, decoder is its position in
// packetDecoders().
enum class LineKind { Beacon, Reference, Packet, Other };

// Positions in packetDecoders() by type byte (0 to 4) and subtype byte less 0x19 (0 to 2).
using DecoderTable = std::array<std::array<int, 3>, 5>;
const DecoderTable& decoderTable();

// A standard frame classified by its bytes.
inline LineKind classifyBytes(const DecoderTable& table, const FrameBytes& b, int& decoder) {
    const int type = b.raw(1);
    if (type == 0x07) return LineKind::Beacon;
    if (type == 0x00) return LineKind::Reference;
    const int subtype = b.raw(4) - 0x19;
    decoder = type > 4 || subtype < 0 || subtype > 2
                  ? -1
                  : table[static_cast<std::size_t>(type)][static_cast<std::size_t>(subtype)];
    return decoder >= 0 ? LineKind::Packet : LineKind::Other;
}

// Any stored frame: a standard one by its bytes, a kept line by its text.
LineKind classifyFrame(const FrameStore& frames, std::size_t i, int& decoder);

// Hands a classified frame to the pass: beacon(i), reference(i) or packet(i, decoder).
template <typename Pass>
inline void passFrame(LineKind kind, std::size_t i, int decoder, Pass& pass) {
    switch (kind) {
        case LineKind::Beacon:
            pass.beacon(i);
            break;
        case LineKind::Reference:
            pass.reference(i);
            break;
        case LineKind::Packet:
            pass.packet(i, static_cast<std::size_t>(decoder));
            break;
        case LineKind::Other:
            break;
    }
}

// One frame through the pass; the standard-frame form saves the caller the store's look at the
// frame's form and the table's look-up when it walks a run of standard frames.
template <typename Pass>
inline void scanStandardFrame(const DecoderTable& table, const FrameBytes& bytes, std::size_t i,
                              Pass& pass) {
    int decoder = -1;
    const LineKind kind = classifyBytes(table, bytes, decoder);  // before decoder is read
    passFrame(kind, i, decoder, pass);
}
template <typename Pass>
inline void scanFrame(const FrameStore& frames, std::size_t i, Pass& pass) {
    int decoder = -1;
    const LineKind kind = classifyFrame(frames, i, decoder);
    passFrame(kind, i, decoder, pass);
}

// The counters of each packet (in packetDecoders() order): the only parameters whose conversion
// can fail, so the only ones whose scans can stop.
using CounterChecks = std::vector<std::vector<const ParameterRow*>>;
const CounterChecks& counterChecks();
// For each packet, bit n-1 set where a counter's top byte is frame byte n.
const std::vector<std::uint32_t>& counterSignBits();

// Bit n-1 set where frame byte n has its top bit set.
inline std::uint32_t topBits(const FrameBytes& b) {
#if defined(__SSE2__)
    const auto* at = reinterpret_cast<const __m128i*>(b.data());
    const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(at)));
    const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(at + 1)));
    return low | high << 16;
#else
    std::uint32_t bits = 0;
    for (int n = 1; n <= FrameBytes::kCount; ++n)
        bits |= static_cast<std::uint32_t>(b.raw(n) >> 7) << (n - 1);
    return bits;
#endif
}

// The tables above, looked up once by a pass rather than at every frame.
struct ScanRules {
    const DecoderTable& decoders = decoderTable();
    const CounterChecks& counters = counterChecks();
    const std::vector<std::uint32_t>& signBits = counterSignBits();
};

// The scan rule of a packet frame: stop(row) for each counter of the packet (in row order) whose
// conversion of the frame fails, which is where that counter's scan stops if it still runs.
template <typename Stop>
inline void stoppingCounters(const ScanRules& rules, std::size_t decoder, const FrameBytes& bytes,
                             Stop&& stop) {
    if ((topBits(bytes) & rules.signBits[decoder]) == 0) return;  // no counter can fail
    for (const ParameterRow* r : rules.counters[decoder]) {
        if (r->stopsScan(bytes)) stop(*r);
    }
}

// Reads a clock-reference frame as the clock-reference scan does: false where the frame is
// unusable, which ends that scan. The offset is taken before the time-frame line is checked: a
// frame whose line alone fails still sets it (the scan's clock offset is set by the same
// reading).
bool readTimeFrame(const FrameStore& frames, std::size_t i, std::optional<std::int32_t>& offset);

}  // namespace orvex
