/*
 * Pins the text forms of decoded values: valueText for reals, whole numbers, texts and hex bytes,
 * and currentValueText with two decimals and zero decimals dropped. It also checks readValueNumber
 * reading a leading number and seriesLine joining time, value and unit. Each real case is checked
 * with both '.' and ',' as the decimal separator.
 */
#include "decode/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex {
namespace {

TEST(ValueText, RealsUseFifteenSignificantDigitsAndExponentsOnlyAtTheExtremes) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    // Fifteen significant digits hide binary error: 0.1 + 0.2 is 0.30000000000000004 and prints
    // 0.3. Exponent form starts below 1E-04 and at 1E+15, with at least two exponent digits, and
    // negative zero prints 0.
    const std::vector<Case> cases = {
        {220 * 0.018 - 0.0668, "3.8932", "3,8932"},
        {-0.5714285714285714, "-0.571428571428571", "-0,571428571428571"},
        {(100 - 230) / 1.75, "-74.2857142857143", "-74,2857142857143"},
        {199.0234375, "199.0234375", "199,0234375"},
        {0.0001, "0.0001", "0,0001"},
        {3e-6, "3E-06", "3E-06"},
        {1.5e-5, "1.5E-05", "1,5E-05"},
        {1e15, "1E+15", "1E+15"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {-50.0, "-50", "-50"},
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {0.1 + 0.2, "0.3", "0,3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Value::real(c.value).valueText('.'), c.point) << c.point;
        EXPECT_EQ(Value::real(c.value).valueText(','), c.comma) << c.comma;
    }
}

TEST(ValueText, WholeNumbersTextsAndStatusWords) {
    EXPECT_EQ(Value::whole(-32768).valueText('.'), "-32768");
    EXPECT_EQ(Value::whole(2147483647).valueText(','), "2147483647");
    EXPECT_EQ(Value::text("4-th cy").valueText('.'), "4-th cy");
    EXPECT_EQ(Value::hexByte(0x0A).valueText('.'), "0x0A");
    EXPECT_EQ(Value::hexWord(0xA0, 0x05).valueText('.'), "0xA005");
    EXPECT_EQ(Value().valueText('.'), "");
}

TEST(CurrentValueText, TwoDecimalsThenZeroDecimalsRemoved) {
    struct Case {
        Value value;
        char separator;
        const char* expected;
    };
    // The value is first fixed at two decimals, then a tail of zero decimals is cut. So 0.001
    // gives 0.00 and then 0, and 1200.004 gives 1200,00 and then 1200, while -1.50 keeps its
    // nonzero tail.
    const std::vector<Case> cases = {
        {Value::whole(12), '.', "12"},
        {Value::real(3.141), '.', "3.14"},
        {Value::real(-1.5), '.', "-1.50"},
        {Value::real(0.001), '.', "0"},
        {Value::real(1200.004), ',', "1200"},
        {Value::real(3.8932), ',', "3,89"},
        {Value::real(0.125), '.', "0.13"},  // an exact half rounds away from zero
        {Value::real(-0.125), '.', "-0.13"},
        {Value::real(2.675), '.', "2.67"},  // 2.675 is just below the half in binary
        {Value::real(1e15), '.', "1000000000000000"},
        {Value::text("TRUE_"), '.', "TRUE_"},
        {Value::hexWord(0x12, 0x34), '.', "0x1234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.currentValueText(c.separator), c.expected) << c.expected;
    }
    // Zero tails after both '.' and ',' are removed wherever they occur in the text.
    EXPECT_EQ(removeZeroDecimals("1.00,00x.00"), "1x");
}

TEST(ReadValueNumber, ReadsALeadingNumberLikeTheChartDoes) {
    struct Case {
        const char* text;
        char separator;
        double expected;
    };
    // Reading stops at the first character that cannot continue the number. The wrong separator
    // ends it, so 3,8932 with '.' reads 3, and 0xA005 reads only its 0. A bare E is not an
    // exponent, and leading spaces and a trailing unit are skipped.
    const std::vector<Case> cases = {
        {"3.8932", '.', 3.8932},
        {"3,8932", ',', 3.8932},
        {"3,8932", '.', 3},
        {"  -12.5 V", '.', -12.5},
        {"1.5E-05", '.', 1.5e-5},
        {"1E+15", '.', 1e15},
        {"0xA005", '.', 0},
        {"TRUE_", '.', 0},
        {"", '.', 0},
        {"2E", '.', 2},
        {"1.2.3", '.', 1.2},
        {"+7", '.', 7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(readValueNumber(c.text, c.separator), c.expected) << c.text;
    }
}

TEST(SeriesLine, TimeLabelValueAndUnit) {
    // The time gets a UTC suffix, a colon and three spaces; an empty unit still leaves its
    // separating space.
    EXPECT_EQ(seriesLine("17.03.2012 10:00:00", "3.8932", "V"),
              "17.03.2012 10:00:00 UTC:   3.8932 V");
    EXPECT_EQ(seriesLine("17.03.2012 10:00:00", "0x0A", ""), "17.03.2012 10:00:00 UTC:   0x0A ");
}

}  // namespace
}  // namespace orvex
