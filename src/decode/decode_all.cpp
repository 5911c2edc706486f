// One pass over the frame store decodes every parameter of every frame; the per-index rules
// (a scan stops at its first failing frame, the last value becomes the current value) are kept
// per parameter, and the final state of the lists and chart is that of the last selections.
#include "decode/decode_all.h"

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

struct IndexOutcome {
    Value last;
    std::size_t lines = 0;
    bool failed = false;
};
using Outcomes = std::array<IndexOutcome, kIndexSlots>;

// A mixed log averages about 15 decoded values per frame; reserved address space that stays
// unused costs no memory.
constexpr std::size_t kTypicalSlotsPerFrame = 16;

const PacketDecoder* decoderOfLine(std::string_view line) {
    if (line.size() < kSubtypeColumn + 1) return nullptr;
    const char* type = line.data() + kTypeColumn - 1;
    const char* subtype = line.data() + kSubtypeColumn - 1;
    for (const PacketDecoder* d : packetDecoders()) {
        if (type[0] == d->packetType[0] && type[1] == d->packetType[1] &&
            subtype[0] == d->packetSubtype[0] && subtype[1] == d->packetSubtype[1]) {
            return d;
        }
    }
    return nullptr;
}

void decodeFrame(Session& session, std::size_t row, const PacketDecoder& decoder,
                 Outcomes& outcomes) {
    parseFrameBytes(session.frames.line(row), session.frameBytes);
    Value* rowValues = nullptr;
    for (std::size_t k = 0; k < decoder.indices.size(); ++k) {
        IndexOutcome& outcome = outcomes[static_cast<std::size_t>(decoder.indices[k])];
        if (outcome.failed) continue;
        Value v;
        try {
            v = decoder.convert(decoder.indices[k], session.frameBytes);
        } catch (const ScanError&) {
            outcome.failed = true;  // this parameter's scan ends here; the others go on
            continue;
        }
        if (rowValues == nullptr) rowValues = session.table.rowSlots(row, decoder);
        rowValues[k] = v;
        outcome.last = v;
        ++outcome.lines;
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
    session.table.reserveSlots(n * kTypicalSlotsPerFrame);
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
        } else if (const PacketDecoder* d = decoderOfLine(line)) {
            decodeFrame(session, i, *d, outcomes);
        }
        c.setProgress(kClockReferenceIndex + static_cast<int>(static_cast<long long>(span) * i / n));
    }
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
    for (ParameterIndex index = kLastIndex; index > kClockReferenceIndex; --index) {
        const PacketDecoder* d = decoderFor(index);
        if (d == nullptr || outcomes[static_cast<std::size_t>(index)].failed) continue;
        seriesFromTable(session, index, *d);
        refreshChart(session, index);
        c.Label4 = std::to_string(c.List5.size());
        break;
    }
    const PacketDecoder& last = obcErrorCountersDecoder();
    seriesFromTable(session, kLastIndex, last);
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
                    o.last.currentValueText(session.decimalSeparator);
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
