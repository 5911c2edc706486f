// Building blocks the packet family tables share: the value constructors a row's conversion ends
// in, the housekeeping head that EPS and ADCS packets open with, flag words and the thermistor
// polynomial. Every conversion is written once, generic over its byte reader (FrameBytes for the
// value, TracingBytes for the value written out), and conversion<F> turns it into a row's pair.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "decode/conversion_trace.h"
#include "decode/parameter_row.h"
#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex::conversions {

// The row's value path and tracing path, both from the one generic conversion F.
template <auto F>
inline constexpr RowConversion conversion{
    [](const FrameBytes& b) -> Value { return F(b); },
    [](const TracingBytes& b) -> Value { return F(b); },
};

// The values a conversion ends in. The traced forms record the expression behind the number.
template <Arithmetic T>
Value real(T v) {
    return Value::real(v);
}
template <Arithmetic T>
Value whole(T v) {
    return Value::whole(static_cast<std::int64_t>(v));
}
inline Value text(const char* staticText) {
    return Value::text(staticText);
}
inline Value hexByte(std::uint8_t byte) {
    return Value::hexByte(byte);
}
inline Value hexWord(std::uint8_t high, std::uint8_t low) {
    return Value::hexWord(high, low);
}

template <class T>
void recordResult(const Traced<T>& x) {
    x.trace->result = x.text;
    x.trace->resultIsNumber = x.binding == Binding::Number;
}
template <class T>
Value real(const Traced<T>& x) {
    recordResult(x);
    return real(x.value);
}
template <class T>
Value whole(const Traced<T>& x) {
    recordResult(x);
    return whole(x.value);
}
inline Value hexByte(const Traced<int>& byte) {
    return hexByte(static_cast<std::uint8_t>(byte.value));
}
inline Value hexWord(const Traced<int>& high, const Traced<int>& low) {
    return hexWord(static_cast<std::uint8_t>(high.value), static_cast<std::uint8_t>(low.value));
}

// A word of two bytes, low byte at first, shown high byte first. The reads are sequenced so
// that an explanation always quotes the low byte first.
template <class B>
Value wordHighFirst(const B& b, int first) {
    const auto low = b.raw(first);
    const auto high = b.raw(first + 1);
    return hexWord(high, low);
}

// The head of the EPS and ADCS housekeeping packets: a 32-bit timer counter in bytes 5-8, a
// status byte (9) and a channel-status word (bytes 10-11, shown high byte first).
inline constexpr auto headTimerCounter = [](const auto& b) { return whole(readUInt32LE(b, 5)); };
inline constexpr auto headStatus = [](const auto& b) { return hexByte(b.raw(9)); };
inline constexpr auto headChannelStatus = [](const auto& b) { return wordHighFirst(b, 10); };

// The words of a flag bit: set, then clear.
struct FlagWords {
    const char* set;
    const char* clear;
};

// The word for the bit (7 = most significant) of the byte.
template <int Byte, int Bit, const FlagWords& Words>
inline constexpr auto flag = [](const auto& b) {
    return ((b.raw(Byte) >> Bit) & 1) != 0 ? text(Words.set) : text(Words.clear);
};

// Coefficients of a degree-15 thermistor polynomial, highest power first, each with the sign its
// term is added with.
using ThermistorCoefficients = std::array<double, 16>;

// Evaluated term by term from the highest power down, in the order the calibration sheet adds
// the terms (the result depends on that order in its last bits).
template <class X>
auto thermistorPolynomial(const X& reading, const ThermistorCoefficients& c) {
    using std::pow;
    const X x = settled(reading);
    auto t = c[0] * pow(x, 15);
    for (int power = 14; power >= 1; --power) {
        t = t + c[static_cast<std::size_t>(15 - power)] * pow(x, power);
    }
    return t + c[15];
}

}  // namespace orvex::conversions
