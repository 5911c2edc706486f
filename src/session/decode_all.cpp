// The window's model as it follows the session's decoded state: made anew after the whole pass,
// extended after an appended step, in both cases left as the selection of every index from 1 to
// 363 in turn (then the user's selection, while a followed log keeps one) would leave it over the
// frames decoded so far.
#include "session/decode_all.h"

#include "decode/packet_decoder.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex {
namespace {

const ScanOutcome& outcomeOf(const Session& s, ParameterIndex index) {
    return s.scans.outcomes[static_cast<std::size_t>(index)];
}

bool hasSeries(ParameterIndex index) {
    return index > kClockReferenceIndex && decoderFor(index) != nullptr &&
           findParameter(index) != nullptr;
}

// The index the decode-all pass charts: the last selection of it that completed.
ParameterIndex passChartedIndex(const Session& s) {
    for (ParameterIndex index = kLastIndex; index > kClockReferenceIndex; --index) {
        if (decoderFor(index) != nullptr && !outcomeOf(s, index).stopped) return index;
    }
    return 0;
}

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

// The frame selector as the last completed solar-array scan left it.
void finishFrameSelector(Session& session) {
    for (const ParameterRow& row : epsSolarArraysDecoder().rows) {
        const ScanOutcome& o = outcomeOf(session, row.index);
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
void finishLastSelections(Session& session) {
    WindowModel& m = session.model;
    session.passCharted = passChartedIndex(session);
    if (session.passCharted != 0) {
        seriesFromTable(session, session.passCharted);
        refreshChart(session, session.passCharted);
        m.timeFrameCount = m.timeFrameLines.size();
    }
    if (session.passCharted != kLastIndex) seriesFromTable(session, kLastIndex);
    if (!outcomeOf(session, kLastIndex).stopped) m.seriesCount = m.seriesLines.size();
}

// The current value of every index whose scan listed a frame: that of its last frame.
void setCurrentValues(Session& session) {
    if (!session.listed.currentValues) return;
    for (ParameterIndex index = kClockReferenceIndex + 1; index <= kLastIndex; ++index) {
        const ScanOutcome& o = outcomeOf(session, index);
        if (o.lines > 0) {
            session.model.currentValues[static_cast<std::size_t>(index)] =
                session.table.value(o.lastRow, index).currentValueText(session.decimalSeparator);
        }
    }
}

// ---- The whole pass. ----

bool applyWholePass(Session& s, DecodedLog log) {
    WindowModel& m = s.model;
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    s.table = std::move(log.table);
    s.scans = std::move(static_cast<DecodedScans&>(log));
    s.resume = ResumableDecode(s.scans, s.frames.count());
    s.clockOffset = s.scans.clockOffset();
    if (s.listed.timeFrameLines) m.timeFrameLines.assign(s.scans.timeFrameRows);
    if (s.listed.beaconLines) {
        m.beaconLines.reserve(m.beaconLines.size() + s.scans.beaconRows.size());
        for (const std::size_t row : s.scans.beaconRows) m.beaconLines.push_back(row);
    }
    setCurrentValues(s);
    s.passCharted = passChartedIndex(s);
    if (s.windowViews) {
        finishFrameSelector(s);
        finishLastSelections(s);
    }
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    m.setProgress(0);
    updateDerived(s, true);
    if (s.selected != 0) {
        try {  // made again as the user made it; a scan stop keeps what the scan listed
            selectParameter(s, s.selected);
        } catch (const ScanError&) {
        }
    }
    return true;
}

// ---- An appended step: the only places where lines are added to the model's lists. ----

// The row of index in a slot: to the series lists, to the chart, or both.
void appendSeriesRow(Session& s, std::size_t row, ParameterIndex index, bool toLists,
                     bool toChart) {
    if (s.table.value(row, index).empty()) return;
    if (toChart) extendChart(s, s.model.chart, row, index);
    if (toLists) {
        s.model.seriesLines.push_back(row);
        if (s.windowViews) s.model.seriesValues.push_back(row);
    }
}

void extendSelection(Session& s, const DecodeStep& step) {
    const ParameterIndex listed = s.selected == 0 ? kLastIndex : s.selected;
    // A selection without a chart of its own (beacons, time frames) leaves the pass's chart.
    const ParameterIndex charted = hasSeries(s.selected) ? s.selected : s.passCharted;
    const bool lists = hasSeries(listed);
    const bool chart = hasSeries(charted);
    for (const std::size_t row : step.packetRows) {
        const PacketKind kind = s.table.kind(row);
        const bool listedRow = lists && kind == decoderFor(listed)->kind;
        if (listedRow) appendSeriesRow(s, row, listed, true, chart && charted == listed);
        if (chart && charted != listed && kind == decoderFor(charted)->kind) {
            appendSeriesRow(s, row, charted, false, true);
        }
    }
    WindowModel& m = s.model;
    if (lists && !outcomeOf(s, listed).stopped && (s.selected == 0 || m.seriesCount)) {
        m.seriesCount = m.seriesLines.size();
    }
}

bool applyStep(Session& s, const DecodeStep& step) {
    WindowModel& m = s.model;
    m.frameCount = s.frames.count();
    s.clockOffset = s.scans.clockOffset();
    for (const std::size_t row : step.beaconRows) m.beaconLines.push_back(row);
    for (const std::size_t row : step.timeFrameRows) m.timeFrameLines.push_back(row);
    bool relist = false;
    for (const ParameterIndex index : step.stoppedIndices) {
        relist = relist || (s.selected == 0 && (index == kLastIndex || index == s.passCharted));
        if (index == s.selected) m.seriesCount.reset();  // as a selection that meets the stop
    }
    if (relist) {
        finishLastSelections(s);
    } else {
        extendSelection(s, step);
    }
    if (m.timeFrameCount) m.timeFrameCount = m.timeFrameLines.size();
    setCurrentValues(s);
    finishFrameSelector(s);
    updateDerived(s, false);  // only the appended frames
    return relist;
}

}  // namespace

DecodedLog decodeWithProgress(WindowModel& m, const FrameStore& frames, std::int32_t offset) {
    m.progress.maximum = kLastIndex;
    m.setProgress(kBeaconIndex);
    return decodeLog(frames, offset, [&m](std::size_t done, std::size_t total) {
        constexpr long long span = kLastIndex - kClockReferenceIndex;
        m.setProgress(kClockReferenceIndex + static_cast<int>(span * done / total));
    });
}

bool applyDecoded(Session& session, DecodeResult result) {
    if (auto* log = std::get_if<DecodedLog>(&result)) {
        const bool rebuilt = applyWholePass(session, std::move(*log));
        noteRebuilt(session);
        return rebuilt;
    }
    const DecodeStep& step = std::get<DecodeStep>(result);
    const bool rebuilt = applyStep(session, step);
    noteAppended(session, step.firstRow);
    return rebuilt;
}

bool decodeAppended(Session& session) {
    DecodeStep step;
    session.resume.extend(session.frames, session.table, session.scans, step);
    return applyDecoded(session, std::move(step));
}

void decodeAll(Session& session) {
    if (session.logPath.empty()) {
        session.model.progress.maximum = kLastIndex;
        session.model.setProgress(0);
        return;
    }
    applyDecoded(session, decodeWithProgress(session.model, session.frames, session.clockOffset));
}

}  // namespace orvex
