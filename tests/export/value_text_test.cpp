// The writers' formatter (ValueTextCache, Value::valueText, formatReal) against the reference
// texts: random doubles of every magnitude, the extremes, and every decimal separator.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "value_text_reference.h"

namespace orvex {
namespace {

constexpr char kSeparators[] = {'.', ',', ';'};

std::vector<double> extremeReals() {
    using L = std::numeric_limits<double>;
    std::vector<double> v = {0.0,
                             -0.0,
                             L::min(),
                             -L::min(),
                             L::denorm_min(),
                             -L::denorm_min(),
                             L::max(),
                             L::lowest(),
                             L::epsilon(),
                             L::infinity(),
                             -L::infinity(),
                             L::quiet_NaN(),
                             -L::quiet_NaN(),
                             1e-4,
                             9.99999999999999e-5,
                             0.000100000000000001,
                             1e15,
                             999999999999999.0,
                             999999999999999.5,
                             -1e15,
                             1e16,
                             0.1,
                             1.0 / 3,
                             -2.5,
                             123456789012345678.0,
                             1e-308,
                             -1.23456789012345e-307,
                             4.9e-324};
    for (int e = -330; e <= 310; ++e) v.push_back(std::pow(10.0, e));
    return v;
}

// Random bit patterns reach every exponent; sums of small steps are what sensors give.
std::vector<double> randomReals() {
    std::mt19937_64 random(20121317);  // a fixed seed: the same values on every run
    std::uniform_int_distribution<int> steps(-40000, 40000);
    std::uniform_real_distribution<double> uniform(-1e6, 1e6);
    std::vector<double> v;
    for (int i = 0; i < 200000; ++i) {
        v.push_back(std::bit_cast<double>(random()));
        v.push_back(steps(random) * 0.0125 + 0.4);
        v.push_back(uniform(random));
        v.push_back(std::ldexp(uniform(random), steps(random) % 1100));
    }
    return v;
}

std::vector<Value> otherValues() {
    using L = std::numeric_limits<std::int64_t>;
    std::vector<Value> v = {
        Value{},         Value::text("TRUE_"), Value::text("4-th cy"), Value::text(""),
        Value::whole(0), Value::whole(-1),     Value::whole(L::min()), Value::whole(L::max())};
    for (int b = 0; b < 256; ++b) {
        v.push_back(Value::hexByte(static_cast<std::uint8_t>(b)));
        v.push_back(
            Value::hexWord(static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(255 - b)));
        v.push_back(Value::whole(b * 1000003LL - 77));
    }
    return v;
}

TEST(ValueTextTest, RealsEqualTheReferenceThroughEveryPath) {
    std::vector<double> reals = extremeReals();
    const std::vector<double> random = randomReals();
    reals.insert(reals.end(), random.begin(), random.end());
    for (const char separator : kSeparators) {
        ValueTextCache cache(separator);
        // Twice over: the second pass reads the texts the first left in the cache, where far
        // more distinct values than slots have evicted each other.
        for (int pass = 0; pass < 2; ++pass) {
            for (const double d : reals) {
                const Value v = Value::real(d);
                const std::string expected = reference::valueText(v, separator);
                ASSERT_EQ(cache.text(v), expected) << std::bit_cast<std::uint64_t>(d);
                ASSERT_EQ(v.valueText(separator), expected);
                ASSERT_EQ(formatReal(d, separator), expected);
            }
        }
    }
}

TEST(ValueTextTest, OtherValuesEqualTheReference) {
    for (const char separator : kSeparators) {
        ValueTextCache cache(separator);
        for (const Value& v : otherValues()) {
            const std::string expected = reference::valueText(v, separator);
            EXPECT_EQ(cache.text(v), expected);
            EXPECT_EQ(v.valueText(separator), expected);
        }
    }
}

// Two values alternate, the third read finding its text kept: each read gives its own text.
TEST(ValueTextTest, RepeatedRealsReadBackTheirOwnTexts) {
    ValueTextCache cache('.');
    const std::vector<double> reals = randomReals();
    for (std::size_t i = 0; i + 1 < 20000; ++i) {
        for (const double d : {reals[i], reals[i + 1], reals[i]}) {
            ASSERT_EQ(cache.text(Value::real(d)), reference::formatReal(d, '.'));
        }
    }
}

// Where the rounding to 15 digits is closest to going wrong: the doubles next to every power of
// ten (a carry into the next power, the switch to exponent form at 1E-04 and 1E+15) and exact
// ties at the sixteenth digit, which go to the even digit.
std::vector<double> roundingEdges() {
    std::vector<double> v;
    for (int e = -6; e <= 16; ++e) {
        const double power = std::pow(10.0, e);
        for (const double toward : {0.0, 1e300}) {
            double d = power;
            for (int step = 0; step < 40; ++step) {
                d = std::nextafter(d, toward);
                v.push_back(d);
                v.push_back(-d);
            }
        }
        for (const double f : {1 - 6e-16, 1 - 5e-16, 1 - 4e-16, 1 + 4e-16, 1 + 5e-16}) {
            v.push_back(power * f);
        }
    }
    for (long long k = 100'000'000'000'000LL; k < 100'000'000'000'000LL + 500; ++k) {
        v.push_back(static_cast<double>(k) + 0.5);
        v.push_back(static_cast<double>(k * 10 + 5));
        v.push_back(static_cast<double>(k * 10 + 5) / 1024);
        v.push_back(static_cast<double>(k) / 1024 / 1024);
    }
    return v;
}

TEST(ValueTextTest, RealsAtTheRoundingEdgesEqualTheReference) {
    for (const char separator : kSeparators) {
        ValueTextCache cache(separator);
        for (const double d : roundingEdges()) {
            const std::string expected = reference::formatReal(d, separator);
            ASSERT_EQ(formatReal(d, separator), expected) << std::bit_cast<std::uint64_t>(d);
            ASSERT_EQ(cache.text(Value::real(d)), expected);
        }
    }
}

}  // namespace
}  // namespace orvex
