// One pass over the frame store decodes every parameter of every frame, on two threads for a
// large log: each decodes a share of the frames on its own, and the per-parameter rule of a scan
// (it stops at its own first failing frame, and a packet's row is written while any of its scans
// runs) is then settled over the whole log.
#include "decode/decode_log.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"

namespace orvex {
namespace {

constexpr std::size_t kNone = DecodedTable::kNotStopped;
constexpr std::size_t kParallelFrom = 100'000;  // below this a second thread does not pay
constexpr std::size_t kProgressEvery = 1 << 16;

// What the frames of one share give.
struct Share {
    std::size_t first = 1;
    std::size_t last = 0;
    std::vector<std::size_t> beaconRows;
    std::vector<std::size_t> referenceRows;
    std::array<std::size_t, kIndexSlots> firstFailure{};  // by index; kNone where none
    // What the share's clock-reference frames give read in order, up to the first unusable one.
    // A frame's offset does not depend on the frames before it, so each thread reads its own
    // share's references; settle() joins them in order.
    std::vector<std::size_t> usableReferences;
    std::optional<std::int32_t> lastOffset;  // both offsets of the log, once a frame set them
    bool referencesStopped = false;
};

// Positions in packetDecoders() by type byte (0 to 4) and subtype byte less 0x19 (0 to 2).
using DecoderTable = std::array<std::array<int, 3>, 5>;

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

// Position in packetDecoders() of a standard frame's packet, from its type and subtype bytes.
inline int decoderOfBytes(const DecoderTable& table, const FrameBytes& b) {
    const int type = b.raw(1);
    const int subtype = b.raw(4) - 0x19;
    if (type > 4 || subtype < 0 || subtype > 2) return -1;
    return table[static_cast<std::size_t>(type)][static_cast<std::size_t>(subtype)];
}

int decoderOfBytes(const FrameBytes& b) {
    return decoderOfBytes(decoderTable(), b);
}

// Position in packetDecoders() of a kept line's packet, read from its text, or -1.
int decoderOfText(const FrameStore& frames, std::size_t i) {
    const auto decoders = packetDecoders();
    for (std::size_t k = 0; k < decoders.size(); ++k) {
        if (frames.hasPacket(i, decoders[k]->packetType, decoders[k]->packetSubtype)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// The counters of each packet (in packetDecoders() order): the only parameters whose conversion
// can fail, so the only ones the pass looks at.
using CounterChecks = std::vector<std::vector<const ParameterRow*>>;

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

}  // namespace

LineKind classifyFrame(const FrameStore& frames, std::size_t i, int& decoder) {
    if (frames.isStandard(i)) {
        const int type = frames.frameBytes(i).raw(1);
        if (type == 0x07) return LineKind::Beacon;
        if (type == 0x00) return LineKind::Reference;
        decoder = decoderOfBytes(frames.frameBytes(i));
    } else {
        if (frames.hasPacketType(i, kBeaconType)) return LineKind::Beacon;
        if (frames.hasPacketType(i, kClockReferenceType)) return LineKind::Reference;
        decoder = decoderOfText(frames, i);
    }
    return decoder >= 0 ? LineKind::Packet : LineKind::Other;
}

namespace {

// The counters of a packet whose top byte has its top bit set stop their scans; for each packet
// (in packetDecoders() order) the bits of those bytes, bit n-1 for frame byte n.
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

// Bit n-1 set where frame byte n has its top bit set.
std::uint32_t topBits(const FrameBytes& b) {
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

// Decodes the frames of a share: the kinds of its rows, its beacons and clock references, and
// the first frame at which each counter fails. Only counters can fail; everything else is
// converted when the table is read.
struct ShareDecoder {
    const FrameStore& frames;
    DecodedTable& table;
    Share& share;
    const CounterChecks& counters = counterChecks();
    const std::vector<std::uint32_t>& signBits = counterSignBits();
    const DecoderTable& decoders = decoderTable();

    void packet(std::size_t i, std::size_t family) {
        table.setKind(i, packetDecoders()[family]->kind);
        const FrameBytes& bytes = frames.frameBytes(i);
        if ((topBits(bytes) & signBits[family]) == 0) return;  // no counter can fail
        for (const ParameterRow* r : counters[family]) {
            std::size_t& failure = share.firstFailure[static_cast<std::size_t>(r->index)];
            if (failure == kNone && r->stopsScan(bytes)) failure = i;
        }
    }

    // Any frame, as classifyFrame sees it.
    void frame(std::size_t i) {
        int k = -1;
        switch (classifyFrame(frames, i, k)) {
            case LineKind::Beacon:
                share.beaconRows.push_back(i);
                break;
            case LineKind::Reference:
                share.referenceRows.push_back(i);
                break;
            case LineKind::Packet:
                packet(i, static_cast<std::size_t>(k));
                break;
            case LineKind::Other:
                break;
        }
    }

    // Standard frames first to last, classified by their bytes as classifyFrame does.
    void standardFrames(std::size_t first, std::size_t last,
                        const std::function<void(std::size_t)>& advanced) {
        for (std::size_t i = first; i <= last; ++i) {
            const FrameBytes& bytes = frames.frameBytes(i);
            const int type = bytes.raw(1);
            if (type == 0x07) {
                share.beaconRows.push_back(i);
            } else if (type == 0x00) {
                share.referenceRows.push_back(i);
            } else if (const int k = decoderOfBytes(decoders, bytes); k >= 0) {
                packet(i, static_cast<std::size_t>(k));
            }
            if (advanced && (i - share.first) % kProgressEvery == kProgressEvery - 1) advanced(i);
        }
    }
};

void decodeShare(const FrameStore& frames, DecodedTable& table, Share& share,
                 const std::function<void(std::size_t)>& advanced) {
    share.firstFailure.fill(kNone);
    ShareDecoder decoder{frames, table, share};
    for (std::size_t i = share.first; i <= share.last;) {
        const std::size_t other = std::min(frames.nextOther(i), share.last + 1);
        if (other > i) decoder.standardFrames(i, other - 1, advanced);
        if (other <= share.last) decoder.frame(other);
        i = other + 1;
    }
}

// The share's clock-reference frames in order, until the first unusable one.
void readClockReferences(const FrameStore& frames, Share& share) {
    for (const std::size_t i : share.referenceRows) {
        try {
            // The offset is taken before the time-frame line is checked: a frame whose line
            // alone fails still sets it (and the clock offset, which the same reading sets).
            std::int32_t offset = 0;
            if (frames.isStandard(i)) {
                const auto receiveMs = static_cast<double>(frames.receiveMs(i));
                share.lastOffset = clockOffsetOf(receiveMs, frames.frameBytes(i));
                readClockReference(receiveMs, frames.frameBytes(i), offset);
            } else {
                const FrameLineText line = frames.line(i);
                share.lastOffset = clockOffsetOf(line, frames.frameBytes(i));
                readClockReference(line, frames.frameBytes(i), offset);
            }
        } catch (const ScanError&) {
            share.referencesStopped = true;
            return;
        }
        share.usableReferences.push_back(i);
    }
}

// The shares' references joined in order: a share's count only while every earlier one read all
// of its own.
void joinClockReferences(const std::vector<Share>& shares, DecodedLog& log) {
    for (const Share& s : shares) {
        if (s.lastOffset) {
            log.referenceOffset = s.lastOffset;
            log.clockOffset = *s.lastOffset;
        }
        log.timeFrameRows.insert(log.timeFrameRows.end(), s.usableReferences.begin(),
                                 s.usableReferences.end());
        if (s.referencesStopped) {
            log.referencesStopped = true;
            return;
        }
    }
}

// A packet whose every parameter is a counter writes no row once all of them have stopped.
void dropRowsAfterEveryScanStopped(const FrameStore& frames, DecodedLog& log) {
    for (const PacketFamily* family : packetDecoders()) {
        std::size_t lastStop = 0;
        for (const ParameterRow& r : family->rows) {
            const ScanOutcome& o = log.outcomes[static_cast<std::size_t>(r.index)];
            lastStop = (!r.canStopScan() || !o.stopped) ? kNone : std::max(lastStop, o.lastRow);
            if (lastStop == kNone) break;
        }
        if (lastStop == kNone) continue;
        for (std::size_t i = lastStop; i <= frames.count(); ++i) {
            if (log.table.kind(i) == family->kind) log.table.setKind(i, PacketKind::None);
        }
    }
}

// Lines and last frame of every index's scan: the rows of its packet before the frame where it
// stopped, or all of them.
void countOutcomes(std::size_t n, DecodedLog& log) {
    std::vector<std::pair<std::size_t, ParameterIndex>> stops;  // row, index
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const ScanOutcome& o = log.outcomes[static_cast<std::size_t>(index)];
        if (o.stopped) stops.emplace_back(o.lastRow, index);
    }
    std::sort(stops.begin(), stops.end());
    std::array<std::size_t, 64> lines{};  // by PacketKind value
    std::array<std::size_t, 64> last{};
    std::size_t next = 0;
    for (std::size_t i = 1; i <= n + 1; ++i) {
        for (; next < stops.size() && stops[next].first == i; ++next) {
            ScanOutcome& o = log.outcomes[static_cast<std::size_t>(stops[next].second)];
            const auto k = static_cast<std::size_t>(decoderFor(stops[next].second)->kind);
            o.lines = lines[k];
            o.lastRow = last[k];
        }
        if (i > n) break;
        const auto k = static_cast<std::size_t>(log.table.kind(i));
        if (k == 0) continue;
        ++lines[k];
        last[k] = i;
    }
    for (const PacketFamily* family : packetDecoders()) {
        const auto k = static_cast<std::size_t>(family->kind);
        for (const ParameterRow& r : family->rows) {
            ScanOutcome& o = log.outcomes[static_cast<std::size_t>(r.index)];
            if (o.stopped) continue;
            o.lines = lines[k];
            o.lastRow = last[k];
        }
    }
}

// Settles the shares: beacons and references in order, each counter's first failure over the
// whole log (kept for the moment in lastRow), then the rows and counts that follow from them.
void settle(const FrameStore& frames, std::vector<Share>& shares, DecodedLog& log) {
    for (Share& s : shares) {
        log.beaconRows.insert(log.beaconRows.end(), s.beaconRows.begin(), s.beaconRows.end());
        for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
            ScanOutcome& o = log.outcomes[static_cast<std::size_t>(index)];
            const std::size_t failure = s.firstFailure[static_cast<std::size_t>(index)];
            if (o.stopped || failure == kNone) continue;
            o.stopped = true;
            o.lastRow = failure;
            log.table.stopIndex(index, failure);
        }
    }
    joinClockReferences(shares, log);
    dropRowsAfterEveryScanStopped(frames, log);
    countOutcomes(frames.count(), log);
}

}  // namespace

DecodedLog decodeLog(const FrameStore& frames, std::int32_t startOffset,
                     const DecodeProgress& progress, unsigned threads) {
    DecodedLog log;
    log.clockOffset = startOffset;
    const std::size_t n = frames.count();
    log.table.reset(frames);
    if (threads == 0) threads = n >= kParallelFrom ? 2 : 1;
    std::vector<Share> shares(threads >= 2 && n >= 2 ? 2 : 1);
    shares.front().last = n;
    if (shares.size() == 2) {
        shares[0].last = n / 2;
        shares[1].first = n / 2 + 1;
        shares[1].last = n;
    }
    const auto advanced = [&](std::size_t i) {
        if (progress) progress(std::min(n, i * shares.size()), n);
    };
    std::exception_ptr failure;
    std::thread second;
    if (shares.size() == 2) {
        try {
            second = std::thread([&] {
                try {
                    decodeShare(frames, log.table, shares[1], {});
                    readClockReferences(frames, shares[1]);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {  // no thread to be had: one share for all
            shares.resize(1);
            shares.front().last = n;
        }
    }
    try {
        decodeShare(frames, log.table, shares[0], advanced);
        readClockReferences(frames, shares[0]);
    } catch (...) {
        if (second.joinable()) second.join();
        throw;
    }
    if (second.joinable()) second.join();
    if (failure) std::rethrow_exception(failure);
    settle(frames, shares, log);
    if (progress) progress(n, n);
    return log;
}

std::vector<std::size_t> seriesRows(const DecodedTable& table, ParameterIndex index) {
    std::vector<std::size_t> rows;
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return rows;
    for (std::size_t i = 1; i <= table.rowCount(); ++i) {
        if (table.kind(i) == family->kind && !table.value(i, index).empty()) rows.push_back(i);
    }
    return rows;
}

std::string beaconLine(const FrameStore& frames, std::size_t slot) {
    std::string line = frames.timeLabel(slot).str();
    line.append(" UTC:   ").append(beaconText(frames.frameBytes(slot)));
    return line;
}

}  // namespace orvex
