// The standard-line reader in 32- and 16-byte vectors. Every character of the 157 is checked
// against what a standard line holds there: "PACKET" and the blanks as they are, each hex digit by
// turning it into its value and back into an upper-case digit (only a digit survives that
// unchanged), the 13 receive-time digits by their range. The bytes are then gathered from the
// digit pairs with byte shuffles and the receive time summed in multiply-add steps.
#include "ingest/standard_line_simd.h"

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVEX_STANDARD_TEXT_SIMD 1
#include <immintrin.h>
#endif

namespace orvex::simd {

#ifdef ORVEX_STANDARD_TEXT_SIMD
namespace {

// The 16-byte chunks at 0, 16, ..., 112: "PACKET", the fields and the first blanks after them,
// read two at a time.
constexpr std::size_t kFieldChunks = 8;
constexpr std::size_t kFieldsEnd = 102;  // 0-based, after the last field
constexpr std::size_t kReceiveTimeStart = 144;
constexpr std::size_t kDigitChunk = kStandardLineWidth - 16;  // three blanks and the 13 digits
static_assert(16 * kFieldChunks >= kFieldsEnd && kDigitChunk < kReceiveTimeStart);

using Chunk = std::array<std::uint8_t, 16>;

constexpr bool isHexPosition(std::size_t p) {
    return p >= 6 && p < kFieldsEnd && (p - 6) % 3 != 0;
}

struct Tables {
    std::array<Chunk, kFieldChunks> hexAt{};  // 0xFF where a hex digit stands
    std::array<Chunk, kFieldChunks> fixed{};  // the character everywhere else, 0 at a digit
    // Shuffles taking byte 16h+t of the frame (its high digit's pair) from chunk k, or nothing.
    std::array<std::array<Chunk, kFieldChunks>, 2> gather{};
    Chunk digitAt{};  // 0xFF at the receive time's digits of the last chunk
};

constexpr Tables kTables = [] {
    constexpr std::string_view kPrefix = "PACKET";
    Tables t{};
    for (std::size_t k = 0; k < kFieldChunks; ++k) {
        for (std::size_t j = 0; j < 16; ++j) {
            const std::size_t p = 16 * k + j;
            const char c = p < kPrefix.size() ? kPrefix[p] : ' ';
            t.hexAt[k][j] = isHexPosition(p) ? 0xFF : 0;
            t.fixed[k][j] = isHexPosition(p) ? 0 : static_cast<std::uint8_t>(c);
        }
    }
    for (std::size_t h = 0; h < 2; ++h) {
        for (std::size_t k = 0; k < kFieldChunks; ++k) {
            for (std::size_t j = 0; j < 16; ++j) {
                const std::size_t high = 7 + 3 * (16 * h + j);  // the byte's high digit
                t.gather[h][k][j] = high / 16 == k ? static_cast<std::uint8_t>(high % 16) : 0x80;
            }
        }
    }
    for (std::size_t j = 0; j < 16; ++j)
        t.digitAt[j] = kDigitChunk + j >= kReceiveTimeStart ? 0xFF : 0;
    return t;
}();

#define ORVEX_AVX2 __attribute__((target("avx2")))

ORVEX_AVX2 inline __m128i load(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

ORVEX_AVX2 inline __m256i loadPair(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// The value of each character as a hex digit: exact for '0'-'9' and 'A'-'F', at most 15 for any
// other character.
ORVEX_AVX2 inline __m256i nibbles(__m256i c) {
    const __m256i letter =
        _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8('9')), _mm256_set1_epi8(9));
    return _mm256_and_si256(_mm256_add_epi8(c, letter), _mm256_set1_epi8(0x0F));
}

// The upper-case hex digit of each value 0 to 15.
ORVEX_AVX2 inline __m256i hexDigits(__m256i n) {
    const __m256i letter =
        _mm256_and_si256(_mm256_cmpgt_epi8(n, _mm256_set1_epi8(9)), _mm256_set1_epi8(7));
    return _mm256_add_epi8(_mm256_add_epi8(n, _mm256_set1_epi8('0')), letter);
}

// Byte 16h+t of the frame from the pairs of chunks first to last.
ORVEX_AVX2 inline __m128i gatherHalf(const __m128i* pairs, std::size_t h, std::size_t first,
                                     std::size_t last) {
    __m128i half = _mm_setzero_si128();
    for (std::size_t k = first; k <= last; ++k) {
        half = _mm_or_si128(half, _mm_shuffle_epi8(pairs[k], load(&kTables.gather[h][k])));
    }
    return half;
}

// The 13 digits (blanks before them already zero) as one number: pairs, fours, eights.
ORVEX_AVX2 inline std::int64_t receiveTime(__m128i digits) {
    const __m128i pairs = _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A));    // 10, 1
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));    // 100, 1
    const __m128i packed = _mm_packs_epi32(fours, fours);                       // < 10000
    const __m128i eights = _mm_madd_epi16(packed, _mm_set1_epi32(0x00012710));  // 10000, 1
    const std::int64_t high = _mm_cvtsi128_si32(eights);
    const std::int64_t low = _mm_cvtsi128_si32(_mm_srli_si128(eights, 4));
    return high * 100'000'000 + low;
}

}  // namespace

bool standardTextReaderAvailable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

ORVEX_AVX2 bool readStandardText(const char* text, StandardLine& out) {
    constexpr std::size_t kPairs = kFieldChunks / 2;
    __m256i values[kPairs];
    __m256i same = _mm256_set1_epi8(-1);
    for (std::size_t k = 0; k < kPairs; ++k) {
        const __m256i c = loadPair(text + 32 * k);
        values[k] = nibbles(c);
        const __m256i expected =
            _mm256_or_si256(_mm256_and_si256(hexDigits(values[k]), loadPair(&kTables.hexAt[2 * k])),
                            loadPair(&kTables.fixed[2 * k]));
        same = _mm256_and_si256(same, _mm256_cmpeq_epi8(c, expected));
    }
    __m128i rest = _mm_cmpeq_epi8(load(text + 16 * kFieldChunks), _mm_set1_epi8(' '));
    const __m128i digits = _mm_and_si128(_mm_sub_epi8(load(text + kDigitChunk), _mm_set1_epi8('0')),
                                         load(&kTables.digitAt));
    rest = _mm_and_si128(rest, _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits));
    if (_mm256_movemask_epi8(same) != -1 || _mm_movemask_epi8(rest) != 0xFFFF) return false;

    // Each position's value times 16 plus the next one's: at a high digit, the byte.
    __m128i pairs[kFieldChunks];
    for (std::size_t k = 0; k < kPairs; ++k) {
        const __m256i next = k + 1 < kPairs ? values[k + 1] : values[k];
        const __m256i after =
            _mm256_alignr_epi8(_mm256_permute2x128_si256(values[k], next, 0x21), values[k], 1);
        const __m256i p = _mm256_or_si256(_mm256_slli_epi16(values[k], 4), after);
        pairs[2 * k] = _mm256_castsi256_si128(p);
        pairs[2 * k + 1] = _mm256_extracti128_si256(p, 1);
    }
    auto* bytes = reinterpret_cast<__m128i*>(&out.bytes);
    _mm_storeu_si128(bytes, gatherHalf(pairs, 0, 0, 3));
    _mm_storeu_si128(bytes + 1, gatherHalf(pairs, 1, 3, 6));
    out.receiveMs = receiveTime(digits);
    return true;
}

#else

bool standardTextReaderAvailable() {
    return false;
}

bool readStandardText(const char*, StandardLine&) {
    return false;
}

#endif

}  // namespace orvex::simd
