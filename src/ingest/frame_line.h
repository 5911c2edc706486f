// The standard frame line: "PACKET", the 32 bytes as blank-separated upper-case hex pairs, blanks
// up to column 144 and the receive time as 13 digits at columns 145-157. A line of exactly that
// form is kept as its bytes and receive time and written out again when its text is needed; any
// other line is kept as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ingest/frame_bytes.h"

namespace orvex {

inline constexpr std::size_t kStandardLineWidth = 157;
// A stored FrameLine: the raw line, " #" and the 19-character frame time text.
inline constexpr std::size_t kStoredSuffixWidth = 2 + 19;
inline constexpr std::size_t kStandardStoredWidth = kStandardLineWidth + kStoredSuffixWidth;

struct StandardLine {
    FrameBytes bytes;
    std::int64_t receiveMs;  // the 13 digits
};

// The bytes and receive time of a line of the standard form, or nothing.
std::optional<StandardLine> readStandardLine(std::string_view line);
// The same without the processor-specific vector reader readStandardLine uses where it can.
std::optional<StandardLine> readStandardLinePortable(std::string_view line);
// Reads the 157 characters at text as a standard line into out; false when they are not one.
bool readStandardText(const char* text, StandardLine& out);
// The function readStandardText calls on this processor, for a loop over many lines.
using StandardTextReader = bool (*)(const char* text, StandardLine& out);
StandardTextReader standardTextReader();

// Writes the standard line of the bytes and receive time into text[0..156].
void writeStandardLine(const FrameBytes& bytes, std::int64_t receiveMs, char* text);

}  // namespace orvex
