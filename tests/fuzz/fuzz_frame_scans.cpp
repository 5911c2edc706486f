// One frame line, stored as the only frame of a session, goes through every scan.
//
// Checks: the selections of every index from 1 to 363 in turn by the literal scans and the
// decode-all pass leave the same table, current values, lists, chart, scroll bar and cube, and
// so do (with the same scan errors) the selections after the pass by the literal scans and by
// the selection that reads the pass's state; a frame's stored values are the
// ones its decoder converts from the frame's bytes; no scan error names a frame other than 1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/packet_decoder.h"
#include "fuzz_support.h"
#include "ingest/clock_reference.h"
#include "scan_reference.h"
#include "session/decode_all.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace {

using namespace orvex;
using fuzz::check;

// The session a load of a one-line log leaves before its decode-all pass. The path is only a
// name: nothing is written.
void storeFrame(Session& session, std::string_view line) {
    session.frames.append(line, receiveDate(line));
    session.table.reset(session.frames);
    session.logPath = "frame.log";
}

// Every index selected in turn, by the literal scans or by the selection that reads the decoded
// state; the scan errors' texts in order.
template <typename Select>
std::string selectEveryIndex(Session& session, Select select) {
    std::string errors;
    for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
        try {
            select(session, index);
        } catch (const ScanError& e) {
            check(e.frame() == 1, "scan error names no stored frame", e.what());
            errors.append(std::to_string(index)).append(": ").append(e.what()).append("\n");
        }
    }
    return errors;
}

// Every decoder converts the frame's bytes; the decoder of the frame's packet must have stored
// exactly those values (or nothing for an index whose conversion failed). The bytes come from
// the stored frame line, so the frame time text after a short line is read as bytes too.
void convertEveryIndex(const Session& selected, std::string_view line) {
    const FrameBytes bytes = parseFrameBytes(selected.frames.line(1).view());
    check(bytes == selected.frames.frameBytes(1), "byte column differs from the stored line");
    for (const PacketFamily* decoder : packetDecoders()) {
        const bool own = hasPacket(line, decoder->packetType, decoder->packetSubtype);
        for (const ParameterRow& row : decoder->rows) {
            const ParameterIndex index = row.index;
            Value v;
            try {
                v = convertParameter(*decoder, index, bytes);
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
    selectEveryIndex(selected, orvex::test::selectByScanning);

    Session decoded;
    storeFrame(decoded, line);
    decodeAll(decoded);

    fuzz::checkSameState(selected, decoded, line);
    convertEveryIndex(selected, line);

    // After the pass, selecting reads its state; the literal scans over the same session must
    // leave the same and raise the same errors.
    Session scannedAfter;
    storeFrame(scannedAfter, line);
    decodeAll(scannedAfter);
    const std::string scanErrors = selectEveryIndex(scannedAfter, orvex::test::selectByScanning);
    const std::string readErrors = selectEveryIndex(decoded, selectParameter);
    check(scanErrors == readErrors, "selection raises other errors than the scans", readErrors);
    fuzz::checkSameState(scannedAfter, decoded, line);
    return 0;
}
