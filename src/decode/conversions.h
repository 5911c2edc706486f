// Building blocks the packet family tables share: value wrappers for row conversions, the
// housekeeping head that EPS and ADCS packets open with, flag words and the thermistor polynomial.
#pragma once

#include <array>
#include <cmath>

#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex::conversions {

using Bytes = FrameBytes;

// A real-valued reading computed by F.
template <double (*F)(const Bytes&)>
Value real(const Bytes& b) {
    return Value::real(F(b));
}

// The head of the EPS and ADCS housekeeping packets: a 32-bit timer counter in bytes 5-8, a
// status byte (9) and a channel-status word (bytes 10-11, shown high byte first).
inline Value headTimerCounter(const Bytes& b) {
    return Value::whole(readUInt32LE(b, 5));
}
inline Value headStatus(const Bytes& b) {
    return Value::hexByte(b.raw(9));
}
inline Value headChannelStatus(const Bytes& b) {
    return Value::hexWord(b.raw(11), b.raw(10));
}

// The words of a flag bit: set, then clear.
struct FlagWords {
    const char* set;
    const char* clear;
};

// The word for the bit (7 = most significant) of the byte.
template <int Byte, int Bit, const FlagWords& Words>
Value flag(const Bytes& b) {
    return ((b.raw(Byte) >> Bit) & 1) != 0 ? Value::text(Words.set) : Value::text(Words.clear);
}

// Coefficients of a degree-15 thermistor polynomial, highest power first, each with the sign its
// term is added with.
using ThermistorCoefficients = std::array<double, 16>;

// Evaluated term by term from the highest power down, in the order the calibration sheet adds
// the terms (the result depends on that order in its last bits).
inline double thermistorPolynomial(double x, const ThermistorCoefficients& c) {
    double t = c[0] * std::pow(x, 15);
    for (int power = 14; power >= 1; --power) {
        t = t + c[static_cast<std::size_t>(15 - power)] * std::pow(x, power);
    }
    return t + c[15];
}

}  // namespace orvex::conversions
