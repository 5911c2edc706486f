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

Value Value::hexWord(std::uint8_t high, std::uint8_t low) {
    Value value;
    value.type_ = Type::HexWord;
    value.whole_ = high * 256 + low;
    return value;
}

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

std::string Value::valueText(char decimalSeparator) const {
    switch (type_) {
        case Type::Empty:
            return {};
        case Type::Whole:
            return std::to_string(whole_);
        case Type::Real:
            return formatReal(real_, decimalSeparator);
        case Type::Text:
            return text_;
        case Type::HexByte:
            return "0x" + hexByteText(static_cast<std::uint8_t>(whole_));
        case Type::HexWord:
            return "0x" + hexByteText(static_cast<std::uint8_t>(whole_ >> 8)) +
                   hexByteText(static_cast<std::uint8_t>(whole_ & 0xFF));
    }
    return {};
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
    if (v == 0) v = 0;  // no "-0"
    // Locale-independent %.15G: the session's separator is applied below.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
    std::string result(text, end);
    for (char& c : result) {
        if (c == 'e') c = 'E';
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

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
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 2).ptr;
    std::string result(text, end);
    for (char& c : result) {
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

std::string removeZeroDecimals(std::string text) {
    for (const char* pattern : {".00", ",00"}) {
        std::size_t at = 0;
        while ((at = text.find(pattern, at)) != std::string::npos) text.erase(at, 3);
    }
    return text;
}

std::string_view ValueTextCache::text(const Value& v) {
    if (v.type() == Value::Type::Real) {
        const auto [at, added] = reals_.try_emplace(std::bit_cast<std::uint64_t>(v.asReal()));
        if (added) at->second = v.valueText(separator_);
        return at->second;
    }
    scratch_ = v.valueText(separator_);
    return scratch_;
}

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
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
        if (j > firstDigit) number += exponent;
    }
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

std::string seriesLine(std::string_view timeLabel, std::string_view valueText,
                       std::string_view unit) {
    std::string line;
    line.reserve(timeLabel.size() + valueText.size() + unit.size() + 9);
    line.append(timeLabel).append(" UTC:   ").append(valueText).append(" ").append(unit);
    return line;
}

}  // namespace orvex
