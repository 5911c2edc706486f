// The limits file reader with fuzzed text: it never fails, every problem has a place, and every
// entry it accepts keeps its bounds in order and finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decode/limits_file.h"
#include "fuzz_support.h"

namespace {

using namespace orvex;
using fuzz::check;

// Walks red low, yellow low, yellow high and red high, skipping absent bounds. Present bounds must
// be finite and must not decrease, so equal neighbours pass: red low 1 with red high 1 is
// accepted, while red low 3 with yellow low 2 fails.
void checkOrder(const ParameterLimits& l, ParameterIndex index) {
    const std::optional<double> bounds[] = {l.redLow, l.yellowLow, l.yellowHigh, l.redHigh};
    double below = -INFINITY;
    for (const std::optional<double>& b : bounds) {
        if (!b) continue;
        check(std::isfinite(*b), "accepted a bound that is not finite", std::to_string(index));
        check(*b >= below, "accepted bounds out of order", std::to_string(index));
        below = *b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LimitsRead read = readLimits(text, "fuzz.toml");
    for (const LimitsProblem& p : read.problems) {
        check(p.line >= 1 && p.column >= 1, "problem without a place", p.text());
        check(!p.what.empty(), "problem without a description", p.text());
    }
    // The order and merge checks run only for text read without any problem.
    if (!read.problems.empty()) return 0;
    for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
        if (const ParameterLimits* l = read.limits.find(i)) checkOrder(*l, i);
    }
    // Each user entry must replace the shipped entry's red bounds; the yellow bounds are not
    // compared here.
    LimitSet merged = shippedLimits();
    merged.overrideWith(read.limits);
    for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
        const ParameterLimits* mine = read.limits.find(i);
        const ParameterLimits* result = merged.find(i);
        if (mine != nullptr) {
            check(result != nullptr && result->redLow == mine->redLow &&
                      result->redHigh == mine->redHigh,
                  "a user entry did not override", std::to_string(i));
        }
    }
    return 0;
}
