// Frame bytes and the number codecs every decoder rests on: hex bytes of a frame line, the
// little-endian field readers with their overflow errors, and Unix seconds to calendar dates.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvex {

// An error that ends the running scan where it occurs (reader overflow, unreadable clock
// reference). The decode-all pass catches it per parameter index and goes on.
class ScanError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // The frame-store slot where the scan stopped; 0 until the scan has said.
    std::size_t frame() const { return frame_; }
    void setFrame(std::size_t frame) { frame_ = frame; }

  private:
    std::size_t frame_ = 0;
};

// Raised by readUInt16LE / readUInt32LE for values their signed result type cannot hold.
class OverflowError : public ScanError {
  public:
    using ScanError::ScanError;
};

// The 32 payload bytes of one frame, numbered 1 to 32. Exactly 32 bytes, so a column of them
// is the frame store's byte column.
class FrameBytes {
  public:
    std::uint8_t raw(int n) const { return bytes_[static_cast<std::size_t>(n - 1)]; }
    void set(int n, std::uint8_t value) { bytes_[static_cast<std::size_t>(n - 1)] = value; }
    const std::uint8_t* data() const { return bytes_.data(); }  // byte 1 first
    static constexpr int kCount = 32;
    friend bool operator==(const FrameBytes&, const FrameBytes&) = default;

  private:
    std::array<std::uint8_t, kCount> bytes_{};
};
static_assert(sizeof(FrameBytes) == FrameBytes::kCount);

// Columns of a frame line, counted from 1.
inline constexpr int kTypeColumn = 8;
inline constexpr int kSubtypeColumn = 17;
inline constexpr int kReceiveTimeColumn = 145;
inline constexpr int kReceiveTimeWidth = 13;

// Byte i of the frame sits at columns 5+3i and 6+3i; a short line gives shorter or empty text.
void parseFrameBytes(std::string_view frameLine, FrameBytes& bytes);
FrameBytes parseFrameBytes(std::string_view frameLine);

// Hexadecimal text to a byte; never fails: no digit or a number above 255 gives 0.
std::uint8_t parseHexByte(std::string_view text);
// Two upper-case hexadecimal digits.
std::string hexByteText(std::uint8_t byte);

using RangeWarningHook = std::function<void(const std::string& text)>;
inline constexpr const char* kRangeWarning = "Start record can not be greater then End record...!";

// Assembles a little-endian number from buffer[first..last]; the buffer's indices run from
// lowerBound to lowerBound + size - 1. Only the most significant byte of a range of two or more
// bytes is signed when allUnsigned is false. A reversed or negative range shows the range
// warning and gives -1; an index outside the buffer gives 0.
double readLittleEndian(std::span<const std::uint8_t> buffer, int lowerBound, int first, int last,
                        bool allUnsigned, const RangeWarningHook& rangeWarning = {});

// Field readers over FrameBytes; a is a byte number 1..32.
float readInt16LE(const FrameBytes& bytes, int a);
float readInt16BE(const FrameBytes& bytes, int a);
std::int16_t readUInt16LE(const FrameBytes& bytes, int a);  // throws OverflowError above 32767
std::int32_t readUInt32LE(const FrameBytes& bytes, int a);  // throws OverflowError above 2^31-1

// A calendar date and time to whole seconds, held as seconds from 1970-01-01 00:00:00 UTC.
struct DateValue {
    std::int64_t seconds = 0;
    friend bool operator==(const DateValue&, const DateValue&) = default;
};

// 30 December 1899 00:00:00: the date of a time that cannot be converted.
inline constexpr DateValue kZeroDate{-2209161600};

// Rounds half to even; outside the signed 32-bit range gives the zero date.
DateValue unixSecondsToDate(double seconds);
// unixSecondsToDate(ms / 1000.0) worked out in integers, for the millions of receive times a
// long log's frame times are read from; inline, since a column of frame times calls it for every
// frame.
inline DateValue unixMillisecondsToDate(std::int64_t ms) {
    // Below this the quotient in doubles is exact to far better than a thousandth, so it is a
    // half exactly when the remainder is 500, the only case its rounding to even decides.
    constexpr std::int64_t kExact = 1'000'000'000'000'000;
    if (ms < -kExact || ms > kExact) return unixSecondsToDate(static_cast<double>(ms) / 1000);
    std::int64_t whole = ms / 1000;
    std::int64_t rest = ms % 1000;
    if (rest < 0) {  // the floor, for times before 1970
        rest += 1000;
        --whole;
    }
    if (rest > 500 || (rest == 500 && whole % 2 != 0)) ++whole;
    if (whole < -2147483648LL || whole > 2147483647LL) return kZeroDate;
    return DateValue{whole};
}
// DD.MM.YYYY hh:mm:ss, always 19 characters for years 0 to 9999.
inline constexpr std::size_t kFrameTimeTextWidth = 19;
std::string frameTimeText(DateValue date);
// The same written into text[0..18].
void writeFrameTimeText(DateValue date, char* text);
// Seconds from 1970 for a proleptic Gregorian date; no validation.
std::int64_t civilToSeconds(int year, int month, int day, int hour, int minute, int second);
bool isValidCivil(int year, int month, int day, int hour, int minute, int second);

}  // namespace orvex
