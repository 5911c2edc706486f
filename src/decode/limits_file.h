// The limits file: TOML with one table per parameter index ([33] then red_low = 3.3, ...), read
// with toml++. The program ships data/limits.toml (compiled in); a user file overrides it entry
// by entry, and an empty table ([33] with no keys) removes a shipped entry. A file with any
// problem is not used at all: the shipped limits stay, and the problems say file, line, column
// and what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decode/limits.h"

namespace orvex {

struct LimitsProblem {
    std::string source;
    int line = 0;
    int column = 0;
    std::string what;

    // "source:line:column: what"
    std::string text() const;
};

struct LimitsRead {
    LimitSet limits;  // every entry read; meaningful only without problems
    std::vector<LimitsProblem> problems;
};

// The kind of values a parameter row gives, judged by its conversion of an all-zero frame.
Value::Type valueTypeOf(const ParameterRow& row);
// The whole text of a settings file (limits, derived parameters), read through the input gate:
// false with the reason (without the path) when it is refused or cannot be read.
bool readSettingsText(const std::string& path, std::string& text, std::string& reason);

// Reads limits text; source names it in problems.
LimitsRead readLimits(std::string_view text, std::string_view source);
// Reads a limits file.
LimitsRead readLimitsFile(const std::string& path);

// The text of data/limits.toml as built into the program.
std::string_view shippedLimitsText();
// The shipped limits, read once.
const LimitSet& shippedLimits();

struct LimitsLoad {
    LimitSet limits;
    // Empty, or the problems of the user file, one a line, ending with the note that the
    // shipped limits are used.
    std::string message;
};

// The shipped limits overridden by the user file (none when userFile is empty).
LimitsLoad loadLimits(const std::string& userFile);

}  // namespace orvex
