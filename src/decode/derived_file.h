// The derived-parameters file: TOML with one [[derived]] table per parameter computed from
// others (index 1000-1999, caption, unit, decimals, expression, max_age), read with toml++. A
// bad entry is reported as FILE:LINE: reason and only that entry is left out; entries that form
// a cycle through their inputs are left out with a problem naming them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/derived_expression.h"
#include "decode/parameter_row.h"

namespace orvex {

inline constexpr ParameterIndex kFirstDerivedIndex = 1000;
inline constexpr ParameterIndex kLastDerivedIndex = 1999;
constexpr bool isDerivedIndex(ParameterIndex index) {
    return index >= kFirstDerivedIndex && index <= kLastDerivedIndex;
}

struct DerivedDefinition {
    ParameterIndex index = 0;
    std::string caption;
    std::string unit;
    int decimals = 4;  // digits after the separator in value texts
    std::string expression;
    double maxAge = 60;  // seconds an input's latest value stays usable
    int line = 0;        // of its [[derived]] in the file
    std::vector<DerivedInput> inputs;

    // The value's text: decimals digits after the separator.
    std::string valueText(double value, char decimalSeparator) const;
};

struct DerivedProblem {
    std::string source;
    int line = 0;
    std::string what;
    // "source:line: what"
    std::string text() const;
};

struct DerivedRead {
    // The usable entries, each after the derived entries it reads (evaluation order).
    std::vector<DerivedDefinition> definitions;
    std::vector<DerivedProblem> problems;
};

// Reads derived-parameter text; source names it in problems.
DerivedRead readDerived(std::string_view text, std::string_view source);
// Reads a derived-parameters file through the bounded reader the limits file uses.
DerivedRead readDerivedFile(const std::string& path);

}  // namespace orvex
