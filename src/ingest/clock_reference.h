// Clock-reference frames: the on-board date and time, timer counter and oscillator status they
// carry, the clock offset derived from them and the time-frame list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/frame_bytes.h"

namespace orvex {

// Raised for a clock-reference frame whose BCD digits, date, receive time or offset are unusable.
class ClockReferenceError : public ScanError {
  public:
    using ScanError::ScanError;
};

inline constexpr std::string_view kReferenceLinePrefix = "PACKET 00";
inline constexpr std::string_view kClockReferenceType = "00";

// "PACKET 00" at the start of the line, case-sensitive.
bool isReferenceLine(std::string_view rawLine);

// The receive time text at columns 145-157 read as a number; nullopt when it is not one.
std::optional<double> receiveTimeNumber(std::string_view line);
// Receive time rounded to whole seconds; the zero date when the text is not a number.
DateValue receiveDate(std::string_view line);

// Offset of the on-board time against the receive time of one clock-reference frame. Throws
// ClockReferenceError for bad BCD digits, an impossible date, an unreadable receive time or an
// offset outside the signed 32-bit range.
std::int32_t clockOffsetOf(std::string_view line, const FrameBytes& bytes);
// The same for a frame whose receive time has been read as a number (a standard line's digits).
std::int32_t clockOffsetOf(double receiveMs, const FrameBytes& bytes);
// The time-frame line of a clock-reference frame; throws OverflowError for a timer counter of
// 2^31 or more.
std::string timeFrameLine(std::string_view line, const FrameBytes& bytes);

// Throws OverflowError where the frame's time-frame line cannot be made (a timer counter of
// 2^31 or more), as timeFrameLine would.
void checkTimeFrameLine(const FrameBytes& bytes);

// Both checks of one frame: the offset when the frame is usable, otherwise the reason.
struct ReferenceCheck {
    std::optional<std::int32_t> offset;
    std::string problem;
};
ReferenceCheck checkReferenceFrame(std::string_view line);
// The same with the line's bytes already read (parseFrameBytes of the line).
ReferenceCheck checkReferenceFrame(std::string_view line, const FrameBytes& bytes);
ReferenceCheck checkReferenceFrame(double receiveMs, const FrameBytes& bytes);

// One clock-reference frame read in order: sets offset from it and checks that its time-frame
// line can be made (the caller lists the frame). Throws ScanError at the first check that fails;
// when only the time-frame line fails (timer counter overflow) the offset has already been set.
void readClockReference(std::string_view line, std::int32_t& offset);
void readClockReference(std::string_view line, const FrameBytes& bytes, std::int32_t& offset);
void readClockReference(double receiveMs, const FrameBytes& bytes, std::int32_t& offset);

}  // namespace orvex
