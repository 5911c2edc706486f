// A decoded value and its three text forms: value text, current-value text and series line.
// Values are kept typed and turned into text on demand, so a large log costs memory for what
// was decoded rather than for text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvex {

class Value {
  public:
    enum class Type : std::uint8_t { Empty, Whole, Real, Text, HexByte, HexWord };

    Value() = default;
    static Value whole(std::int64_t v);
    static Value real(double v);
    // A text with static storage (flag words such as "TRUE_", "4-th cy").
    static Value text(const char* staticText);
    // "0x" and two hex digits.
    static Value hexByte(std::uint8_t byte);
    // "0x" and the high byte's then the low byte's hex digits.
    static Value hexWord(std::uint8_t high, std::uint8_t low);

    Type type() const { return type_; }
    bool empty() const { return type_ == Type::Empty; }
    std::int64_t asWhole() const { return whole_; }
    double asReal() const { return real_; }

    // Whole numbers as digits; reals with at most 15 significant digits and the given decimal
    // separator, exponent form below 1E-04 and from 1E+15 on; texts unchanged.
    std::string valueText(char decimalSeparator) const;
    // Exactly two decimals, then every ".00" and ",00" removed; texts stay as they are.
    std::string currentValueText(char decimalSeparator) const;

    friend bool operator==(const Value& a, const Value& b);

  private:
    Type type_ = Type::Empty;
    union {
        std::int64_t whole_ = 0;
        double real_;
        const char* text_;
    };
};

// Value texts for an export that writes millions of them: a real's text (the dear one to write)
// is made once per distinct value; a log's readings repeat few distinct values.
class ValueTextCache {
  public:
    explicit ValueTextCache(char decimalSeparator) : separator_(decimalSeparator) {}
    // Valid until the next call.
    std::string_view text(const Value& v);

  private:
    char separator_;
    std::string scratch_;
    std::unordered_map<std::uint64_t, std::string> reals_;
};

std::string formatReal(double v, char decimalSeparator);
std::string formatTwoDecimals(double v, char decimalSeparator);
// Every ".00" and ",00" removed.
std::string removeZeroDecimals(std::string text);

// Reads a value text as a number the way the chart and the cube do: leading blanks skipped,
// optional sign, digits with at most one decimal separator, optional exponent; stops at the first
// character that cannot continue the number; no number gives 0.
double readValueNumber(std::string_view text, char decimalSeparator);

// time label + " UTC:   " + value text + " " + unit
std::string seriesLine(std::string_view timeLabel, std::string_view valueText,
                       std::string_view unit);

}  // namespace orvex
