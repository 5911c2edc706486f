// The frame inspector's content: one frame of the loaded log seen through one parameter — its
// line, its 32 bytes with those the parameter reads marked, packet and frame time, the
// conversion written out and the value's texts. The window shows it, orvex-decode explain
// prints it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/parameter_row.h"
#include "ingest/frame_bytes.h"

namespace orvex {

struct Session;

struct FrameInspection {
    ParameterIndex index = 0;
    std::string caption;
    std::string unit;
    std::size_t slot = 0;  // frame-store slot, 1-based
    std::size_t frameCount = 0;
    std::string rawLine;    // UTF-8 for display
    std::string frameTime;  // frame time text
    std::string packet;     // "02/19 decodeEpsBattery, kind 21"
    FrameBytes bytes;
    // Per byte 1..32 the bits the parameter reads (0 for a byte it does not read).
    std::array<std::uint8_t, FrameBytes::kCount + 1> readBits{};
    std::string reads;       // "byte 11"
    std::string conversion;  // "byte 11 = 0xE5 = 229; 229 × 0.018 − 0.0668 = 4.0552"
    std::string valueText;   // as the series list shows it; empty where the scan had stopped
    std::string currentValueText;
};

// Why a frame cannot be inspected for an index (no such parameter, no such slot, another
// packet's frame), or empty. On success fills inspection.
std::string inspectFrame(const Session& session, ParameterIndex index, std::size_t slot,
                         FrameInspection& inspection);

// The slot of the next (step 1) or previous (step -1) frame of the index's packet from slot,
// or 0 when there is none.
std::size_t neighbourFrame(const Session& session, ParameterIndex index, std::size_t slot,
                           int step);
// The last frame of the index's packet, or 0.
std::size_t lastFrameOf(const Session& session, ParameterIndex index);

// The inspection as the text orvex-decode explain prints: labelled lines and the hex grid with
// the bytes read in brackets.
std::string inspectionText(const FrameInspection& inspection);

}  // namespace orvex
