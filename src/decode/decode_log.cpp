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

#include "decode/packet_decoder.h"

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
    std::array<std::size_t, kIndexSlots> firstFailure{};  // by index; kNone where none
    // What the share's clock-reference frames give read in order, up to the first unusable one.
    // A frame's offset does not depend on the frames before it, so each thread reads its own
    // share's references as its decode meets them; settle() joins them in order.
    std::vector<std::size_t> usableReferences;
    std::optional<std::int32_t> lastOffset;  // both offsets of the log, once a frame set them
    std::size_t referenceStop = 0;           // the unusable frame, if one was met
};

// Decodes the frames of a share, each as frame_scan.h classifies it: the kinds of its rows, its
// beacons and clock references, and the first frame at which each counter fails. Only counters
// can fail; everything else is converted when the table is read.
struct ShareDecoder {
    const FrameStore& frames;
    DecodedTable& table;
    Share& share;
    const ScanRules rules{};

    void beacon(std::size_t i) { share.beaconRows.push_back(i); }
    // Read while its bytes are at hand rather than in a pass of its own over the store.
    void reference(std::size_t i) {
        if (share.referenceStop != 0) return;
        if (readTimeFrame(frames, i, share.lastOffset)) {
            share.usableReferences.push_back(i);
        } else {
            share.referenceStop = i;
        }
    }
    void packet(std::size_t i, std::size_t family) {
        table.setKind(i, packetDecoders()[family]->kind);
        stoppingCounters(rules, family, frames.frameBytes(i), [&](const ParameterRow& r) {
            std::size_t& failure = share.firstFailure[static_cast<std::size_t>(r.index)];
            if (failure == kNone) failure = i;
        });
    }

    // A run of standard frames, first to last.
    void standardFrames(std::size_t first, std::size_t last,
                        const std::function<void(std::size_t)>& advanced) {
        for (std::size_t i = first; i <= last; ++i) {
            scanStandardFrame(rules.decoders, frames.frameBytes(i), i, *this);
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
        if (other <= share.last) scanFrame(frames, other, decoder);
        i = other + 1;
    }
}

// The shares' references joined in order: a share's count only while every earlier one read all
// of its own.
void joinClockReferences(const std::vector<Share>& shares, DecodedLog& log) {
    for (const Share& s : shares) {
        if (s.lastOffset) {
            log.referenceOffset = s.lastOffset;
        }
        log.timeFrameRows.insert(log.timeFrameRows.end(), s.usableReferences.begin(),
                                 s.usableReferences.end());
        if (s.referenceStop != 0) {
            log.referencesStopped = true;
            log.referenceStopRow = s.referenceStop;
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
    log.startOffset = startOffset;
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
