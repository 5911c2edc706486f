// Recognising and writing the standard frame line.
#include "ingest/frame_line.h"

#include <array>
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

constexpr char kBlanks[kReceiveTimeStart - kFirstPadding + 1] =
    "                                          ";
static_assert(sizeof kBlanks - 1 == kReceiveTimeStart - kFirstPadding);

}  // namespace

std::optional<StandardLine> readStandardLine(std::string_view line) {
    if (line.size() != kStandardLineWidth || line.substr(0, kPrefix.size()) != kPrefix) return {};
    StandardLine s{};
    int invalid = 0;
    for (int i = 1; i <= FrameBytes::kCount; ++i) {
        const std::size_t at = 4 + 3 * static_cast<std::size_t>(i);  // 0-based first digit
        const int high = kUpperHex[static_cast<unsigned char>(line[at])];
        const int low = kUpperHex[static_cast<unsigned char>(line[at + 1])];
        invalid |= (high < 0 || low < 0 || line[at - 1] != ' ') ? 1 : 0;
        s.bytes.set(i, static_cast<std::uint8_t>(((high & 0x0F) << 4) | (low & 0x0F)));
    }
    if (invalid != 0) return {};
    if (std::memcmp(line.data() + kFirstPadding, kBlanks, sizeof kBlanks - 1) != 0) return {};
    std::int64_t ms = 0;
    for (std::size_t k = kReceiveTimeStart; k < kStandardLineWidth; ++k) {
        const char c = line[k];
        if (c < '0' || c > '9') return {};
        ms = ms * 10 + (c - '0');
    }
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
