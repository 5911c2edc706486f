// Clock-reference frames and the time-frame list.
#include "ingest/clock_reference.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

namespace orvex {
namespace {

// Frame bytes of the on-board date and time.
constexpr int kCentury = 6;
// The year is split across two BCD bytes, century first: 0x20 then 0x24 gives 100 * 20 + 24 =
// 2024.
constexpr int kYearOfCentury = 7;
constexpr int kMonth = 8;
constexpr int kDay = 9;
constexpr int kHour = 10;
constexpr int kMinute = 11;
constexpr int kSecond = 12;
// The timer counter takes four bytes, 13 to 16, which readUInt32LE reads little-endian.
constexpr int kTimerCounter = 13;
// timeFrameLine prints RUN only when this byte is exactly 1; any other value prints DOWN.
constexpr int kOscillatorStatus = 17;

// Reads byte n as two BCD digits, high nibble first: 0x42 gives 42, while 0x4A (low digit 10)
// throws with the byte's number and hex text.
int bcdValue(const FrameBytes& bytes, int n) {
    const int high = bytes.raw(n) >> 4;
    const int low = bytes.raw(n) & 0x0F;
    if (high > 9 || low > 9) {
        throw ClockReferenceError("byte " + std::to_string(n) + " (" + hexByteText(bytes.raw(n)) +
                                  ") is not a BCD number");
    }
    return high * 10 + low;
}

std::string_view receiveTimeText(std::string_view line) {
    // Columns are 1-based; a line shorter than the start column gives an empty view, and substr
    // cuts the field short at the end of the line.
    const auto start = static_cast<std::size_t>(kReceiveTimeColumn - 1);
    if (start >= line.size()) return {};
    return line.substr(start, kReceiveTimeWidth);
}

}  // namespace

bool isReferenceLine(std::string_view rawLine) {
    return rawLine.starts_with(kReferenceLinePrefix);
}

std::optional<double> receiveTimeNumber(std::string_view line) {
    std::string_view text = receiveTimeText(line);
    // The usual case, 13 digits, read directly (exact: far below 2^53).
    if (text.size() == kReceiveTimeWidth) {
        long long value = 0;
        bool digits = true;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        // Any non-digit, such as a leading space, falls through to the general reader below
        // instead of failing here.
        if (digits) return static_cast<double>(value);
    }
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars refuses a leading '+', so one is dropped here; a second '+' or nothing left means
    // no number.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Digits, a sign, a point and an exponent only: no "inf" or "nan".
    if (text.find_first_not_of("0123456789.-+eE") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Characters the pattern allows but from_chars leaves unused, as the trailing 'e' of "1.5e",
    // make the whole text invalid.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

DateValue receiveDate(std::string_view line) {
    const std::optional<double> milliseconds = receiveTimeNumber(line);
    // Milliseconds are divided into seconds, which unixSecondsToDate then rounds half to even.
    return milliseconds ? unixSecondsToDate(*milliseconds / 1000) : kZeroDate;
}

namespace {

// The same byte by byte, each read checked.
std::int64_t checkedOnBoardSeconds(const FrameBytes& bytes) {
    // Each bcdValue call throws at its own bad byte, so the error names the earliest of bytes 6 to
    // 12 that is not BCD.
    const int year = 100 * bcdValue(bytes, kCentury) + bcdValue(bytes, kYearOfCentury);
    const int month = bcdValue(bytes, kMonth);
    const int day = bcdValue(bytes, kDay);
    const int hour = bcdValue(bytes, kHour);
    const int minute = bcdValue(bytes, kMinute);
    const int second = bcdValue(bytes, kSecond);
    // Past the reads above every byte was BCD, so a failure here is an impossible date such as 31
    // April or hour 24.
    if (!isValidCivil(year, month, day, hour, minute, second)) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d is not a valid date", year,
                      month, day, hour, minute, second);
        throw ClockReferenceError(text);
    }
    return civilToSeconds(year, month, day, hour, minute, second);
}

// The on-board date and time of a clock-reference frame, in seconds from 1970. Every byte a
// BCD number is the usual case, read without a call a byte; otherwise the first byte that is
// none gives the error, in the order the bytes are read below.
std::int64_t onBoardSeconds(const FrameBytes& bytes) {
    // One slot per byte from kCentury to kSecond, seven in all, filled without checks; bcd records
    // whether every nibble stayed 0 to 9.
    std::array<int, kSecond - kCentury + 1> v{};
    bool bcd = true;
    for (int n = kCentury; n <= kSecond; ++n) {
        const int high = bytes.raw(n) >> 4;
        const int low = bytes.raw(n) & 0x0F;
        bcd = bcd && high <= 9 && low <= 9;
        v[static_cast<std::size_t>(n - kCentury)] = high * 10 + low;
    }
    if (bcd) {
        const int year = 100 * v[0] + v[1];
        if (isValidCivil(year, v[2], v[3], v[4], v[5], v[6])) {
            return civilToSeconds(year, v[2], v[3], v[4], v[5], v[6]);
        }
    }
    // Any bad nibble or impossible date reads the bytes again with checks, which throw the
    // matching error, so such bytes never return a value.
    return checkedOnBoardSeconds(bytes);
}

std::int32_t offsetOf(std::int64_t onBoard, double receiveMs) {
    // The receive time is rounded to whole seconds first: onBoard 1000 with receiveMs 999400 gives
    // 999 and an offset of 1.
    const DateValue received = unixSecondsToDate(receiveMs / 1000);
    const std::int64_t offset = onBoard - received.seconds;
    // The difference is taken in 64 bits and range-checked before narrowing, so the cast below
    // cannot wrap.
    if (offset < std::numeric_limits<std::int32_t>::min() ||
        offset > std::numeric_limits<std::int32_t>::max()) {
        throw ClockReferenceError("clock offset of " + std::to_string(offset) +
                                  " s is out of range");
    }
    return static_cast<std::int32_t>(offset);
}

}  // namespace

std::int32_t clockOffsetOf(std::string_view line, const FrameBytes& bytes) {
    // The on-board bytes are read before the receive time, so a frame with both bad BCD and an
    // unreadable receive time reports the BCD error.
    const std::int64_t onBoard = onBoardSeconds(bytes);
    const std::optional<double> milliseconds = receiveTimeNumber(line);
    if (!milliseconds) {
        throw ClockReferenceError("receive time \"" + std::string(receiveTimeText(line)) +
                                  "\" is not a number");
    }
    return offsetOf(onBoard, *milliseconds);
}

std::int32_t clockOffsetOf(double receiveMs, const FrameBytes& bytes) {
    return offsetOf(onBoardSeconds(bytes), receiveMs);
}

std::string timeFrameLine(std::string_view line, const FrameBytes& bytes) {
    std::string stamp;
    // Seven bytes, kCentury to kSecond, as 14 uppercase hex digits with no separator.
    for (int n = kCentury; n <= kSecond; ++n) stamp += hexByteText(bytes.raw(n));
    // Throws OverflowError for a counter of 2^31 or more before any of the text is built.
    const std::int32_t counter = readUInt32LE(bytes, kTimerCounter);
    std::string text(receiveTimeText(line));
    text.append(" UTC:   ").append(stamp).append(" ").append(std::to_string(counter));
    text.append(bytes.raw(kOscillatorStatus) == 1 ? " RUN" : " DOWN");
    return text;
}

// The only part of a time-frame line that can fail; the line itself is made when it is shown.
void checkTimeFrameLine(const FrameBytes& bytes) {
    // The value is discarded; only the overflow check inside readUInt32LE matters.
    static_cast<void>(readUInt32LE(bytes, kTimerCounter));
}

ReferenceCheck checkReferenceFrame(std::string_view line) {
    return checkReferenceFrame(line, parseFrameBytes(line));
}

ReferenceCheck checkReferenceFrame(std::string_view line, const FrameBytes& bytes) {
    // An error derived from ScanError from either check becomes the problem text with no offset;
    // any other exception propagates.
    try {
        const std::int32_t offset = clockOffsetOf(line, bytes);
        checkTimeFrameLine(bytes);
        return {offset, {}};
    } catch (const ScanError& e) {
        return {std::nullopt, e.what()};
    }
}

// Same two checks, with the receive time given as a number instead of read from the line's text.
ReferenceCheck checkReferenceFrame(double receiveMs, const FrameBytes& bytes) {
    try {
        const std::int32_t offset = clockOffsetOf(receiveMs, bytes);
        checkTimeFrameLine(bytes);
        return {offset, {}};
    } catch (const ScanError& e) {
        return {std::nullopt, e.what()};
    }
}

void readClockReference(std::string_view line, std::int32_t& offset) {
    readClockReference(line, parseFrameBytes(line), offset);
}

void readClockReference(std::string_view line, const FrameBytes& bytes, std::int32_t& offset) {
    offset = clockOffsetOf(line, bytes);
    checkTimeFrameLine(bytes);
}

void readClockReference(double receiveMs, const FrameBytes& bytes, std::int32_t& offset) {
    offset = clockOffsetOf(receiveMs, bytes);
    checkTimeFrameLine(bytes);
}

}  // namespace orvex
