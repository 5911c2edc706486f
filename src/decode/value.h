// A decoded value and its three text forms: value text, current-value text and series line.
// Values are kept typed and turned into text on demand, so a large log costs memory for what
// was decoded rather than for text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    const char* asText() const { return text_; }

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

// The longest valueText of a number: a sign, 15 digits, the separator and "E-308", or a whole
// number's sign and 19 digits.
inline constexpr std::size_t kNumberTextMax = 24;

// Writes valueText of a real into out (kNumberTextMax bytes at least) without allocating;
// returns the end of the text.
char* writeRealText(double v, char decimalSeparator, char* out);

// Value texts for an export that writes millions of them, made without allocating: a real's
// text (the dear one to write) is kept in a small direct-mapped cache, since a log's readings
// repeat few distinct values; the others are written into a buffer of the cache.
class ValueTextCache {
  public:
    explicit ValueTextCache(char decimalSeparator);
    char separator() const { return separator_; }
    // Valid until the next call.
    std::string_view text(const Value& v);

  private:
    struct Slot {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;  // 0: never filled (a real's text is never empty)
        char text[kNumberTextMax + 7];
    };
    static constexpr unsigned kSlotBits = 12;

    char separator_;
    char scratch_[kNumberTextMax];
    std::unique_ptr<Slot[]> slots_;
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
