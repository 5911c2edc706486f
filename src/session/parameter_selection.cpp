// The scan of a parameter, the beacon and clock-reference scans, and the dispatcher.
#include "session/parameter_selection.h"

#include <string>

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/log_follow.h"
#include "session/session.h"

namespace orvex {
namespace {

void startScan(WindowModel& m, ParameterIndex index = 0) {
    m.seriesLines.release(index);
    m.seriesValues.release(index);
    m.seriesCount.reset();
}

void setCurrentValue(Session& session, ParameterIndex index, const Value& last) {
    if (last.empty()) return;
    session.model.currentValues[static_cast<std::size_t>(index)] =
        last.currentValueText(session.decimalSeparator);
}

}  // namespace

void parameterScan(Session& session, ParameterIndex index, const PacketFamily& family) {
    WindowModel& m = session.model;
    startScan(m, index);
    const ParameterRow* row = family.find(index);
    const std::size_t n = session.frames.count();
    const PacketCode code = packetCode(family.packetType, family.packetSubtype);
    Value last;
    try {
        for (std::size_t i = 1; i <= n; ++i) {
            if (!session.frames.hasPacket(i, code)) continue;
            const FrameBytes& bytes = session.frames.frameBytes(i);
            Value v;
            try {
                v = row != nullptr ? row->convert(bytes) : Value{};
            } catch (ScanError& e) {
                e.setFrame(i);
                session.table.stopIndex(index, i);
                throw;
            }
            session.table.setFrame(i, family);
            m.seriesLines.push_back(i);
            m.seriesValues.push_back(i);
            last = v;
        }
    } catch (...) {
        setCurrentValue(session, index, last);
        throw;
    }
    setCurrentValue(session, index, last);
    m.seriesCount = m.seriesLines.size();
    m.timeFrameCount = m.timeFrameLines.size();
}

void decodeBeaconText(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    const std::size_t n = session.frames.count();
    for (std::size_t i = 1; i <= n; ++i) {
        if (session.frames.hasPacketType(i, kBeaconType)) {
            m.beaconLines.push_back(i);
        }
    }
}

void clockReferenceScan(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    m.timeFrameLines.release();
    const std::size_t n = session.frames.count();
    for (std::size_t i = 1; i <= n; ++i) {
        if (!session.frames.hasPacketType(i, kClockReferenceType)) continue;
        const FrameLineText line = session.frames.line(i);
        try {
            readClockReference(line, session.frames.frameBytes(i), session.clockOffset);
        } catch (ScanError& e) {
            e.setFrame(i);
            throw;
        }
        m.timeFrameLines.push_back(i);
    }
}

void seriesFromTable(Session& session, ParameterIndex index) {
    WindowModel& m = session.model;
    startScan(m, index);
    const PacketKind kind = decoderFor(index)->kind;
    std::size_t rows = 0;  // reserved exactly: no slack on a list of millions
    for (std::size_t i = 1; i <= session.table.rowCount(); ++i)
        rows += session.table.kind(i) == kind;
    m.seriesLines.reserve(rows);
    m.seriesValues.reserve(rows);
    for (std::size_t i = 1; i <= session.table.rowCount(); ++i) {
        if (session.table.kind(i) != kind) continue;
        if (!session.table.hasValue(i, index)) continue;
        m.seriesLines.push_back(i);
        m.seriesValues.push_back(i);
    }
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
    noteSelection(session, index);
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
