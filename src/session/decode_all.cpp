// The decode-all pass that follows every load, as the window's model sees it: the pure decode
// pass fills the table once, and the lists, values, chart and frame selector are left as the
// selection of every index from 1 to 363 in turn would leave them.
#include "session/decode_all.h"

#include "decode/packet_decoder.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex {
namespace {

using Outcomes = std::array<ScanOutcome, kIndexSlots>;

// The p-th series line the solar-array scan of index produced, rebuilt from the table.
std::string solarSeriesLine(const Session& session, ParameterIndex index, int p) {
    int seen = 0;
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        if (session.table.kind(i) != PacketKind::EpsSolarArrays) continue;
        if (++seen == p) {
            return seriesLine(session.frames.timeLabel(i).view(),
                              session.table.valueText(i, index, session.decimalSeparator),
                              findParameter(index)->unit);
        }
    }
    return {};
}

}  // namespace

// The frame selector as the last completed solar-array scan left it.
void finishFrameSelector(Session& session, const Outcomes& outcomes) {
    for (const ParameterRow& row : epsSolarArraysDecoder().rows) {
        const ScanOutcome& o = outcomes[static_cast<std::size_t>(row.index)];
        if (o.stopped) continue;
        WindowModel& m = session.model;
        const bool moved = m.cubeFrameSelector.setMaximum(static_cast<int>(o.lines));
        m.cubeFramePosition =
            FramePosition{m.cubeFrameSelector.position, m.cubeFrameSelector.maximum};
        if (moved) {
            // Drawn from the complete table rather than from a half-decoded one.
            redrawCubeForLine(session,
                              solarSeriesLine(session, row.index, m.cubeFrameSelector.position));
        }
        return;
    }
}

// The lists of index 363, the last selection of the pass, and the chart of the last selection
// that completed; both rebuilt from the table rather than by scanning the frames again.
ParameterIndex finishLastSelections(Session& session, const Outcomes& outcomes) {
    WindowModel& m = session.model;
    ParameterIndex charted = 0;
    for (ParameterIndex index = kLastIndex; index > kClockReferenceIndex; --index) {
        if (decoderFor(index) == nullptr || outcomes[static_cast<std::size_t>(index)].stopped)
            continue;
        seriesFromTable(session, index);
        refreshChart(session, index);
        m.timeFrameCount = m.timeFrameLines.size();
        charted = index;
        break;
    }
    if (charted != kLastIndex) seriesFromTable(session, kLastIndex);
    if (!outcomes[kLastIndex].stopped) m.seriesCount = m.seriesLines.size();
    return charted;
}

// The current value of every index whose scan listed a frame: that of its last frame.
void setCurrentValues(Session& session, const Outcomes& outcomes) {
    for (ParameterIndex index = kClockReferenceIndex + 1; index <= kLastIndex; ++index) {
        const ScanOutcome& o = outcomes[static_cast<std::size_t>(index)];
        if (o.lines > 0) {
            session.model.currentValues[static_cast<std::size_t>(index)] =
                session.table.value(o.lastRow, index).currentValueText(session.decimalSeparator);
        }
    }
}

DecodedLog decodeWithProgress(WindowModel& m, const FrameStore& frames, std::int32_t offset) {
    m.progress.maximum = kLastIndex;
    m.setProgress(kBeaconIndex);
    return decodeLog(frames, offset, [&m](std::size_t done, std::size_t total) {
        constexpr long long span = kLastIndex - kClockReferenceIndex;
        m.setProgress(kClockReferenceIndex + static_cast<int>(span * done / total));
    });
}

void applyDecodedLog(Session& session, DecodedLog log) {
    WindowModel& m = session.model;
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    session.table = std::move(log.table);
    session.clockOffset = log.clockOffset;
    m.timeFrameLines.assign(log.timeFrameRows);
    m.beaconLines.reserve(m.beaconLines.size() + log.beaconRows.size());
    for (const std::size_t row : log.beaconRows) m.beaconLines.push_back(row);
    setCurrentValues(session, log.outcomes);
    if (session.windowViews) {
        finishFrameSelector(session, log.outcomes);
        finishLastSelections(session, log.outcomes);
    }
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    m.setProgress(0);
    updateDerived(session, true);
    noteRebuilt(session);
}

void decodeAll(Session& session) {
    if (session.logPath.empty()) {
        session.model.progress.maximum = kLastIndex;
        session.model.setProgress(0);
        return;
    }
    applyDecodedLog(session,
                    decodeWithProgress(session.model, session.frames, session.clockOffset));
}

}  // namespace orvex
