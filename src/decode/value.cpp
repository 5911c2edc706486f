// Text forms of decoded values.
#include "decode/value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ingest/frame_bytes.h"

namespace orvex {

Value Value::whole(std::int64_t v) {
    Value value;
    value.type_ = Type::Whole;
    value.whole_ = v;
    return value;
}

Value Value::real(double v) {
    Value value;
    value.type_ = Type::Real;
    value.real_ = v;
    return value;
}

// Only the pointer is stored, so the text must outlive every copy of the value.
Value Value::text(const char* staticText) {
    Value value;
    value.type_ = Type::Text;
    value.text_ = staticText;
    return value;
}

Value Value::hexByte(std::uint8_t byte) {
    Value value;
    value.type_ = Type::HexByte;
    value.whole_ = byte;
    return value;
}

// For example, high 0x12 and low 0x34 give 0x1234 (4660), which is written later as "0x1234".
Value Value::hexWord(std::uint8_t high, std::uint8_t low) {
    Value value;
    value.type_ = Type::HexWord;
    value.whole_ = high * 256 + low;
    return value;
}

// Values of different types never compare equal, even the same number held as Whole and as
// HexByte. Two NaN reals compare equal, texts compare by content, and the three whole types
// compare by their stored number.
bool operator==(const Value& a, const Value& b) {
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case Value::Type::Empty:
            return true;
        case Value::Type::Real:
            return a.real_ == b.real_ || (std::isnan(a.real_) && std::isnan(b.real_));
        case Value::Type::Text:
            return std::strcmp(a.text_, b.text_) == 0;
        default:
            return a.whole_ == b.whole_;
    }
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes upper-case digits, high nibble first: 0xA7 gives "A7".
char* writeHexByte(std::uint8_t byte, char* out) {
    *out++ = kHexDigits[byte >> 4];
    *out++ = kHexDigits[byte & 0x0F];
    return out;
}

// The text of every number type into out (kNumberTextMax bytes); texts and empty values are not
// numbers and give out unchanged.
char* writeNumberText(Value::Type type, std::int64_t whole, double real, char separator,
                      char* out) {
    switch (type) {
        case Value::Type::Whole:
            // A 64-bit whole needs at most a sign and 19 digits, which fits within kNumberTextMax.
            return std::to_chars(out, out + kNumberTextMax, whole).ptr;
        case Value::Type::Real:
            return writeRealText(real, separator, out);
        case Value::Type::HexByte:
            *out++ = '0';
            *out++ = 'x';
            return writeHexByte(static_cast<std::uint8_t>(whole), out);
        case Value::Type::HexWord:
            *out++ = '0';
            *out++ = 'x';
            out = writeHexByte(static_cast<std::uint8_t>(whole >> 8), out);
            return writeHexByte(static_cast<std::uint8_t>(whole & 0xFF), out);
        default:
            return out;
    }
}

}  // namespace

std::string Value::valueText(char decimalSeparator) const {
    if (type_ == Type::Text) return text_;
    char text[kNumberTextMax];
    // Only the union member that matches the type is read; the other argument is passed as zero.
    const double real = type_ == Type::Real ? real_ : 0.0;
    const std::int64_t whole = type_ == Type::Real ? 0 : whole_;
    return {text, writeNumberText(type_, whole, real, decimalSeparator, text)};
}

std::string Value::currentValueText(char decimalSeparator) const {
    switch (type_) {
        case Type::Whole:
            return removeZeroDecimals(
                formatTwoDecimals(static_cast<double>(whole_), decimalSeparator));
        case Type::Real:
            return removeZeroDecimals(formatTwoDecimals(real_, decimalSeparator));
        default:
            return removeZeroDecimals(valueText(decimalSeparator));
    }
}

std::string formatReal(double v, char decimalSeparator) {
    char text[kNumberTextMax];
    return {text, writeRealText(v, decimalSeparator, text)};
}

// Example: 0.125 scales to 12.5, an exact half, so it becomes 0.13, where plain fixed formatting
// would give the even "0.12". Likewise -0.125 becomes -0.13.
std::string formatTwoDecimals(double v, char decimalSeparator) {
    // An exact half at the third decimal rounds away from zero; 100 * v is exact in the wider
    // type, so the tie test is exact too. Everything else is rounded correctly by printf.
    const long double scaled = static_cast<long double>(v) * 100.0L;
    const long double fraction = std::fabs(scaled - std::trunc(scaled));
    double rounded = v;
    if (fraction == 0.5L) {
        const long double away = std::trunc(scaled) + (scaled < 0 ? -1.0L : 1.0L);
        rounded = static_cast<double>(away / 100.0L);
    }
    // 400 bytes hold the fixed form of the largest double, which has over 300 digits before the
    // point.
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 2).ptr;
    std::string result(text, end);
    // The separator is swapped in after formatting, since to_chars always writes '.'.
    for (char& c : result) {
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

std::string removeZeroDecimals(std::string text) {
    // Both patterns are removed whatever the separator, and every occurrence goes: "100.00" gives
    // "100".
    for (const char* pattern : {".00", ",00"}) {
        std::size_t at = 0;
        while ((at = text.find(pattern, at)) != std::string::npos) text.erase(at, 3);
    }
    return text;
}

// All 4096 slots start with length 0, which text() reads as never filled.
ValueTextCache::ValueTextCache(char decimalSeparator)
    : separator_(decimalSeparator), slots_(std::make_unique<Slot[]>(std::size_t{1} << kSlotBits)) {}

std::string_view ValueTextCache::text(const Value& v) {
    switch (v.type()) {
        case Value::Type::Empty:
            return {};
        case Value::Type::Text:
            return v.asText();
        case Value::Type::Real: {
            const auto bits = std::bit_cast<std::uint64_t>(v.asReal());
            // The top 12 bits of the multiplied bit pattern pick one of 4096 slots. A different
            // real landing there overwrites the slot, and the returned view points into it, so it
            // lasts only until the next call.
            Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits)];
            if (slot.length == 0 || slot.bits != bits) {
                slot.bits = bits;
                slot.length = static_cast<std::uint8_t>(
                    writeRealText(v.asReal(), separator_, slot.text) - slot.text);
            }
            return {slot.text, slot.length};
        }
        // Whole and hex texts are rewritten into scratch_ on every call, overwriting the previous
        // one.
        default:
            return {scratch_, writeNumberText(v.type(), v.asWhole(), 0.0, separator_, scratch_)};
    }
}

// Builds a plain C-locale number text for from_chars. The separator is mapped to '.', and a '+' is
// dropped because from_chars does not accept one.
double readValueNumber(std::string_view text, char decimalSeparator) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == decimalSeparator && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // For example, "," or "-" alone has no digits and gives 0.
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
        // An exponent is kept only if it has at least one digit: "1,5E" reads as 1.5, and
        // "-1,25E+03" with ',' as separator reads as -1250.
        if (j > firstDigit) number += exponent;
    }
    double value = 0;
    // If from_chars fails, for example when the number is out of range, value stays 0.
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

std::string seriesLine(std::string_view timeLabel, std::string_view valueText,
                       std::string_view unit) {
    std::string line;
    // The 9 extra bytes are the 8 of " UTC:   " plus the space before the unit.
    line.reserve(timeLabel.size() + valueText.size() + unit.size() + 9);
    line.append(timeLabel).append(" UTC:   ").append(valueText).append(" ").append(unit);
    return line;
}

}  // namespace orvex
