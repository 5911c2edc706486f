// The byte and number conversions with fuzzed arguments, each against what it promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "decode/value.h"
#include "fuzz_support.h"
#include "ingest/display_text.h"
#include "ingest/frame_bytes.h"

namespace {

using namespace orvex;
using fuzz::check;

// Prints with 17 significant digits, enough for any double to read back exactly, so a failure
// detail shows the precise value that broke a check.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// First feeds parseHexByte arbitrary text of up to 8 characters and ignores the result. Then it
// formats a random byte and requires its two-digit text to read back in four forms: bare, with
// "0x", lower-cased with "&h", and lower-cased after a leading space.
void hexBytes(FuzzedDataProvider& in) {
    const std::string text = in.ConsumeRandomLengthString(8);
    parseHexByte(text);  // any byte; it must only not fail
    const std::uint8_t byte = in.ConsumeIntegral<std::uint8_t>();
    const std::string digits = hexByteText(byte);
    check(digits.size() == 2, "hex byte text is not two digits", digits);
    std::string lower = digits;
    // Lower-casing covers lower-case hex digits in the "&h" and space forms, while the bare and
    // "0x" forms keep the case hexByteText produced.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    check(parseHexByte(digits) == byte && parseHexByte("0x" + digits) == byte &&
              parseHexByte("&h" + lower) == byte && parseHexByte(" " + lower) == byte,
          "hex byte does not read back", digits);
}

void littleEndian(FuzzedDataProvider& in) {
    // The narrow ranges make random draws land often on the edges: negative and zero starts, a
    // last of zero or below, and ranges that run past a buffer of at most 16 bytes.
    const int lowerBound = in.ConsumeIntegralInRange(-4, 4);
    const int first = in.ConsumeIntegralInRange(-8, 24);
    const int last = in.ConsumeIntegralInRange(-8, 24);
    const bool allUnsigned = in.ConsumeBool();
    const std::vector<std::uint8_t> buffer =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 16));
    int warnings = 0;
    const double result = readLittleEndian(buffer, lowerBound, first, last, allUnsigned,
                                           [&](const std::string& text) {
                                               // Every warning must be kRangeWarning; the counter
                                               // lets the cases below demand exactly one warning or
                                               // none.
                                               check(text == kRangeWarning, "wrong warning", text);
                                               ++warnings;
                                           });

    // The buffer's first byte has the number lowerBound, so for lowerBound 1 and 4 bytes the
    // highest index is 4; an empty buffer gives lowerBound - 1, so no range fits it.
    const int highest = lowerBound + static_cast<int>(buffer.size()) - 1;
    // A last of zero or below stands for the highest index: with highest 4, last -3 reads up to
    // byte 4.
    const int to = last <= 0 ? highest : last;
    // This test comes before the buffer-bounds test, so a negative first warns and gives -1 even
    // when lowerBound is negative and the bytes exist.
    if (first > to || first < 0) {
        check(result == -1 && warnings == 1, "reversed range did not warn", number(result));
        return;
    }
    check(warnings == 0, "warning for a valid range");
    // A well-ordered range that leaves the buffer gives 0 without a warning, e.g. lowerBound 1, 4
    // bytes, first 2, last 6.
    if (first < lowerBound || to > highest) {
        check(result == 0, "range outside the buffer did not give 0", number(result));
        return;
    }
    const int length = to - first + 1;
    // For seven or more bytes only finiteness is required; up to six the int64 model below is
    // exact and compared in full.
    if (length > 6) {  // beyond 48 bits the sum is no longer exact in a double
        check(std::isfinite(result), "long range gave no number", number(result));
        return;
    }
    std::int64_t expected = 0;
    // Builds the value from the byte at `to` down to the byte at `first`, so the byte at `first`
    // ends least significant: bytes 0x34, 0x12 give 0x1234 = 4660.
    for (int k = length - 1; k >= 0; --k) {
        expected = expected * 256 + buffer[static_cast<std::size_t>(first + k - lowerBound)];
    }
    const std::uint8_t top = buffer[static_cast<std::size_t>(to - lowerBound)];
    // Signed reading is two's complement over the whole range, applied only to ranges of two or
    // more bytes, so a single byte stays 0..255 even when signed. Example: 0xFF, 0xFF give 65535 -
    // 65536 = -1.
    if (!allUnsigned && length > 1 && top > 127) expected -= std::int64_t{1} << (8 * length);
    check(result == static_cast<double>(expected), "little-endian sum is wrong", number(result));
}

// Fills every byte (positions count from 1) and compares the 16- and 32-bit readers with words
// built by shifts. The unsigned readers return signed types and must throw OverflowError exactly
// when the word exceeds the signed maximum.
void fieldReaders(FuzzedDataProvider& in) {
    FrameBytes bytes;
    for (int n = 1; n <= FrameBytes::kCount; ++n) bytes.set(n, in.ConsumeIntegral<std::uint8_t>());
    // The bound kCount - 1 keeps a + 1 a valid position.
    const int a = in.ConsumeIntegralInRange(1, FrameBytes::kCount - 1);
    const unsigned low = bytes.raw(a);
    const unsigned high = bytes.raw(a + 1);
    // LE takes the byte at a as the low byte, BE as the high one: raw 0x01, 0x80 give
    // int16(0x8001) = -32767 and 0x0180 = 384.
    check(readInt16LE(bytes, a) == static_cast<std::int16_t>(low | high << 8), "readInt16LE");
    check(readInt16BE(bytes, a) == static_cast<std::int16_t>(high | low << 8), "readInt16BE");

    const unsigned word = low | high << 8;
    // Returning must mean the word lies in 0..32767 and comes back unchanged; throwing must mean
    // it does not. 0x8000 = 32768 has to throw.
    try {
        const std::int16_t v = readUInt16LE(bytes, a);
        check(word <= 32767 && static_cast<unsigned>(v) == word, "readUInt16LE");
    } catch (const OverflowError&) {
        check(word > 32767, "readUInt16LE overflow below 32768");
    }

    // The bound kCount - 3 keeps b through b + 3 inside the bytes.
    const int b = in.ConsumeIntegralInRange(1, FrameBytes::kCount - 3);
    std::uint32_t dword = 0;
    // Shifting in from b + 3 down to b leaves the byte at b least significant.
    for (int k = 3; k >= 0; --k) dword = dword << 8 | bytes.raw(b + k);
    try {
        const std::int32_t v = readUInt32LE(bytes, b);
        check(dword <= 2147483647u && static_cast<std::uint32_t>(v) == dword, "readUInt32LE");
    } catch (const OverflowError&) {
        check(dword > 2147483647u, "readUInt32LE overflow below 2^31");
    }
}

// Rounded half to even, written out rather than left to the rounding mode.
double halfToEven(double v) {
    // Only an exact remainder of 0.5 consults parity. Examples: 2.5 has floor 2, which is even,
    // giving 2; 3.5 gives 4; -2.5 has floor -3 and fmod(-3, 2) = -1, giving -2.
    const double down = std::floor(v);
    const double rest = v - down;
    if (rest > 0.5) return down + 1;
    if (rest < 0.5) return down;
    return std::fmod(down, 2) == 0 ? down : down + 1;
}

// The text must read back to the same date and be a valid calendar date and time.
void checkTimeText(DateValue date) {
    const std::string text = frameTimeText(date);
    check(text.size() == 19, "frame time text is not 19 characters", text);
    int day, month, year, hour, minute, second;
    char tail;
    // The trailing %c would match any character after the seconds and make the count 7, so
    // requiring exactly 6 rejects extra text.
    const int fields = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &day, &month, &year,
                                   &hour, &minute, &second, &tail);
    check(fields == 6, "frame time text does not parse", text);
    check(isValidCivil(year, month, day, hour, minute, second), "frame time is no valid date",
          text);
    // Validity alone could pass a different date, so converting the fields back must give the same
    // second count.
    check(civilToSeconds(year, month, day, hour, minute, second) == date.seconds,
          "frame time text does not read back", text);
}

void dates(FuzzedDataProvider& in) {
    // Raw bit patterns bring NaN, infinities, subnormals and huge values. Millisecond counts
    // divided by 1000 bring fractions that include exact halves, e.g. 1500 gives 1.5, which test
    // the tie rule.
    const double fromBits = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    const double fromMilliseconds = static_cast<double>(in.ConsumeIntegral<std::int64_t>()) / 1000;
    for (const double seconds : {fromBits, fromMilliseconds}) {
        const DateValue date = unixSecondsToDate(seconds);
        // In range means the rounded value fits in a signed 32-bit count: 2147483647.5 rounds to
        // the even 2147483648, so the zero date is expected.
        const bool inRange = std::isfinite(seconds) && halfToEven(seconds) >= -2147483648.0 &&
                             halfToEven(seconds) <= 2147483647.0;
        if (inRange) {
            check(date.seconds == static_cast<std::int64_t>(halfToEven(seconds)),
                  "unixSecondsToDate rounds wrongly", number(seconds));
        } else {
            check(date == kZeroDate, "out-of-range seconds did not give the zero date",
                  number(seconds));
        }
        // Every result, the zero date included, must still print as a valid date that reads back.
        checkTimeText(date);
    }
    // These statics are computed once per process. The draw then spans the whole four-digit-year
    // range, so the DD.MM.YYYY layout is tried at both ends.
    static const std::int64_t kYear0 = civilToSeconds(0, 1, 1, 0, 0, 0);
    static const std::int64_t kYear9999 = civilToSeconds(9999, 12, 31, 23, 59, 59);
    checkTimeText(DateValue{in.ConsumeIntegralInRange(kYear0, kYear9999)});
}

void valueTexts(FuzzedDataProvider& in) {
    // Any bit pattern, NaN and infinities included, must give non-empty text whose comma form
    // differs from the point form only where the point form has a '.'.
    const double v = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    const Value value = Value::real(v);
    const std::string point = value.valueText('.');
    const std::string comma = value.valueText(',');
    const std::string pointCurrent = value.currentValueText('.');
    const std::string commaCurrent = value.currentValueText(',');
    check(!point.empty() && point.find(',') == std::string::npos, "value text", point);
    std::string swapped = point;
    for (char& c : swapped) c = c == '.' ? ',' : c;
    check(comma == swapped, "comma value text differs from the point one", comma);
    for (const std::string& current : {pointCurrent, commaCurrent}) {
        check(current.find(".00") == std::string::npos && current.find(",00") == std::string::npos,
              "current-value text keeps zero decimals", current);
    }
    // NaN and infinities get only the text checks above.
    if (!std::isfinite(v)) return;
    for (const char separator : {'.', ','}) {
        const double back = readValueNumber(value.valueText(separator), separator);
        // Tiny values read back through a subnormal, and 15 digits of the largest ones round
        // above the double range.
        if (std::fabs(v) >= DBL_MIN && std::fabs(v) < 1e300) {
            // The tolerance is relative: v = 1234.5 allows an error of about 1.2e-11.
            check(std::fabs(back - v) <= 1e-14 * std::fabs(v), "value text does not read back",
                  number(v) + " -> " + value.valueText(separator));
        }
        if (std::fabs(v) < 1e15) {
            const std::string current = value.currentValueText(separator);
            const double shown = readValueNumber(current, separator);
            // 0.005 is half a unit of the second decimal, plus a relative term for the double
            // arithmetic: 1.006 may show as 1.01, which is 0.004 away.
            check(std::fabs(shown - v) <= 0.005 + 1e-15 * std::fabs(v),
                  "current-value text is not the value to two decimals",
                  number(v) + " -> " + current);
        }
    }
}

void numberTexts(FuzzedDataProvider& in) {
    const char separator = in.ConsumeBool() ? ',' : '.';
    const std::string text = in.ConsumeRandomLengthString(40);
    // Any text of up to 40 characters must read as some number, never NaN, even text such as
    // "nan".
    check(!std::isnan(readValueNumber(text, separator)), "value text read as NaN", text);
}

// The display text must be valid UTF-8 with one code point per byte and no control character.
void displayTexts(FuzzedDataProvider& in) {
    const std::string text = in.ConsumeRandomLengthString(64);
    const std::string shown = displayText(text);
    std::size_t points = 0;
    // points counts code points and grows in the loop header after each body, while k advances by
    // the sequence length at the end of the body.
    for (std::size_t k = 0; k < shown.size(); ++points) {
        const auto lead = static_cast<unsigned char>(shown[k]);
        // Only one- to three-byte sequences pass; a four-byte lead such as 0xF0 or a stray
        // continuation byte gives 0 and fails.
        const std::size_t length = lead < 0x80          ? 1
                                   : (lead >> 5) == 0x6 ? 2
                                   : (lead >> 4) == 0xE ? 3
                                                        : 0;
        check(length != 0 && k + length <= shown.size(), "display text is not UTF-8", shown);
        // A two-byte lead carries 5 payload bits and a three-byte lead 4; each continuation byte
        // adds 6.
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t j = 1; j < length; ++j) {
            const auto next = static_cast<unsigned char>(shown[k + j]);
            check((next & 0xC0) == 0x80, "display text is not UTF-8", shown);
            cp = cp << 6 | (next & 0x3F);
        }
        // Rejects C0 controls and DEL: code point 0x1F or 0x7F fails.
        check(cp >= 0x20 && cp != 0x7F, "display text holds a control character", shown);
        // This runs before text[points] is read, so the index below stays in range. Each shown
        // code point pairs with the input byte at the same position, and printable ASCII must
        // survive unchanged.
        check(points < text.size(), "display text has more characters than its bytes", shown);
        const auto byte = static_cast<unsigned char>(text[points]);
        if (byte >= 0x20 && byte < 0x7F) check(cp == byte, "ASCII changed on display", shown);
        k += length;
    }
    // Together with the check above, a 5-byte input must show exactly 5 code points.
    check(points == text.size(), "display text lost characters", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One provider is shared, so the targets consume the input in this fixed order. Once the data
    // runs out, FuzzedDataProvider returns minimal values and empty strings, and the later targets
    // still run.
    FuzzedDataProvider in(data, size);
    hexBytes(in);
    littleEndian(in);
    fieldReaders(in);
    dates(in);
    valueTexts(in);
    numberTexts(in);
    displayTexts(in);
    return 0;
}
