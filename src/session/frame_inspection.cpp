// Builds the frame inspector's content from the session's frame store and decoded table.
#include "session/frame_inspection.h"

#include "decode/conversion_explanation.h"
#include "decode/packet_decoder.h"
#include "ingest/display_text.h"
#include "session/session.h"

namespace orvex {
namespace {

// The frame line without the " #" and frame time text the store appends to every line.
std::string rawLineOf(const Session& session, std::size_t slot) {
    const FrameLineText text = session.frames.line(slot);
    const std::string_view line = text;
    // The store appends a space, "#" and the time text. For a line of length L, the first L −
    // kFrameTimeTextWidth − 2 characters are kept, and nothing is kept when the line is shorter.
    const std::size_t appended = kFrameTimeTextWidth + 2;
    return std::string(line.substr(0, line.size() >= appended ? line.size() - appended : 0));
}

void markReads(FrameInspection& in, const FrameByteSpan& reads) {
    // Byte positions are 1-based, first through first + count − 1; readBits has kCount + 1
    // entries, so index 0 goes unused. Every byte of the span gets the same mask.
    for (int n = reads.first; n < reads.first + reads.count; ++n) {
        in.readBits[static_cast<std::size_t>(n)] = reads.mask;
    }
}

}  // namespace

std::string inspectFrame(const Session& session, ParameterIndex index, std::size_t slot,
                         FrameInspection& in) {
    // Checks run in order (parameter, slot range, packet kind), and the first failure is returned
    // with in left untouched.
    const ParameterRow* row = parameterRow(index);
    const PacketFamily* family = decoderFor(index);
    if (row == nullptr || family == nullptr)
        return "no parameter has the index " + std::to_string(index);
    if (slot < 1 || slot > session.frames.count()) {
        return "no frame " + std::to_string(slot) + " (the log holds " +
               std::to_string(session.frames.count()) + ")";
    }
    // Table rows and frame-store slots share the same 1-based numbering.
    if (session.table.kind(slot) != family->kind) {
        return "frame " + std::to_string(slot) + " is not a " + std::string(family->packetType) +
               "/" + std::string(family->packetSubtype) + " frame, which parameter " +
               std::to_string(index) + " needs";
    }
    in = FrameInspection{};
    in.index = index;
    in.caption = std::string(row->caption);
    in.unit = std::string(row->unit);
    in.slot = slot;
    in.frameCount = session.frames.count();
    in.rawLine = displayText(rawLineOf(session, slot));
    in.frameTime = frameTimeText(session.frames.frameTime(slot));
    in.packet = std::string(family->packetType) + "/" + std::string(family->packetSubtype) + " " +
                std::string(family->name) + ", kind " +
                std::to_string(static_cast<int>(family->kind));
    in.bytes = session.frames.frameBytes(slot);
    // markReads only sets entries; the reset of in above clears the marks of an earlier
    // inspection.
    markReads(in, row->reads);
    in.reads = readsText(row->reads);
    const char separator = session.decimalSeparator;
    in.conversion = explainConversion(*row, in.bytes).text(separator);
    const Value value = session.table.value(slot, index);
    in.valueText = value.valueText(separator);
    in.currentValueText = value.currentValueText(separator);
    return {};
}

std::size_t neighbourFrame(const Session& session, ParameterIndex index, std::size_t slot,
                           int step) {
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return 0;
    const std::size_t n = session.table.rowCount();
    // A step of −1 cast to size_t wraps, so adding it decrements. The loop ends when s reaches 0,
    // or when it exceeds n, which also covers the wrap from slot 0.
    for (std::size_t s = slot + static_cast<std::size_t>(step); s >= 1 && s <= n;
         s += static_cast<std::size_t>(step)) {
        if (session.table.kind(s) == family->kind) return s;
    }
    return 0;
}

std::size_t lastFrameOf(const Session& session, ParameterIndex index) {
    // Starting one past the last row with step −1 makes the last row the first one tested.
    return neighbourFrame(session, index, session.table.rowCount() + 1, -1);
}

std::string inspectionText(const FrameInspection& in) {
    std::string t;
    t += "Parameter:     " + std::to_string(in.index) + " " + in.caption +
         (in.unit.empty() ? "" : " (" + in.unit + ")") + "\n";
    t +=
        "Frame:         " + std::to_string(in.slot) + " of " + std::to_string(in.frameCount) + "\n";
    t += "Packet:        " + in.packet + "\n";
    t += "Frame time:    " + in.frameTime + "\n";
    t += "Line:          " + in.rawLine + "\n";
    t += "Bytes:        ";
    for (int column = 1; column <= 8; ++column) t += "  +" + std::to_string(column - 1);
    t += "\n";
    // One grid row per 8 bytes (1, 9, 17, 25 for 32 bytes); the label is right-aligned to 13
    // characters plus a space, so the bytes sit under the column headers.
    for (int first = 1; first <= FrameBytes::kCount; first += 8) {
        std::string label = std::to_string(first);
        t += std::string(13 - label.size(), ' ') + label + " ";
        for (int n = first; n < first + 8; ++n) {
            // A byte with a non-zero read mask is bracketed, one without is padded with spaces to
            // keep the columns even.
            const bool read = in.readBits[static_cast<std::size_t>(n)] != 0;
            t += read ? "[" : " ";
            t += hexByteText(in.bytes.raw(n));
            t += read ? "]" : " ";
        }
        t += "\n";
    }
    t += "Reads:         " + in.reads + "\n";
    t += "Conversion:    " + in.conversion + "\n";
    t += "Value:         " + in.valueText + "\n";
    t += "Current value: " + in.currentValueText + "\n";
    return t;
}

}  // namespace orvex
