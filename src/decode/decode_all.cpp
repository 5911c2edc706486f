// One pass over the frame store decodes every parameter of every frame; the per-index rules
// (a scan stops at its first failing frame, the last value becomes the current value) are kept
// per parameter, and the final state of the lists and chart is that of the last selections.
#include "decode/decode_all.h"

#include <algorithm>
#include <array>
#include <memory>

#include "decode/chart_series.h"
#include "decode/cube_shading.h"
#include "decode/packet_decoder.h"
#include "decode/parameter_scan.h"
#include "decode/session.h"
#include "ingest/clock_reference.h"

namespace orvex {
namespace {

// What the scan of one index would have produced: how many lines, its last frame, whether it
// stopped.
struct IndexOutcome {
    std::size_t lines = 0;
    std::size_t lastRow = 0;
    bool failed = false;
};
using Outcomes = std::array<IndexOutcome, kIndexSlots>;

// Per packet kind: frames seen so far and the last of them.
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
        const PacketDecoder& d = *decoders[k];
        if (type[0] == d.packetType[0] && type[1] == d.packetType[1] &&
            subtype[0] == d.packetSubtype[0] && subtype[1] == d.packetSubtype[1]) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Only the counters can stop a scan; every other value of the frame is converted when the
// table is read. The row is written when at least one of the packet's scans is still running.
void decodeFrame(Session& session, std::size_t row, const PacketDecoder& decoder,
                 Outcomes& outcomes, KindProgress& progress) {
    parseFrameBytes(session.frames.line(row), session.frameBytes);
    for (const ParameterIndex index : decoder.counterIndices) {
        IndexOutcome& outcome = outcomes[static_cast<std::size_t>(index)];
        if (outcome.failed) continue;
        try {
            decoder.convert(index, session.frameBytes);
        } catch (const ScanError&) {
            outcome.failed = true;  // this parameter's scan ends here; the others go on
            outcome.lines = progress.frames;
            outcome.lastRow = progress.lastRow;
            session.table.stopIndex(index, row);
        }
    }
    const bool anyRunning = std::any_of(
        decoder.indices.begin(), decoder.indices.end(),
        [&](ParameterIndex i) { return !outcomes[static_cast<std::size_t>(i)].failed; });
    if (!anyRunning) return;
    session.table.setFrame(row, decoder, session.frameBytes);
    ++progress.frames;
    progress.lastRow = row;
}

// Lines and last frame of every index whose scan did not stop: those of its packet kind.
void completeOutcomes(const KindProgresses& kinds, Outcomes& outcomes) {
    const auto decoders = packetDecoders();
    for (std::size_t k = 0; k < decoders.size(); ++k) {
        const KindProgress& progress = kinds[k];
        for (const ParameterIndex index : decoders[k]->indices) {
            IndexOutcome& o = outcomes[static_cast<std::size_t>(index)];
            if (o.failed) continue;
            o.lines = progress.frames;
            o.lastRow = progress.lastRow;
        }
    }
}

// Every frame decoded once: beacon frames listed, clock-reference frames read until the first
// unusable one (where that scan stops), packets decoded. The progress bar advances through the
// parameter indices.
void decodeEveryFrame(Session& session, Outcomes& outcomes) {
    ControlModel& c = session.controls;
    c.List5.clear();
    bool clockScanRunning = true;
    const std::size_t n = session.frames.count();
    session.table.reserveFrames(n);
    KindProgresses kinds{};
    const int span = kLastIndex - kClockReferenceIndex;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::string_view line = session.frames.line(i);
        if (hasPacketType(line, kBeaconType)) {
            appendBeaconLine(session, i);
        } else if (hasPacketType(line, kClockReferenceType)) {
            if (clockScanRunning) {
                try {
                    clockReferenceFrame(session, i);
                } catch (const ScanError&) {
                    clockScanRunning = false;
                }
            }
        } else if (const int k = decoderOfLine(line); k >= 0) {
            const auto position = static_cast<std::size_t>(k);
            decodeFrame(session, i, *packetDecoders()[position], outcomes, kinds[position]);
        }
        c.setProgress(kClockReferenceIndex +
                      static_cast<int>(static_cast<long long>(span) * i / n));
    }
    completeOutcomes(kinds, outcomes);
}

// The p-th series line the solar-array scan of index produced, rebuilt from the table.
std::string solarSeriesLine(const Session& session, ParameterIndex index, int p) {
    int seen = 0;
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        if (session.table.kind(i) != PacketKind::EpsSolarArrays) continue;
        if (++seen == p) {
            return seriesLine(session.frames.timeLabel(i),
                              session.table.valueText(i, index, session.decimalSeparator),
                              findParameter(index)->unit);
        }
    }
    return {};
}

// The scroll bar as the last completed solar-array scan left it.
void finishScrollBar(Session& session, const Outcomes& outcomes) {
    const PacketDecoder& solar = epsSolarArraysDecoder();
    for (const ParameterIndex index : solar.indices) {
        const IndexOutcome& o = outcomes[static_cast<std::size_t>(index)];
        if (o.failed) continue;
        ControlModel& c = session.controls;
        const bool moved = c.HScroll1.setMaximum(static_cast<int>(o.lines));
        c.Label8 = scrollCaption(c.HScroll1);
        if (moved) {
            // Drawn from the complete table rather than from a half-decoded one.
            redrawCubeForLine(session, solarSeriesLine(session, index, c.HScroll1.position));
        }
        return;
    }
}

// The lists of index 363, the last selection of the pass, and the chart of the last selection
// that completed; both rebuilt from the table rather than by scanning the frames again.
void finishLastSelections(Session& session, const Outcomes& outcomes) {
    ControlModel& c = session.controls;
    ParameterIndex charted = 0;
    for (ParameterIndex index = kLastIndex; index > kClockReferenceIndex; --index) {
        const PacketDecoder* d = decoderFor(index);
        if (d == nullptr || outcomes[static_cast<std::size_t>(index)].failed) continue;
        seriesFromTable(session, index, *d);
        refreshChart(session, index);
        c.Label4 = std::to_string(c.List5.size());
        charted = index;
        break;
    }
    if (charted != kLastIndex) seriesFromTable(session, kLastIndex, obcErrorCountersDecoder());
    if (!outcomes[kLastIndex].failed) c.Label3 = std::to_string(c.List1.size());
}

}  // namespace

void decodeAll(Session& session) {
    ControlModel& c = session.controls;
    c.ProgressBar1.maximum = kLastIndex;
    if (!session.logPath.empty()) {
        c.HScroll1.visible = false;
        c.Label8Visible = false;
        c.setProgress(kBeaconIndex);
        auto outcomes = std::make_unique<Outcomes>();
        decodeEveryFrame(session, *outcomes);
        for (ParameterIndex index = kClockReferenceIndex + 1; index <= kLastIndex; ++index) {
            const IndexOutcome& o = (*outcomes)[static_cast<std::size_t>(index)];
            if (o.lines > 0) {
                c.Text1[static_cast<std::size_t>(index)] =
                    session.table.value(o.lastRow, index)
                        .currentValueText(session.decimalSeparator);
            }
        }
        finishScrollBar(session, *outcomes);
        finishLastSelections(session, *outcomes);
        c.HScroll1.visible = false;
        c.Label8Visible = false;
    }
    c.setProgress(0);
}

}  // namespace orvex
