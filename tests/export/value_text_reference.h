// The value texts as the writers made them before they formatted without allocating, kept as the
// simple reference the fast formatter must equal byte for byte.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "decode/value.h"

namespace orvex::reference {

inline std::string hexByteText(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

inline std::string formatReal(double v, char decimalSeparator) {
    if (v == 0) v = 0;
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr;
    std::string result(text, end);
    for (char& c : result) {
        if (c == 'e') c = 'E';
        if (c == '.') c = decimalSeparator;
    }
    return result;
}

inline std::string valueText(const Value& v, char decimalSeparator) {
    switch (v.type()) {
        case Value::Type::Empty:
            return {};
        case Value::Type::Whole:
            return std::to_string(v.asWhole());
        case Value::Type::Real:
            return formatReal(v.asReal(), decimalSeparator);
        case Value::Type::Text:
            return v.asText();
        case Value::Type::HexByte:
            return "0x" + hexByteText(static_cast<std::uint8_t>(v.asWhole()));
        case Value::Type::HexWord:
            return "0x" + hexByteText(static_cast<std::uint8_t>(v.asWhole() >> 8)) +
                   hexByteText(static_cast<std::uint8_t>(v.asWhole() & 0xFF));
    }
    return {};
}

}  // namespace orvex::reference
