/*
 * Reproduces parameter selection by walking the stored frames directly instead of reading decoded
 * state. selectByScanning picks one of three scans by index: beacons, clock references, or a
 * decoder family's parameter. Each scan first clears the model's series through startScan, then
 * appends frame numbers as it goes. A ScanError is tagged with its frame number and rethrown, and
 * whatever the scan listed before that frame stays in place. decodeAllByScanning drives every
 * index through selectByScanning and swallows those errors.
 */
#include "scan_reference.h"

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"
#include "session/chart_series.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex::test {
namespace {

// Clears the series of the given index and the series count; the beacon and clock scans pass the
// default 0.
void startScan(WindowModel& m, ParameterIndex index = 0) {
    m.seriesLines.release(index);
    m.seriesValues.release(index);
    m.seriesCount.reset();
}

void setCurrentValue(Session& session, ParameterIndex index, const Value& last) {
    // An empty value (no frame converted, or no row for the index) leaves the current value text
    // as it was.
    if (last.empty()) return;
    session.model.currentValues[static_cast<std::size_t>(index)] =
        last.currentValueText(session.decimalSeparator);
}

void scanParameter(Session& session, ParameterIndex index, const PacketFamily& family) {
    WindowModel& m = session.model;
    startScan(m, index);
    // A null row still lists every frame of the packet, each with an empty value, so the current
    // value is not set.
    const ParameterRow* row = family.find(index);
    const std::size_t n = session.frames.count();
    const PacketCode code = packetCode(family.packetType, family.packetSubtype);
    Value last;
    try {
        // Frames are numbered from 1 to count inclusive.
        for (std::size_t i = 1; i <= n; ++i) {
            if (!session.frames.hasPacket(i, code)) continue;
            const FrameBytes& bytes = session.frames.frameBytes(i);
            Value v;
            try {
                v = row != nullptr ? row->convert(bytes) : Value{};
            } catch (ScanError& e) {
                e.setFrame(i);
                // The table is stopped at this frame before rethrowing, and the frames already
                // listed stay in the series.
                session.table.stopIndex(index, i);
                throw;
            }
            session.table.setFrame(i, family);
            m.seriesLines.push_back(i);
            m.seriesValues.push_back(i);
            last = v;
        }
    } catch (...) {
        // On any failure, the last value converted before it still becomes the current value; the
        // series count is refreshed only on success.
        setCurrentValue(session, index, last);
        throw;
    }
    setCurrentValue(session, index, last);
    m.seriesCount = m.seriesLines.size();
    m.timeFrameCount = m.timeFrameLines.size();
}

void scanBeacons(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    // Lists each frame that carries a beacon packet, in frame order.
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        if (session.frames.hasPacketType(i, kBeaconType)) m.beaconLines.push_back(i);
    }
}

void scanClockReferences(Session& session) {
    WindowModel& m = session.model;
    startScan(m);
    m.timeFrameLines.release();
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        if (!session.frames.hasPacketType(i, kClockReferenceType)) continue;
        const FrameLineText line = session.frames.line(i);
        try {
            // References are read in frame order into the session's clock offset. A failing one is
            // tagged with its frame and ends the scan, with the earlier ones already listed.
            readClockReference(line, session.frames.frameBytes(i), session.clockOffset);
        } catch (ScanError& e) {
            e.setFrame(i);
            throw;
        }
        m.timeFrameLines.push_back(i);
    }
}

}  // namespace

void selectByScanning(Session& session, ParameterIndex index) {
    // With no log open, nothing is scanned and the model keeps its state.
    if (session.logPath.empty()) return;
    WindowModel& m = session.model;
    // The cube's frame selector is hidden for every index and shown again only for the solar-array
    // family.
    m.cubeFrameSelector.visible = false;
    m.cubeFramePositionVisible = false;
    if (index == kBeaconIndex) {
        scanBeacons(session);
    } else if (index == kClockReferenceIndex) {
        scanClockReferences(session);
    } else if (const PacketFamily* family = decoderFor(index)) {
        const bool solar = family == &epsSolarArraysDecoder();
        if (solar) {
            m.cubeFrameSelector.visible = true;
            m.cubeFramePositionVisible = true;
        }
        scanParameter(session, index, *family);
        // Runs only when scanParameter returned normally; a ScanError skips it and the chart
        // refresh.
        if (solar) finishSolarArrayScan(session);
    }
    // Without window views, the chart is left untouched.
    if (session.windowViews) refreshChart(session, index);
}

void decodeAllByScanning(Session& session) {
    session.model.progress.maximum = kLastIndex;
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        session.model.setProgress(index);
        // Errors are absorbed so that each index from kFirstIndex to kLastIndex is tried; progress
        // returns to 0 at the end.
        try {
            selectByScanning(session, index);
        } catch (const ScanError&) {
        }
    }
    session.model.setProgress(0);
}

}  // namespace orvex::test
