// Windows-1252 to UTF-8.
#include "ingest/display_text.h"

#include <array>

namespace orvex {
namespace {

constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t cp) {
    // One byte below 0x80, two below 0x800, otherwise three: U+2400 becomes E2 90 80.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t windows1252ToUnicode(unsigned char byte) {
    // Only bytes 0x80 to 0x9F go through the table, indexed by byte - 0x80; every other byte is
    // the same code point, so 0xE9 gives U+00E9.
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

std::string displayText(std::string_view singleByteText) {
    std::string out;
    // Each input byte yields at least one output byte, so the input size is a lower bound.
    out.reserve(singleByteText.size());
    for (const char c : singleByteText) {
        const auto byte = static_cast<unsigned char>(c);
        // Line feed 0x0A becomes U+240A, so a line feed in the text never breaks the displayed
        // line.
        if (byte < 0x20) {
            appendUtf8(out, 0x2400 + byte);
        } else if (byte == 0x7F) {
            appendUtf8(out, 0x2421);
        } else {
            appendUtf8(out, windows1252ToUnicode(byte));
        }
    }
    return out;
}

}  // namespace orvex
