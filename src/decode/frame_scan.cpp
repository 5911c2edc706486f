// The tables behind frame_scan.h, built once from the packet families' rows.
#include "decode/frame_scan.h"

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"

namespace orvex {
namespace {

// Position in packetDecoders() of a kept line's packet, read from its text, or -1.
int decoderOfText(const FrameStore& frames, std::size_t i) {
    // Checks every family in turn and returns the first that matches; this is used only for frames
    // that are not standard.
    const auto decoders = packetDecoders();
    for (std::size_t k = 0; k < decoders.size(); ++k) {
        if (frames.hasPacket(i, decoders[k]->packetType, decoders[k]->packetSubtype)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace

// Built on the first call. The row is the second character of packetType less '0', and the column
// is the subtype less 0x19, so "02" with "1A" lands at [2][1]. No bounds are checked, so every
// family's pair must fall within the 5×3 table.
const DecoderTable& decoderTable() {
    static const DecoderTable table = [] {
        DecoderTable t{};
        for (auto& row : t) row.fill(-1);
        const auto decoders = packetDecoders();
        for (std::size_t k = 0; k < decoders.size(); ++k) {
            const int type = decoders[k]->packetType[1] - '0';
            const int subtype = parseHexByte(decoders[k]->packetSubtype) - 0x19;
            t[static_cast<std::size_t>(type)][static_cast<std::size_t>(subtype)] =
                static_cast<int>(k);
        }
        return t;
    }();
    return table;
}

// A kept line is checked as a beacon first, then as a clock reference, then against the packet
// families.
LineKind classifyFrame(const FrameStore& frames, std::size_t i, int& decoder) {
    if (frames.isStandard(i)) return classifyBytes(decoderTable(), frames.frameBytes(i), decoder);
    if (frames.hasPacketType(i, kBeaconType)) return LineKind::Beacon;
    if (frames.hasPacketType(i, kClockReferenceType)) return LineKind::Reference;
    decoder = decoderOfText(frames, i);
    return decoder >= 0 ? LineKind::Packet : LineKind::Other;
}

// One list per family, in packetDecoders() order, even an empty one, so rules.counters[decoder]
// lines up with the decoder's position.
const CounterChecks& counterChecks() {
    static const CounterChecks checks = [] {
        CounterChecks c;
        for (const PacketFamily* family : packetDecoders()) {
            std::vector<const ParameterRow*>& list = c.emplace_back();
            for (const ParameterRow& r : family->rows) {
                if (r.canStopScan()) list.push_back(&r);
            }
        }
        return c;
    }();
    return checks;
}

// reads.first + reads.count − 2 is the bit for a counter's last byte; for example, the timer
// counter at bytes(5, 4) sets bit 7, which is frame byte 8.
const std::vector<std::uint32_t>& counterSignBits() {
    static const std::vector<std::uint32_t> bits = [] {
        std::vector<std::uint32_t> b;
        for (const std::vector<const ParameterRow*>& counters : counterChecks()) {
            std::uint32_t& packet = b.emplace_back(0);
            for (const ParameterRow* r : counters)
                packet |= 1u << (r->reads.first + r->reads.count - 2);
        }
        return b;
    }();
    return bits;
}

// Any ScanError, whether from frameBytes, clockOffsetOf or the line check, gives false. Because
// offset is assigned before checkTimeFrameLine runs, it can be set even when the call returns
// false.
bool readTimeFrame(const FrameStore& frames, std::size_t i, std::optional<std::int32_t>& offset) {
    try {
        const FrameBytes& bytes = frames.frameBytes(i);
        if (frames.isStandard(i)) {
            offset = clockOffsetOf(static_cast<double>(frames.receiveMs(i)), bytes);
        } else {
            const FrameLineText line = frames.line(i);
            offset = clockOffsetOf(line, bytes);
        }
        checkTimeFrameLine(bytes);
    } catch (const ScanError&) {
        return false;
    }
    return true;
}

}  // namespace orvex
