// The scan skeleton, the beacon scan and the dispatcher.
#include "decode/parameter_scan.h"

#include <string>

#include "decode/chart_series.h"
#include "decode/cube_shading.h"
#include "decode/packet_decoder.h"
#include "decode/session.h"
#include "ingest/clock_reference.h"

namespace orvex {
namespace {

// Clears the two series lists and their count, so every scan, the beacon listing included, starts
// from nothing. List4, Text1 and Label4 are not touched here.
void startScan(ControlModel& c) {
    c.List1.clear();
    c.List3.clear();
    c.Label3.clear();
}

}  // namespace

// Each frame of the decoder's packet is parsed into the session's single byte buffer, converted,
// and recorded three ways: a series line in List1, the bare value text in List3, and the frame in
// the decoded table. The last value converted becomes the index's Text1.
void parameterScan(Session& session, ParameterIndex index, const PacketDecoder& decoder) {
    ControlModel& c = session.controls;
    startScan(c);
    const ParameterEntry* entry = findParameter(index);
    // An index missing from the catalogue is listed without a unit.
    const std::string_view unit = entry != nullptr ? entry->unit : std::string_view{};
    const char separator = session.decimalSeparator;
    const std::size_t n = session.frames.count();
    Value last;
    try {
        for (std::size_t i = 1; i <= n; ++i) {
            const std::string_view line = session.frames.line(i);
            if (!hasPacket(line, decoder.packetType, decoder.packetSubtype)) continue;
            // Both the conversion and the table read session.frameBytes, so the buffer must be
            // refilled for this frame before either of them runs.
            parseFrameBytes(line, session.frameBytes);
            Value v;
            try {
                v = decoder.convert(index, session.frameBytes);
            } catch (ScanError& e) {
                // The table records frame i as where this index stopped, and a column's export
                // leaves that row and later rows blank. The error is then rethrown carrying its
                // frame.
                e.setFrame(i);
                session.table.stopIndex(index, i);
                throw;
            }
            std::string text = v.valueText(separator);
            c.List1.push_back(seriesLine(session.frames.timeLabel(i), text, unit));
            c.List3.push_back(std::move(text));
            session.table.setFrame(i, decoder, session.frameBytes);
            last = v;
        }
    } catch (...) {
        // On any error, the value converted before it still becomes the current value, while
        // Label3 and Label4 keep their old texts.
        if (!last.empty())
            c.Text1[static_cast<std::size_t>(index)] = last.currentValueText(separator);
        throw;
    }
    // When no frame matches, Text1 keeps whatever it showed before.
    if (!last.empty()) c.Text1[static_cast<std::size_t>(index)] = last.currentValueText(separator);
    // Label3 holds the series-line count, which finishSolarArrayScan reads back as the scroll
    // maximum.
    c.Label3 = std::to_string(c.List1.size());
    c.Label4 = std::to_string(c.List5.size());
}

void decodeBeaconText(Session& session) {
    ControlModel& c = session.controls;
    startScan(c);
    const std::size_t n = session.frames.count();
    for (std::size_t i = 1; i <= n; ++i) {
        if (hasPacketType(session.frames.line(i), kBeaconType)) appendBeaconLine(session, i);
    }
}

// The line is the frame's time label, then " UTC:   ", then the beacon text of the freshly parsed
// bytes.
void appendBeaconLine(Session& session, std::size_t i) {
    parseFrameBytes(session.frames.line(i), session.frameBytes);
    std::string beaconLine(session.frames.timeLabel(i));
    beaconLine.append(" UTC:   ").append(beaconText(session.frameBytes));
    session.controls.List4.push_back(std::move(beaconLine));
}

// Reads only the table, not the frames, so it lists exactly the rows an earlier scan stored, and
// table row i is labelled with frame slot i's time. Text1 and the labels stay as they are.
void seriesFromTable(Session& session, ParameterIndex index, const PacketDecoder& decoder) {
    ControlModel& c = session.controls;
    startScan(c);
    const std::string_view unit = findParameter(index)->unit;
    for (std::size_t i = 1; i <= session.table.rowCount(); ++i) {
        if (session.table.kind(i) != decoder.kind) continue;
        const Value v = session.table.value(i, index);
        if (v.empty()) continue;
        std::string text = v.valueText(session.decimalSeparator);
        c.List1.push_back(seriesLine(session.frames.timeLabel(i), text, unit));
        c.List3.push_back(std::move(text));
    }
}

// For example, position 3 and maximum 40 give "#3/40".
std::string scrollCaption(const ScrollBarModel& scrollBar) {
    std::string caption = "#";
    caption.append(std::to_string(scrollBar.position)).append("/");
    caption.append(std::to_string(scrollBar.maximum));
    return caption;
}

void finishSolarArrayScan(Session& session) {
    ControlModel& c = session.controls;
    // An empty Label3 counts as zero lines. The cube is redrawn only when setMaximum reports that
    // the scroll bar changed.
    const int lines = c.Label3.empty() ? 0 : std::stoi(c.Label3);
    const bool moved = c.HScroll1.setMaximum(lines);
    c.Label8 = scrollCaption(c.HScroll1);
    if (moved) redrawCube(session);
}

// The scroll bar and Label8 are hidden first and shown again only for the solar-array decoder. An
// index with neither a special scan nor a decoder only refreshes the chart, and a thrown scan
// error skips the refresh.
void selectParameter(Session& session, ParameterIndex index) {
    if (session.logPath.empty()) return;
    ControlModel& c = session.controls;
    c.HScroll1.visible = false;
    c.Label8Visible = false;
    if (index == kBeaconIndex) {
        decodeBeaconText(session);
    } else if (index == kClockReferenceIndex) {
        clockReferenceScan(session);
    } else if (const PacketDecoder* decoder = decoderFor(index)) {
        const bool solar = decoder == &epsSolarArraysDecoder();
        if (solar) {
            c.HScroll1.visible = true;
            c.Label8Visible = true;
        }
        parameterScan(session, index, *decoder);
        if (solar) finishSolarArrayScan(session);
    }
    refreshChart(session, index);
}

}  // namespace orvex
