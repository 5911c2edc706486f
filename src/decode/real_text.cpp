// The text of a real value: %.15G with the session's decimal separator, written without the C
// library's general rounding for the numbers a log holds.
#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "decode/value.h"

namespace orvex {
namespace {

constexpr std::uint64_t kPowersOfTen[19] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL};
constexpr int kDigits = 15;
constexpr std::uint64_t kLeast = kPowersOfTen[kDigits - 1];  // the smallest 15-digit number
constexpr std::uint64_t kBeyond = kPowersOfTen[kDigits];

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// mantissa * 10^power / 2^shift rounded to the nearest whole number, a tie to the even one, as
// printf rounds. The mantissa has 53 bits and 10^18 fewer than 60, so the product is exact.
std::uint64_t scaledRound(std::uint64_t mantissa, int power, int shift) {
    assert(power >= 0 && power < static_cast<int>(std::size(kPowersOfTen)) && shift > 0);
    const unsigned __int128 product =
        static_cast<unsigned __int128>(mantissa) * kPowersOfTen[power];
    const unsigned __int128 whole = product >> shift;
    const unsigned __int128 rest = product - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    const bool up = rest > half || (rest == half && (whole & 1) != 0);
    return static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
}

// The 15 significant digits of a (1E-04 <= a < 1E+15) rounded as %.15G rounds them, and the
// decimal exponent of the first; false when the rounding reaches 1E+15 (exponent form then).
bool roundedDigits(double a, std::uint64_t& digits, int& exponent) {
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;  // a = mantissa / 2^shift, and a < 2^50: shift > 0
    // floor(log10 a), or one less, but never below -4 (a >= 1E-04): 10^18 is the largest power
    // the scaling takes.
    exponent = std::max(-4, ((biased - 1023) * 1233) >> 12);
    for (;;) {
        digits = scaledRound(mantissa, kDigits - 1 - exponent, shift);
        if (digits >= kBeyond) {  // the guess was low, or the digits round up to the next power
            if (exponent >= kDigits - 1) return false;
            ++exponent;
        } else if (digits < kLeast && exponent > -4) {
            --exponent;
        } else {
            return digits >= kLeast;
        }
    }
}

// %.15G of a finite v with 1E-04 <= |v| < 1E+15 (fixed notation, trailing zeros dropped); nullptr
// for every other v, left to the general path.
char* writeFixedReal(double v, char separator, char* out) {
    const double a = std::fabs(v);
    std::uint64_t value = 0;
    int exponent = 0;
    if (!(a >= 1e-4 && a < 1e15) || !roundedDigits(a, value, exponent)) return nullptr;
    char digits[kDigits + 1];
    digits[kDigits - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
    for (int i = kDigits - 3; i >= 0; i -= 2) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        digits[i] = kDigitPairs[pair];
        digits[i + 1] = kDigitPairs[pair + 1];
    }
    int count = kDigits;
    while (count > 1 && digits[count - 1] == '0') --count;
    if (v < 0) *out++ = '-';
    if (exponent < 0) {  // 0.000ddd
        *out++ = '0';
        *out++ = separator;
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const int whole = exponent + 1;
    if (count <= whole) {  // ddd000
        out = std::copy(digits, digits + count, out);
        return std::fill_n(out, whole - count, '0');
    }
    out = std::copy(digits, digits + whole, out);
    *out++ = separator;
    return std::copy(digits + whole, digits + count, out);
}

}  // namespace

char* writeRealText(double v, char decimalSeparator, char* out) {
    if (v == 0) v = 0;  // no "-0"
    if (char* const end = writeFixedReal(v, decimalSeparator, out)) return end;
    // Locale-independent %.15G: the session's separator is applied below.
    char* const end =
        std::to_chars(out, out + kNumberTextMax, v, std::chars_format::general, 15).ptr;
    for (char* c = out; c != end; ++c) {
        if (*c == 'e') *c = 'E';
        if (*c == '.') *c = decimalSeparator;
    }
    return end;
}

}  // namespace orvex
