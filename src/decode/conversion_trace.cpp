// Numbers written so that they read back exactly, and the tracing byte reader's field reads.
#include "decode/conversion_trace.h"

#include <charconv>

namespace orvex {

std::string exactNumberText(double v) {
    char text[32];
    // std::to_chars without a precision writes the shortest text that reads back exactly, and 32
    // characters hold any double.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string exactNumberText(std::int64_t v) {
    return std::to_string(v);
}

Traced<int> TracingBytes::raw(int n) const {
    const int value = bytes_.raw(n);
    // The shift needs n below 64 for bytesShown to have a bit for the byte.
    const std::uint64_t bit = std::uint64_t{1} << n;
    if ((trace_.bytesShown & bit) == 0) {
        trace_.bytesShown |= bit;
        trace_.steps.push_back("byte " + std::to_string(n) + " = 0x" +
                               hexByteText(static_cast<std::uint8_t>(value)) + " = " +
                               std::to_string(value));
    }
    // Number binding keeps a bare reading unparenthesised inside larger expressions.
    return {value, std::to_string(value), Binding::Number, &trace_};
}

void TracingBytes::recordField(int first, int count, bool littleEndian, std::string_view how,
                               std::string_view valueText) const {
    std::string hex;
    for (int i = 0; i < count; ++i) {
        // For little-endian bytes 5-6, byte 6 is printed before byte 5, so the hex reads as the
        // word's value.
        const int n = littleEndian ? first + count - 1 - i : first + i;  // most significant first
        hex += hexByteText(bytes_.raw(n));
        // Marking the field's bytes shown keeps a later raw() of one of them from adding a
        // separate step.
        trace_.bytesShown |= std::uint64_t{1} << n;
    }
    std::string step = "bytes " + std::to_string(first) + "-" + std::to_string(first + count - 1);
    step += ' ';
    step += how;
    step += " = 0x" + hex + " = ";
    step += valueText;
    trace_.steps.push_back(std::move(step));
}

namespace {

template <class T>
Traced<T> field(const TracingBytes& b, int first, int count, bool littleEndian,
                std::string_view how, T value) {
    // The field is traced as a constant, so a negative word binds like a sum and is parenthesised
    // as a factor.
    Traced<T> t = tracedConstant(value, &b.trace());
    b.recordField(first, count, littleEndian, how, numberText(value));
    return t;
}

}  // namespace

Traced<float> readInt16LE(const TracingBytes& b, int a) {
    // Each traced reader runs the plain reader on the underlying frame, so its value is the plain
    // path's value.
    return field(b, a, 2, true, "little-endian, signed", readInt16LE(b.frame(), a));
}
Traced<float> readInt16BE(const TracingBytes& b, int a) {
    return field(b, a, 2, false, "big-endian, signed", readInt16BE(b.frame(), a));
}
Traced<std::int16_t> readUInt16LE(const TracingBytes& b, int a) {
    return field(b, a, 2, true, "little-endian", readUInt16LE(b.frame(), a));
}
Traced<std::int32_t> readUInt32LE(const TracingBytes& b, int a) {
    return field(b, a, 4, true, "little-endian", readUInt32LE(b.frame(), a));
}

}  // namespace orvex
