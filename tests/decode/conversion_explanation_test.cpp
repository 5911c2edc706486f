// The explanation of a value is the value's own arithmetic: reading its expression back with a
// small independent evaluator gives the value bit for bit, and every byte it quotes is the
// frame's. Checked for every parameter on the simulator's sample log and on random frames.
#include "decode/conversion_explanation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "decode/limits.h"
#include "decode/packet_decoder.h"
#include "decoder_test_support.h"
#include "ingest/frame_store.h"

namespace orvex {
namespace {

// Numbers, + − × / ^ >> & and parentheses, binding as C++ binds them.
class ExpressionReader {
  public:
    // A recursive-descent parser in which each precedence level calls the next tighter one: &
    // (loosest), then >>, then + and −, then × and /, then ^, then primary. Minus is U+2212, so an
    // ASCII '-' stays part of a number, as in "(-200)".
    explicit ExpressionReader(std::string text) : text_(std::move(text)) {}

    // Failures are recorded with EXPECT so the test keeps going, and read also flags any text left
    // after the expression.
    double read() {
        const double v = bitAnd();
        skipBlanks();
        EXPECT_EQ(pos_, text_.size()) << "unread rest in " << text_;
        return v;
    }

  private:
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    bool take(std::string_view token) {
        skipBlanks();
        // Tokens are matched as byte prefixes, which lets the multi-byte UTF-8 signs × and − work
        // as tokens.
        if (std::string_view(text_).substr(pos_).starts_with(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    // The cast truncates toward zero; the bit operators work on these integers and the result goes
    // back to double.
    static std::int64_t whole(double v) { return static_cast<std::int64_t>(v); }
    double bitAnd() {
        double v = shift();
        while (take("&")) v = static_cast<double>(whole(v) & whole(shift()));
        return v;
    }
    double shift() {
        double v = sum();
        while (take(">>")) v = static_cast<double>(whole(v) >> whole(sum()));
        return v;
    }
    double sum() {
        double v = product();
        for (;;) {
            if (take("+")) {
                v = v + product();
            } else if (take("\u2212")) {
                v = v - product();
            } else {
                return v;
            }
        }
    }
    double product() {
        double v = power();
        for (;;) {
            if (take("\u00D7")) {
                v = v * power();
            } else if (take("/")) {
                v = v / power();
            } else {
                return v;
            }
        }
    }
    double power() {
        const double v = primary();
        // Only one ^ is taken and its right side is a primary, so an exponent must be a plain
        // number or in parentheses.
        return take("^") ? std::pow(v, primary()) : v;
    }
    double primary() {
        if (take("(")) {
            const double v = bitAnd();
            EXPECT_TRUE(take(")")) << text_;
            return v;
        }
        skipBlanks();
        char* end = nullptr;
        // strtod accepts an optional sign, so "-200" is read as one number. When nothing parses,
        // end equals the start, pos_ stays where it was and the failure is recorded.
        const double v = std::strtod(text_.c_str() + pos_, &end);
        EXPECT_NE(end, text_.c_str() + pos_) << "no number at " << pos_ << " in " << text_;
        pos_ = static_cast<std::size_t>(end - text_.c_str());
        return v;
    }

    std::string text_;
    std::size_t pos_ = 0;
};

double numberAt(const std::string& text) {
    // Only the leading number counts; any text after it, such as ", which is not 0 → OBC-2", is
    // ignored.
    return std::strtod(text.c_str(), nullptr);
}

// "byte 11 = 0xE5 = 229" and "bytes 5-8 little-endian = 0x0001E240 = 123456" quote the frame.
void expectQuotedBytes(const std::string& step, const FrameBytes& bytes) {
    int first = 0;
    int last = 0;
    char hex[17] = {};
    // %2s reads the two hex digits after "0x", and they must equal hexByteText of that frame byte.
    if (std::sscanf(step.c_str(), "byte %d = 0x%2s", &first, hex) == 2 &&
        !step.starts_with("bytes")) {
        EXPECT_EQ(hex, hexByteText(bytes.raw(first))) << step;
        return;
    }
    ASSERT_EQ(std::sscanf(step.c_str(), "bytes %d-%d", &first, &last), 2) << step;
    const bool little = step.find("little-endian") != std::string::npos;
    std::string expected;
    // Little-endian puts each later byte in front: 40 E2 01 00 at bytes 9–12 builds 40, E240,
    // 01E240 and then 0001E240, matching the quoted 0x0001E240.
    for (int n = first; n <= last; ++n) {
        expected =
            little ? hexByteText(bytes.raw(n)) + expected : expected + hexByteText(bytes.raw(n));
    }
    // The assembled hex must sit between "= 0x" and " = ", so a match elsewhere in the step does
    // not count.
    EXPECT_NE(step.find("= 0x" + expected + " = "), std::string::npos) << step;
}

// Recomputes the value from the explanation's numbers.
void expectExplained(const ParameterRow& row, const FrameBytes& bytes) {
    SCOPED_TRACE("index " + std::to_string(row.index));
    const ConversionExplanation e = explainConversion(row, bytes);
    Value value;
    // When the conversion throws ScanError, the explanation's stop text must be the error message,
    // and nothing else is checked for that row.
    try {
        value = row.convert(bytes);
    } catch (const ScanError& error) {
        EXPECT_EQ(e.stop, error.what());
        return;
    }
    // Value equality is exact, so the explanation and the conversion must agree bit for bit.
    ASSERT_EQ(e.value, value);
    ASSERT_FALSE(e.steps.empty());
    for (const std::string& step : e.steps) {
        if (step.starts_with("byte")) {
            expectQuotedBytes(step, bytes);
        } else if (const std::size_t eq = step.find(" = "); eq != std::string::npos) {
            EXPECT_EQ(ExpressionReader(step.substr(0, eq)).read(), numberAt(step.substr(eq + 3)))
                << step;
        }
    }
    const std::optional<double> number = limitNumber(value);
    // When the explanation gives a final expression, the value must have a limit number and the
    // expression must evaluate to exactly that number.
    if (!e.result.empty()) {
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(ExpressionReader(e.result).read(), *number) << e.result;
    }
    // The full text must end with the value's own text, as in "… = 4.0552".
    EXPECT_TRUE(e.text('.').ends_with(value.valueText('.'))) << e.text('.');
}

void expectFrameExplained(const PacketFamily& family, const FrameBytes& bytes) {
    for (const ParameterRow& row : family.rows) expectExplained(row, bytes);
}

TEST(ConversionExplanation, RecomputesEveryValueOfTheSampleLog) {
    std::ifstream in(std::string(ORVEX_SAMPLES_DIR) + "/orvex1-sample.log");
    ASSERT_TRUE(in);
    std::size_t explained = 0;
    for (std::string line; std::getline(in, line);) {
        for (const PacketFamily* family : packetDecoders()) {
            if (!hasPacket(line, family->packetType, family->packetSubtype)) continue;
            expectFrameExplained(*family, parseFrameBytes(line));
            explained += family->rows.size();
        }
    }
    // Fails if the sample log matches no family, which would otherwise pass with nothing checked.
    EXPECT_GT(explained, 10000u);
}

TEST(ConversionExplanation, RecomputesEveryValueOfRandomFrames) {
    // A fixed seed gives the same frames on every run.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const PacketFamily* family : packetDecoders()) {
        for (int frame = 0; frame < 300; ++frame) {
            FrameBytes bytes;
            // Every fourth frame is mostly zeros, to reach the branches for zero readings.
            for (int n = 1; n <= FrameBytes::kCount; ++n) {
                bytes.set(
                    n, static_cast<std::uint8_t>(frame % 4 == 0 && n % 3 != 0 ? 0 : byte(random)));
            }
            expectFrameExplained(*family, bytes);
        }
    }
}

struct WrittenOut {
    ParameterIndex index;
    test::Bytes bytes;
    std::string text;
};

TEST(ConversionExplanation, TextsOfEachKindOfConversion) {
    // One case for each kind of conversion: linear scale, zero reading, threshold, bit flag, mask,
    // hex from two bytes, counter overflow stop, signed big-endian word and 32-bit little-endian
    // counter.
    const std::vector<WrittenOut> cases = {
        {33, {{11, 0xE5}}, "byte 11 = 0xE5 = 229; 229 \u00D7 0.018 \u2212 0.0668 = 4.0552"},
        {34, {{16, 0}}, "byte 16 = 0x00 = 0; 0 is 0 \u2192 0"},
        {290, {{13, 240}}, "byte 13 = 0xF0 = 240; 240 is not below 230 \u2192 240"},
        {305, {{9, 0x80}}, "byte 9 = 0x80 = 128; (128 >> 7) & 1 = 1, which is not 0 \u2192 OBC-2"},
        {337, {{18, 0x14}}, "byte 18 = 0x14 = 20; 20 & 15 = 4, which is 4 \u2192 4-th cy"},
        {332, {{13, 0x34}, {14, 0x12}}, "byte 13 = 0x34 = 52; byte 14 = 0x12 = 18 \u2192 0x1234"},
        {333,
         {{15, 0x01}, {16, 0x80}},
         "stopped: 16-bit counter 32769 at bytes 15-16 exceeds 32767"},
        {144,
         {{25, 0xFF}, {26, 0x38}},
         "bytes 25-26 big-endian, signed = 0xFF38 = -200; (-200) \u00D7 0.8069 + 3120 = 2958.62"},
        {289,
         {{9, 0x40}, {10, 0xE2}, {11, 0x01}},
         "bytes 9-12 little-endian = 0x0001E240 = 123456 \u2192 123456"},
    };
    for (const WrittenOut& c : cases) {
        const ConversionExplanation e =
            explainConversion(*parameterRow(c.index), test::frameWith(c.bytes));
        EXPECT_EQ(e.text('.'), c.text) << "index " << c.index;
    }
}

}  // namespace
}  // namespace orvex
