// A conversion written out. Each row's conversion is one generic function over a byte reader; run
// with FrameBytes it gives the value, run with TracingBytes it gives the same value while a
// Traced number records every byte read, operation and comparison as text. Traced applies each
// operation to the same C++ types in the same order as the plain path, so the explained result
// is the value bit for bit, and the expression's numbers read back to the operands exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ingest/frame_bytes.h"

namespace orvex {

struct ConversionTrace {
    std::vector<std::string> steps;  // "byte 11 = 0xE5 = 229", "232 ≥ 230", ...
    std::string result;              // expression of the value, e.g. "229 × 0.018 − 0.0668"
    bool resultIsNumber = false;     // result is a bare number (taken unchanged)
    std::uint64_t bytesShown = 0;    // bit n: the read of byte n is among the steps
};

// The shortest decimal text that reads back as exactly v ('.' separator, '-' for a sign).
std::string exactNumberText(double v);
std::string exactNumberText(std::int64_t v);

// Binding strength of an expression's outermost operation, weakest first.
enum class Binding : int { BitAnd, Shift, Sum, Product, Power, Number };

template <class T>
struct Traced {
    T value{};
    std::string text;
    Binding binding = Binding::Number;
    ConversionTrace* trace = nullptr;
};

template <class T>
concept Arithmetic = std::is_arithmetic_v<T>;

template <Arithmetic T>
std::string numberText(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return exactNumberText(static_cast<double>(v));
    } else {
        return exactNumberText(static_cast<std::int64_t>(v));
    }
}

// A constant operand; a negative number binds like a sum so that it is parenthesised as a factor.
template <Arithmetic T>
Traced<T> tracedConstant(T v, ConversionTrace* trace) {
    return {v, numberText(v), v < 0 ? Binding::Sum : Binding::Number, trace};
}

namespace trace_detail {

// Parenthesised where the operation binds tighter; any operation inside a bit operation is
// parenthesised too, since few readers know how C++ binds >> and &.
template <class T>
std::string operand(const Traced<T>& x, Binding op, bool right) {
    const bool bitOperation = op == Binding::BitAnd || op == Binding::Shift;
    const bool wrap = (right ? x.binding <= op : x.binding < op) ||
                      (bitOperation && x.binding != Binding::Number);
    return wrap ? "(" + x.text + ")" : x.text;
}

template <class A, class B, class Op>
auto combine(const Traced<A>& a, const Traced<B>& b, Op op, std::string_view sign,
             Binding binding) {
    using R = decltype(op(a.value, b.value));
    std::string text = operand(a, binding, false);
    text += sign;
    text += operand(b, binding, true);
    return Traced<R>{op(a.value, b.value), std::move(text), binding, a.trace ? a.trace : b.trace};
}

template <class T>
const Traced<T>& lift(const Traced<T>& x, ConversionTrace*) {
    return x;
}
template <Arithmetic T>
Traced<T> lift(T x, ConversionTrace* trace) {
    return tracedConstant(x, trace);
}
template <class T>
ConversionTrace* traceOf(const Traced<T>& x) {
    return x.trace;
}
template <Arithmetic T>
ConversionTrace* traceOf(T) {
    return nullptr;
}

template <class T>
struct IsTraced : std::false_type {};
template <class T>
struct IsTraced<Traced<T>> : std::true_type {};

// At least one side traced, the other traced or a plain number.
template <class A, class B>
concept TracedOperands = (IsTraced<A>::value || IsTraced<B>::value) &&
                         (IsTraced<A>::value || Arithmetic<A>)&&(IsTraced<B>::value ||
                                                                 Arithmetic<B>);

template <class A, class B, class Op>
auto binary(const A& a, const B& b, Op op, std::string_view sign, Binding binding) {
    ConversionTrace* trace = traceOf(a) != nullptr ? traceOf(a) : traceOf(b);
    return combine(lift(a, trace), lift(b, trace), op, sign, binding);
}

// "67 is below 230", "(28 >> 7) & 1 = 0, which is 0": which way a comparison went.
template <class A, class B>
void recordComparison(const A& a, const B& b, std::string_view relation) {
    const auto l = lift(a, nullptr);
    const auto r = lift(b, nullptr);
    ConversionTrace* trace = traceOf(a) != nullptr ? traceOf(a) : traceOf(b);
    std::string step =
        l.binding == Binding::Number ? l.text : l.text + " = " + numberText(l.value) + ", which";
    step += ' ';
    step += relation;
    step += ' ';
    step += r.binding == Binding::Number ? r.text : r.text + " = " + numberText(r.value);
    trace->steps.push_back(std::move(step));
}

}  // namespace trace_detail

// clang-format off
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator+(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x + y; }, " + ", Binding::Sum); }
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator-(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x - y; }, " \u2212 ", Binding::Sum); }
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator*(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x * y; }, " \u00D7 ", Binding::Product); }
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator/(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x / y; }, " / ", Binding::Product); }
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator>>(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x >> y; }, " >> ", Binding::Shift); }
template <class A, class B> requires trace_detail::TracedOperands<A, B>
auto operator&(const A& a, const B& b) { return trace_detail::binary(a, b, [](auto x, auto y) { return x & y; }, " & ", Binding::BitAnd); }
// clang-format on

// Comparisons decide a branch of the conversion; each records which way it went.
#define ORVEX_TRACED_COMPARISON(OP, YES, NO)                                              \
    template <class A, class B>                                                           \
    requires trace_detail::TracedOperands<A, B>                                           \
    bool operator OP(const A& a, const B& b) {                                            \
        const bool holds =                                                                \
            trace_detail::lift(a, nullptr).value OP trace_detail::lift(b, nullptr).value; \
        trace_detail::recordComparison(a, b, holds ? YES : NO);                           \
        return holds;                                                                     \
    }
ORVEX_TRACED_COMPARISON(==, "is", "is not")
ORVEX_TRACED_COMPARISON(!=, "is not", "is")
ORVEX_TRACED_COMPARISON(<, "is below", "is not below")
#undef ORVEX_TRACED_COMPARISON

// x to a whole power, as std::pow(double, int) computes it.
template <class T>
Traced<double> pow(const Traced<T>& x, int power) {
    return {std::pow(x.value, power),
            trace_detail::operand(x, Binding::Power, false) + "^" + std::to_string(power),
            Binding::Power, x.trace};
}

// An intermediate result used several times is written once as "expression = value" and then
// by its value; a plain number stays as it is.
template <Arithmetic T>
T settled(T x) {
    return x;
}
template <class T>
Traced<T> settled(const Traced<T>& x) {
    if (x.binding == Binding::Number) return x;
    const std::string step = x.text + " = " + numberText(x.value);
    bool shown = false;  // a comparison may have shown it already
    for (const std::string& s : x.trace->steps) shown = shown || s.starts_with(step);
    if (!shown) x.trace->steps.push_back(step);
    return tracedConstant(x.value, x.trace);
}

// The byte reader of the tracing path: the same reads as FrameBytes and the field readers, each
// recorded the first time.
class TracingBytes {
  public:
    TracingBytes(const FrameBytes& bytes, ConversionTrace& trace) : bytes_(bytes), trace_(trace) {}

    Traced<int> raw(int n) const;
    const FrameBytes& frame() const { return bytes_; }
    ConversionTrace& trace() const { return trace_; }
    // Records "bytes first-last how = 0x... = value" for a multi-byte field.
    void recordField(int first, int count, bool littleEndian, std::string_view how,
                     std::string_view valueText) const;

  private:
    const FrameBytes& bytes_;
    ConversionTrace& trace_;
};

Traced<float> readInt16LE(const TracingBytes& bytes, int a);
Traced<float> readInt16BE(const TracingBytes& bytes, int a);
Traced<std::int16_t> readUInt16LE(const TracingBytes& bytes, int a);
Traced<std::int32_t> readUInt32LE(const TracingBytes& bytes, int a);

}  // namespace orvex
