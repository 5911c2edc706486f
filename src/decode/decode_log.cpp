// One pass over the frame store decodes every parameter of every frame. The per-parameter rule
// of a scan (it stops at its own first failing frame) is kept per index.
#include "decode/decode_log.h"

#include <algorithm>

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"

namespace orvex {
namespace {

// Per packet: frames seen so far and the last of them.
struct KindProgress {
    std::size_t frames = 0;
    std::size_t lastRow = 0;
};

constexpr std::size_t kDecoderCount = 9;
using KindProgresses = std::array<KindProgress, kDecoderCount>;  // in packetDecoders() order

// Position of the line's packet in packetDecoders(), or -1.
int decoderOfLine(std::string_view line) {
    if (line.size() < kSubtypeColumn + 1) return -1;
    const char* type = line.data() + kTypeColumn - 1;
    const char* subtype = line.data() + kSubtypeColumn - 1;
    const auto decoders = packetDecoders();
    for (std::size_t k = 0; k < decoders.size(); ++k) {
        const PacketFamily& d = *decoders[k];
        if (type[0] == d.packetType[0] && type[1] == d.packetType[1] &&
            subtype[0] == d.packetSubtype[0] && subtype[1] == d.packetSubtype[1]) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Only the counters can stop a scan; every other value of the frame is converted when the
// table is read. The row is written when at least one of the packet's scans is still running.
void decodeFrame(DecodedLog& log, std::size_t row, const FrameBytes& bytes,
                 const PacketFamily& family, KindProgress& progress) {
    for (const ParameterRow& r : family.rows) {
        if (!r.canStopScan()) continue;
        ScanOutcome& outcome = log.outcomes[static_cast<std::size_t>(r.index)];
        if (outcome.stopped) continue;
        try {
            r.convert(bytes);
        } catch (const ScanError&) {
            outcome.stopped = true;  // this parameter's scan ends here; the others go on
            outcome.lines = progress.frames;
            outcome.lastRow = progress.lastRow;
            log.table.stopIndex(r.index, row);
        }
    }
    const bool anyRunning = std::any_of(family.rows.begin(), family.rows.end(), [&](const auto& r) {
        return !log.outcomes[static_cast<std::size_t>(r.index)].stopped;
    });
    if (!anyRunning) return;
    log.table.setFrame(row, family, bytes);
    ++progress.frames;
    progress.lastRow = row;
}

// Lines and last frame of every index whose scan did not stop: those of its packet.
void completeOutcomes(const KindProgresses& kinds, DecodedLog& log) {
    const auto decoders = packetDecoders();
    for (std::size_t k = 0; k < decoders.size(); ++k) {
        for (const ParameterRow& r : decoders[k]->rows) {
            ScanOutcome& o = log.outcomes[static_cast<std::size_t>(r.index)];
            if (o.stopped) continue;
            o.lines = kinds[k].frames;
            o.lastRow = kinds[k].lastRow;
        }
    }
}

}  // namespace

DecodedLog decodeLog(const FrameStore& frames, std::int32_t startOffset,
                     const DecodeProgress& progress) {
    DecodedLog log;
    log.clockOffset = startOffset;
    const std::size_t n = frames.count();
    log.table.reset(n);
    log.table.reserveFrames(n);
    bool clockScanRunning = true;
    KindProgresses kinds{};
    FrameBytes bytes;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string_view line = frames.line(i);
        if (hasPacketType(line, kBeaconType)) {
            log.beaconRows.push_back(i);
        } else if (hasPacketType(line, kClockReferenceType)) {
            if (clockScanRunning) {
                try {
                    readClockReference(line, log.clockOffset, log.timeFrameLines);
                } catch (const ScanError&) {
                    clockScanRunning = false;
                }
            }
        } else if (const int k = decoderOfLine(line); k >= 0) {
            const auto position = static_cast<std::size_t>(k);
            parseFrameBytes(line, bytes);
            decodeFrame(log, i, bytes, *packetDecoders()[position], kinds[position]);
        }
        if (progress) progress(i, n);
    }
    completeOutcomes(kinds, log);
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
    std::string line(frames.timeLabel(slot));
    line.append(" UTC:   ").append(beaconText(parseFrameBytes(frames.line(slot))));
    return line;
}

}  // namespace orvex
