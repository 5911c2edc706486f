// Recognising and writing the standard frame line.
#include "ingest/frame_line.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "ingest/standard_line_simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvex {
namespace {

constexpr std::string_view kPrefix = "PACKET";
constexpr std::size_t kFirstPadding = 102;  // 0-based: after byte 32 at columns 101-102
constexpr std::size_t kReceiveTimeStart = 144;

#if !defined(__SSE2__)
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
#endif

constexpr char kBlanks[kReceiveTimeStart - kFirstPadding + 1] =
    "                                          ";
static_assert(sizeof kBlanks - 1 == kReceiveTimeStart - kFirstPadding);

}  // namespace

namespace {

constexpr std::size_t kFieldsWidth = 3 * FrameBytes::kCount;  // " HH" per byte

#if defined(__SSE2__)
// The 96 characters of the 32 fields, 16 at a time: every blank and digit checked at once, and
// every digit turned into its value. Which positions hold a blank repeats every 48 characters.
bool readFields(const unsigned char* fields, FrameBytes& out) {
    alignas(16) static constexpr std::array<std::array<std::uint8_t, 16>, 3> kBlankAt = [] {
        std::array<std::array<std::uint8_t, 16>, 3> at{};
        for (std::size_t p = 0; p < 48; ++p) at[p / 16][p % 16] = p % 3 == 0 ? 0xFF : 0;
        return at;
    }();
    alignas(16) std::array<std::uint8_t, kFieldsWidth + 16> values{};
    __m128i bad = _mm_setzero_si128();
    for (std::size_t k = 0; k < kFieldsWidth / 16; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * k));
        const __m128i blankAt = _mm_load_si128(reinterpret_cast<const __m128i*>(&kBlankAt[k % 3]));
        const __m128i decimal = _mm_sub_epi8(c, _mm_set1_epi8('0'));
        const __m128i letter = _mm_sub_epi8(c, _mm_set1_epi8('A'));
        const __m128i isDecimal =
            _mm_cmpeq_epi8(_mm_max_epu8(decimal, _mm_set1_epi8(9)), _mm_set1_epi8(9));
        const __m128i isLetter =
            _mm_cmpeq_epi8(_mm_max_epu8(letter, _mm_set1_epi8(5)), _mm_set1_epi8(5));
        const __m128i isBlank = _mm_cmpeq_epi8(c, _mm_set1_epi8(' '));
        const __m128i ok =
            _mm_or_si128(_mm_and_si128(blankAt, isBlank),
                         _mm_andnot_si128(blankAt, _mm_or_si128(isDecimal, isLetter)));
        bad = _mm_or_si128(bad, _mm_andnot_si128(ok, _mm_set1_epi8(-1)));
        const __m128i value =
            _mm_or_si128(_mm_and_si128(isDecimal, decimal),
                         _mm_andnot_si128(isDecimal, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        _mm_store_si128(reinterpret_cast<__m128i*>(values.data() + 16 * k), value);
    }
    if (_mm_movemask_epi8(bad) != 0) return false;
    // Each high digit's value times 16 plus the value after it; then every third byte is one.
    alignas(16) std::array<std::uint8_t, kFieldsWidth> pairs;
    for (std::size_t k = 0; k < kFieldsWidth / 16; ++k) {
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(&values[16 * k]));
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&values[16 * k + 1]));
        const __m128i shifted = _mm_and_si128(_mm_slli_epi16(high, 4), _mm_set1_epi8(-16));
        _mm_store_si128(reinterpret_cast<__m128i*>(&pairs[16 * k]), _mm_or_si128(shifted, low));
    }
#pragma GCC unroll 32
    for (int i = 0; i < FrameBytes::kCount; ++i)
        out.set(i + 1, pairs[3 * static_cast<std::size_t>(i) + 1]);
    return true;
}
#else
// One field at a time: a bad digit pair reads as -1 (all bits set), a bad blank as a non-zero
// difference; both are gathered and tested once at the end.
bool readFields(const unsigned char* p, FrameBytes& out) {
    unsigned bad = 0;
    for (int i = 1; i <= FrameBytes::kCount; ++i, p += 3) {
        const int byte = kUpperHexPairs[static_cast<std::size_t>(p[1] | (p[2] << 8))];
        bad |= static_cast<unsigned>(byte) | static_cast<unsigned>(p[0] ^ ' ') << 8;
        out.set(i, static_cast<std::uint8_t>(byte));
    }
    return (bad & ~0xFFu) == 0;
}
#endif

}  // namespace

namespace {

bool readPortableText(const char* text, StandardLine& out) {
    const std::optional<StandardLine> s =
        readStandardLinePortable(std::string_view(text, kStandardLineWidth));
    if (s) out = *s;
    return s.has_value();
}

}  // namespace

StandardTextReader standardTextReader() {
    static const StandardTextReader reader =
        simd::standardTextReaderAvailable() ? &simd::readStandardText : &readPortableText;
    return reader;
}

bool readStandardText(const char* text, StandardLine& out) {
    return standardTextReader()(text, out);
}

std::optional<StandardLine> readStandardLine(std::string_view line) {
    StandardLine s;
    if (line.size() != kStandardLineWidth || !readStandardText(line.data(), s)) return {};
    return s;
}

std::optional<StandardLine> readStandardLinePortable(std::string_view line) {
    if (line.size() != kStandardLineWidth || line.substr(0, kPrefix.size()) != kPrefix) return {};
    StandardLine s{};
    if (!readFields(reinterpret_cast<const unsigned char*>(line.data()) + kPrefix.size(),
                    s.bytes)) {
        return {};
    }
    if (std::memcmp(line.data() + kFirstPadding, kBlanks, sizeof kBlanks - 1) != 0) return {};
    std::int64_t ms = 0;
    for (std::size_t k = kReceiveTimeStart; k < kStandardLineWidth; ++k) {
        const auto digit = static_cast<unsigned>(line[k] - '0');
        if (digit > 9) return {};
        ms = ms * 10 + digit;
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
