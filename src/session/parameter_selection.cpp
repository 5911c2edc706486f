// The scan of a parameter, the beacon and clock-reference scans, and the dispatcher: each lists
// what the session's decoded state holds (see decode_all.h) rather than walking the frames.
#include "session/parameter_selection.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/session.h"

namespace orvex {
namespace {

void startScan(WindowModel& m, ParameterIndex index = 0) {
    m.seriesLines.release(index);
    m.seriesValues.release(index);
    m.seriesCount.reset();
}

void setCurrentValue(Session& session, ParameterIndex index, const Value& last) {
    if (last.empty() || !session.listed.currentValues) return;
    session.model.currentValues[static_cast<std::size_t>(index)] =
        last.currentValueText(session.decimalSeparator);
}

}  // namespace

// The scan reads what the decode pass left: the rows of the packet's kind before the frame where
// the scan stops (the table keeps a row for every frame of the packet up to there), and at that
// frame the conversion's own error, raised again from its bytes.
void parameterScan(Session& session, ParameterIndex index, const PacketFamily& family) {
    WindowModel& m = session.model;
    startScan(m, index);
    const ScanOutcome& o = session.scans.outcomes[static_cast<std::size_t>(index)];
    const std::size_t end = o.stopped ? session.table.stopRow(index) : session.table.rowCount() + 1;
    // The value list beside the lines is the window's alone: a printed series is the lines.
    const bool values = session.windowViews;
    m.seriesLines.reserve(o.lines);  // exactly: no slack on a list of millions
    if (values) m.seriesValues.reserve(o.lines);
    for (std::size_t i = 1; i < end; ++i) {
        if (session.table.kind(i) != family.kind) continue;
        m.seriesLines.push_back(i);
        if (values) m.seriesValues.push_back(i);
    }
    if (o.lines > 0) setCurrentValue(session, index, session.table.value(o.lastRow, index));
    if (o.stopped) {
        const ParameterRow* row = family.find(index);
        try {
            if (row != nullptr) (void)row->convert(session.frames.frameBytes(end));
        } catch (ScanError& e) {
            e.setFrame(end);
            throw;
        }
    }
    m.seriesCount = m.seriesLines.size();
    m.timeFrameCount = m.timeFrameLines.size();
}

void decodeBeaconText(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    m.beaconLines.reserve(m.beaconLines.size() + session.scans.beaconRows.size());
    for (const std::size_t row : session.scans.beaconRows) m.beaconLines.push_back(row);
}

// The clock offset and the time-frame lines as the clock-reference scan leaves them; at the
// first unusable frame, that frame's own error raised again from its line.
void clockReferenceScan(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    m.timeFrameLines.assign(session.scans.timeFrameRows);
    session.clockOffset = session.scans.referenceOffset.value_or(session.clockOffset);
    if (!session.scans.referencesStopped) return;
    const std::size_t i = session.scans.referenceStopRow;
    const FrameLineText line = session.frames.line(i);
    std::int32_t offset = 0;
    try {
        readClockReference(line, session.frames.frameBytes(i), offset);
    } catch (ScanError& e) {
        e.setFrame(i);
        throw;
    }
}

namespace {

// Calls visit(bits, first) for the rows 0..end-1 of the kind column, sixteen at a time where
// the processor compares them at once: bit b of bits is set when row first + b has the kind.
template <typename Visit>
void forRowsOfKind(const std::int8_t* kinds, std::size_t end, std::int8_t kind,
                   const Visit& visit) {
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(kind);
    for (; i + 16 <= end; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds + i));
        visit(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted))), i);
    }
#endif
    for (; i < end; ++i) visit(kinds[i] == kind ? 1u : 0u, i);
}

}  // namespace

// A row of the packet's kind before the row where the index's scan stopped always holds a value:
// both builders of the table stop a counter's scan at the first frame of its packet whose
// conversion fails, so no earlier row of the packet can fail. The rows are found from the kind
// column alone, without reading a frame's bytes.
void seriesFromTable(Session& session, ParameterIndex index) {
    WindowModel& m = session.model;
    startScan(m, index);
    const auto kind = static_cast<std::int8_t>(decoderFor(index)->kind);
    const std::int8_t* kinds = session.table.kindColumn();
    const std::size_t end = std::min(session.table.rowCount(), session.table.stopRow(index) - 1);
    std::size_t rows = 0;  // reserved exactly: no slack on a list of millions
    forRowsOfKind(kinds, end, kind,
                  [&rows](unsigned bits, std::size_t) { rows += std::popcount(bits); });
    m.seriesLines.reserve(rows);
    forRowsOfKind(kinds, end, kind, [&m](unsigned bits, std::size_t first) {
        for (; bits != 0; bits &= bits - 1) {
            m.seriesLines.push_back(first + static_cast<std::size_t>(std::countr_zero(bits)) + 1);
        }
    });
    m.seriesValues.sameSlots(m.seriesLines);
}

void finishSolarArrayScan(Session& session) {
    WindowModel& m = session.model;
    const int lines = static_cast<int>(m.seriesCount.value_or(0));
    const bool moved = m.cubeFrameSelector.setMaximum(lines);
    m.cubeFramePosition = FramePosition{m.cubeFrameSelector.position, m.cubeFrameSelector.maximum};
    if (moved && session.windowViews) redrawCube(session);
}

void selectParameter(Session& session, ParameterIndex index) {
    if (session.logPath.empty()) return;
    if (session.follow) session.selected = index;  // what appended frames extend
    WindowModel& m = session.model;
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    if (index == kBeaconIndex) {
        decodeBeaconText(session);
    } else if (index == kClockReferenceIndex) {
        clockReferenceScan(session);
    } else if (const PacketFamily* family = decoderFor(index)) {
        const bool solar = family == &epsSolarArraysDecoder();
        if (solar) {
            m.cubeFrameSelector.visible = true;
            m.cubeFramePositionVisible = true;
        }
        parameterScan(session, index, *family);
        if (solar) finishSolarArrayScan(session);
    }
    if (session.windowViews) refreshChart(session, index);
}

}  // namespace orvex
