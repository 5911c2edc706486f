// Recognising and writing the standard frame line.
#include "ingest/frame_line.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace orvex {
namespace {

constexpr std::string_view kPrefix = "PACKET";
constexpr std::size_t kFirstPadding = 102;  // 0-based: after byte 32 at columns 101-102
constexpr std::size_t kReceiveTimeStart = 144;

// Upper-case hex digits only: a lower-case digit makes the line non-standard, since its text
// could not be written back from the byte.
constexpr std::array<signed char, 256> kUpperHex = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int d = 0; d < 10; ++d)
        digits[static_cast<std::size_t>('0' + d)] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d)
        digits[static_cast<std::size_t>('A' + d)] = static_cast<signed char>(10 + d);
    return digits;
}();

// Two upper-case hex digits, read as one little-endian 16-bit word, to their byte; -1 for any
// other pair. One look-up a byte instead of two: this runs for every byte of a log.
const std::array<std::int16_t, 65536> kUpperHexPairs = [] {
    std::array<std::int16_t, 65536> pairs{};
    pairs.fill(-1);
    for (int high = 0; high < 256; ++high) {
        for (int low = 0; low < 256; ++low) {
            const int h = kUpperHex[static_cast<std::size_t>(high)];
            const int l = kUpperHex[static_cast<std::size_t>(low)];
            if (h >= 0 && l >= 0) {
                pairs[static_cast<std::size_t>(high | (low << 8))] =
                    static_cast<std::int16_t>(h * 16 + l);
            }
        }
    }
    return pairs;
}();

constexpr char kBlanks[kReceiveTimeStart - kFirstPadding + 1] =
    "                                          ";
static_assert(sizeof kBlanks - 1 == kReceiveTimeStart - kFirstPadding);

}  // namespace

std::optional<StandardLine> readStandardLine(std::string_view line) {
    if (line.size() != kStandardLineWidth || line.substr(0, kPrefix.size()) != kPrefix) return {};
    // Branch-free over the 32 fields " HH": a bad digit pair reads as -1 (all bits set) and a bad
    // separator as a non-zero difference; both are gathered and tested once at the end.
    const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + kPrefix.size();
    std::array<std::uint8_t, FrameBytes::kCount> bytes;
    unsigned bad = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i, p += 3) {
        const int byte = kUpperHexPairs[static_cast<std::size_t>(p[1] | (p[2] << 8))];
        bad |= static_cast<unsigned>(byte) | static_cast<unsigned>(p[0] ^ ' ') << 8;
        bytes[i] = static_cast<std::uint8_t>(byte);
    }
    if ((bad & ~0xFFu) != 0) return {};
    if (std::memcmp(line.data() + kFirstPadding, kBlanks, sizeof kBlanks - 1) != 0) return {};
    std::int64_t ms = 0;
    for (std::size_t k = kReceiveTimeStart; k < kStandardLineWidth; ++k) {
        const auto digit = static_cast<unsigned>(line[k] - '0');
        if (digit > 9) return {};
        ms = ms * 10 + digit;
    }
    StandardLine s{};
    for (std::size_t i = 0; i < bytes.size(); ++i) s.bytes.set(static_cast<int>(i) + 1, bytes[i]);
    s.receiveMs = ms;
    return s;
}

void writeStandardLine(const FrameBytes& bytes, std::int64_t receiveMs, char* text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::memcpy(text, kPrefix.data(), kPrefix.size());
    for (int i = 1; i <= FrameBytes::kCount; ++i) {
        char* field = text + 3 + 3 * i;  // the blank before byte i
        field[0] = ' ';
        field[1] = kDigits[bytes.raw(i) >> 4];
        field[2] = kDigits[bytes.raw(i) & 0x0F];
    }
    std::memcpy(text + kFirstPadding, kBlanks, sizeof kBlanks - 1);
    for (std::size_t k = kStandardLineWidth; k-- > kReceiveTimeStart;) {
        text[k] = static_cast<char>('0' + receiveMs % 10);
        receiveMs /= 10;
    }
}

}  // namespace orvex
