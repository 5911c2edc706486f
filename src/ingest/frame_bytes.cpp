// Hex bytes, little-endian field readers and Unix-seconds dates.
#include "ingest/frame_bytes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvex {
namespace {

// Value of each hex digit, upper or lower case, indexed by byte; -1 for every other byte.
constexpr std::array<signed char, 256> kHexDigits = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int d = 0; d < 10; ++d)
        digits[static_cast<std::size_t>('0' + d)] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
        digits[static_cast<std::size_t>('A' + d)] = static_cast<signed char>(10 + d);
        digits[static_cast<std::size_t>('a' + d)] = static_cast<signed char>(10 + d);
    }
    return digits;
}();

int hexDigitValue(char c) {
    // The cast to unsigned char keeps bytes above 0x7F inside the 256-entry table.
    return kHexDigits[static_cast<unsigned char>(c)];
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view fieldOf(std::string_view line, int firstColumn, int width) {
    // Columns are 1-based; past the end the field is empty, and near it substr returns fewer than
    // width characters.
    const auto start = static_cast<std::size_t>(firstColumn - 1);
    if (start >= line.size()) return {};
    return line.substr(start, static_cast<std::size_t>(width));
}

std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March so the leap day falls last: January and February belong to the
    // year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The final shift makes 1970-01-01 day 0: y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 = 719468.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil civilFromDays(std::int64_t z) {
    // Inverse of daysFromCivil: day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10,
    // and so 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Rounds toward negative infinity: -1 / 86400 is 0 in C++ and is lowered to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

void parseFrameBytes(std::string_view frameLine, FrameBytes& bytes) {
    for (int i = 1; i <= FrameBytes::kCount; ++i) {
        // Byte i's two hex digits start at 1-based column 5 + 3i: byte 1 at column 8, byte 2 at
        // column 11.
        const std::string_view field = fieldOf(frameLine, 5 + 3 * i, 2);
        // Two hex digits, the usual case, directly; anything else through the general reader.
        if (field.size() == 2) {
            const int high = hexDigitValue(field[0]);
            const int low = hexDigitValue(field[1]);
            if (high >= 0 && low >= 0) {
                bytes.set(i, static_cast<std::uint8_t>(high * 16 + low));
                continue;
            }
        }
        // A short, empty or non-hex field goes through parseHexByte, which reads whatever leading
        // digits it can.
        bytes.set(i, parseHexByte(field));
    }
}

FrameBytes parseFrameBytes(std::string_view frameLine) {
    FrameBytes bytes;
    parseFrameBytes(frameLine, bytes);
    return bytes;
}

std::uint8_t parseHexByte(std::string_view text) {
    std::string_view digits = text;
    if (text.size() >= 2) {
        const char a = upper(text[0]);
        const char b = upper(text[1]);
        // A 0x or &H prefix, in either case, is skipped.
        if ((a == '0' && b == 'X') || (a == '&' && b == 'H')) digits = text.substr(2);
    }
    unsigned value = 0;
    for (const char c : digits) {
        // Spaces are skipped and the first non-hex character ends the number: "1F" is 31, " 7" is
        // 7, and "1FF" passes 255 and gives 0.
        if (c == ' ') continue;
        const int d = hexDigitValue(c);
        if (d < 0) break;
        value = value * 16 + static_cast<unsigned>(d);
        if (value > 255) return 0;  // digits only ever make it larger
    }
    return static_cast<std::uint8_t>(value);
}

std::string hexByteText(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

double readLittleEndian(std::span<const std::uint8_t> buffer, int lowerBound, int first, int last,
                        bool allUnsigned, const RangeWarningHook& rangeWarning) {
    // lowerBound is the index of buffer[0] and highest the index of its last byte; a last of 0 or
    // less means up to highest.
    const int highest = lowerBound + static_cast<int>(buffer.size()) - 1;
    if (last <= 0) last = highest;
    // Reversed or negative bounds warn and give -1; bounds outside the buffer give 0 without a
    // warning.
    if (first > last || first < 0) {
        if (rangeWarning) rangeWarning(kRangeWarning);
        return -1;
    }
    auto inside = [&](int i) { return i >= lowerBound && i <= highest; };
    auto at = [&](int i) { return buffer[static_cast<std::size_t>(i - lowerBound)]; };
    if (!inside(first) || !inside(last)) return 0;
    double sum = at(first);
    double weight = 1;
    for (int i = first + 1; i <= last; ++i) {
        weight *= 256;
        const int b = at(i);
        // Only the last, highest byte may carry a sign: bytes 0x01, 0xFF give 1 + (255 - 256) *
        // 256 = -255, or 65281 when allUnsigned.
        if (i < last || allUnsigned || b <= 127) {
            sum += b * weight;
        } else {
            sum += (b - 256) * weight;
        }
    }
    return sum;
}

// The field readers below assemble the bytes as integers; every such sum is exact in a double,
// so they give exactly what readLittleEndian gives for the same bytes, at a fraction of the cost
// (they run for every value of a log).
namespace {

std::uint32_t unsignedField(const FrameBytes& bytes, int a, int count) {
    std::uint32_t v = 0;
    // Highest byte first, shifting each one in: bytes 0x34, 0x12 at a and a + 1 give 0x1234.
    for (int k = count - 1; k >= 0; --k) v = (v << 8) | bytes.raw(a + k);
    return v;
}

}  // namespace

float readInt16LE(const FrameBytes& bytes, int a) {
    // The int16 cast reads the top bit as the sign, so 0xFFFF gives -1, as readLittleEndian does
    // for its last byte.
    return static_cast<float>(static_cast<std::int16_t>(unsignedField(bytes, a, 2)));
}

float readInt16BE(const FrameBytes& bytes, int a) {
    // Big-endian: byte a is the high byte.
    const auto v = static_cast<std::uint16_t>((bytes.raw(a) << 8) | bytes.raw(a + 1));
    return static_cast<float>(static_cast<std::int16_t>(v));
}

std::int16_t readUInt16LE(const FrameBytes& bytes, int a) {
    const std::uint32_t v = unsignedField(bytes, a, 2);
    // Values up to 32767 pass; 0x8000 and above throw rather than turn negative.
    if (v > static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max())) {
        throw OverflowError("16-bit counter " + std::to_string(v) + " at bytes " +
                            std::to_string(a) + "-" + std::to_string(a + 1) + " exceeds 32767");
    }
    return static_cast<std::int16_t>(v);
}

std::int32_t readUInt32LE(const FrameBytes& bytes, int a) {
    const std::uint32_t v = unsignedField(bytes, a, 4);
    if (v > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        throw OverflowError("32-bit counter " + std::to_string(v) + " at bytes " +
                            std::to_string(a) + "-" + std::to_string(a + 3) +
                            " exceeds 2147483647");
    }
    return static_cast<std::int32_t>(v);
}

DateValue unixSecondsToDate(double seconds) {
    if (!std::isfinite(seconds)) return kZeroDate;
    const double whole = std::nearbyint(seconds);  // default rounding mode: half to even
    // A whole value outside the signed 32-bit range, like a non-finite one, gives the zero date.
    if (whole < -2147483648.0 || whole > 2147483647.0) return kZeroDate;
    return DateValue{static_cast<std::int64_t>(whole)};
}

void writeFrameTimeText(DateValue date, char* text) {
    // Written digit by digit: it runs once for every line of a log.
    const std::int64_t days = floorDiv(date.seconds, 86400);
    // floorDiv keeps secondOfDay in 0 to 86399 for negative times: -1 s gives day -1 and 86399,
    // written 31.12.1969 23:59:59.
    const auto secondOfDay = static_cast<int>(date.seconds - days * 86400);
    const Civil c = civilFromDays(days);
    // Writes value into width digits right to left, zero-padded; a larger value keeps only its low
    // digits.
    auto put = [text](std::size_t at, int value, int width) {
        for (int k = width - 1; k >= 0; --k) {
            text[at + static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    // Nineteen characters are written and no terminator.
    put(0, c.day, 2);
    text[2] = '.';
    put(3, c.month, 2);
    text[5] = '.';
    // Only the last four digits of the year fit the field.
    put(6, static_cast<int>(c.year % 10000), 4);
    text[10] = ' ';
    put(11, secondOfDay / 3600, 2);
    text[13] = ':';
    put(14, secondOfDay / 60 % 60, 2);
    text[16] = ':';
    put(17, secondOfDay % 60, 2);
}

std::string frameTimeText(DateValue date) {
    std::string text(kFrameTimeTextWidth, ' ');
    // Filled from the first character; any width beyond the 19 written stays spaces.
    writeFrameTimeText(date, text.data());
    return text;
}

std::int64_t civilToSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Fields are not checked here; onBoardSeconds checks them with isValidCivil first. 1970-01-02
    // 00:00:00 gives 86400.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

bool isValidCivil(int year, int month, int day, int hour, int minute, int second) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 0 || year > 9999 || month < 1 || month > 12) return false;
    // Gregorian leap years: 2000 is one, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthDays = kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
    // Second 60 is rejected, so a leap second counts as an impossible date.
    return day >= 1 && day <= monthDays && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

}  // namespace orvex
