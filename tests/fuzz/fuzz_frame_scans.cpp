// One frame line, stored as the only frame of a session, goes through every scan.
//
// Checks: the selections of every index from 1 to 363 in turn and the decode-all pass leave the
// same table, current values, lists, chart, scroll bar and cube; a frame's stored values are the
// ones its decoder converts from the frame's bytes; no scan error names a frame other than 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/decode_all.h"
#include "decode/packet_decoder.h"
#include "decode/parameter_scan.h"
#include "decode/session.h"
#include "fuzz_support.h"
#include "ingest/clock_reference.h"

namespace {

using namespace orvex;
using fuzz::check;

// The session a load of a one-line log leaves before its decode-all pass. The path is only a
// name: nothing is written.
void storeFrame(Session& session, std::string_view line) {
    session.frames.append(line, frameTimeText(receiveDate(line)));
    session.table.reset(1);
    session.logPath = "frame.log";
}

void selectEveryIndex(Session& session) {
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        try {
            selectParameter(session, index);
        } catch (const ScanError& e) {
            check(e.frame() == 1, "scan error names no stored frame", e.what());
        }
    }
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameChart(const ChartModel& a, const ChartModel& b) {
    if (a.values.size() != b.values.size()) return false;
    for (std::size_t k = 0; k < a.values.size(); ++k) {
        if (!sameNumber(a.values[k], b.values[k])) return false;
    }
    return a.labels == b.labels && a.automaticAxis == b.automaticAxis &&
           a.categoriesPerLabel == b.categoriesPerLabel;
}

void compareSessions(const Session& selected, const Session& decoded, std::string_view line) {
    const ControlModel& s = selected.controls;
    const ControlModel& d = decoded.controls;
    check(selected.table.kind(1) == decoded.table.kind(1), "decode-all: row kind differs", line);
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        const Value& a = selected.table.value(1, index);
        const Value& b = decoded.table.value(1, index);
        if (!(a == b)) {
            fuzz::fail("decode-all: table value differs",
                       "index " + std::to_string(index) + ": \"" + a.valueText('.') + "\" vs \"" +
                           b.valueText('.') + "\" from " + std::string(line));
        }
        const std::string& shown = s.Text1[static_cast<std::size_t>(index)];
        if (shown != d.Text1[static_cast<std::size_t>(index)]) {
            fuzz::fail("decode-all: current value differs",
                       "index " + std::to_string(index) + ": \"" + shown + "\" vs \"" +
                           d.Text1[static_cast<std::size_t>(index)] + "\" from " +
                           std::string(line));
        }
    }
    check(selected.clockOffset == decoded.clockOffset, "decode-all: clock offset differs", line);
    check(s.List1 == d.List1 && s.List3 == d.List3 && s.Label3 == d.Label3,
          "decode-all: series lists differ", line);
    check(s.List4 == d.List4, "decode-all: beacon list differs", line);
    check(s.List5 == d.List5 && s.Label4 == d.Label4, "decode-all: time-frame list differs", line);
    check(s.HScroll1.visible == d.HScroll1.visible && s.HScroll1.minimum == d.HScroll1.minimum &&
              s.HScroll1.maximum == d.HScroll1.maximum &&
              s.HScroll1.position == d.HScroll1.position && s.Label8 == d.Label8 &&
              s.Label8Visible == d.Label8Visible,
          "decode-all: scroll bar differs", line);
    check(s.Frame1 == d.Frame1 && sameChart(s.MSChart1, d.MSChart1), "decode-all: chart differs",
          line);
    check(s.Picture1.faces == d.Picture1.faces && s.Picture1.hasTime == d.Picture1.hasTime &&
              s.Picture1.timeText == d.Picture1.timeText,
          "decode-all: cube differs", line);
}

// Every decoder converts the frame's bytes; the decoder of the frame's packet must have stored
// exactly those values (or nothing for an index whose conversion failed). The bytes come from
// the stored frame line, so the frame time text after a short line is read as bytes too.
void convertEveryIndex(const Session& selected, std::string_view line) {
    const FrameBytes bytes = parseFrameBytes(selected.frames.line(1));
    for (const PacketDecoder* decoder : packetDecoders()) {
        const bool own = hasPacket(line, decoder->packetType, decoder->packetSubtype);
        for (const ParameterIndex index : decoder->indices) {
            Value v;
            try {
                v = decoder->convert(index, bytes);
            } catch (const ScanError&) {
            }
            // The text forms of values converted from any bytes.
            const std::string text = v.valueText(',');
            const std::string current = v.currentValueText('.');
            check(v.empty() == text.empty(), "empty value text for a value");
            check(current.find(".00") == std::string::npos, "current-value text keeps \".00\"",
                  current);
            if (own) {
                const Value& stored = selected.table.value(1, index);
                if (!(stored == v)) {
                    fuzz::fail("stored value differs from convert",
                               "index " + std::to_string(index) + ": stored \"" +
                                   stored.valueText('.') + "\", converted \"" + text + "\" from " +
                                   std::string(line));
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A stored line never holds a line end.
    std::string_view line = fuzz::asText(data, size);
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.empty()) return 0;

    Session selected;
    storeFrame(selected, line);
    selectEveryIndex(selected);

    Session decoded;
    storeFrame(decoded, line);
    decodeAll(decoded);

    compareSessions(selected, decoded, line);
    convertEveryIndex(selected, line);
    return 0;
}
