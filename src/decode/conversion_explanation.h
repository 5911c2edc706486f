// A parameter's value in one frame with the arithmetic behind it, taken from the row's own
// conversion run through the tracing byte reader (see conversion_trace.h).
#pragma once

#include <string>
#include <vector>

#include "decode/parameter_row.h"
#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex {

struct ConversionExplanation {
    Value value;                     // empty when the conversion stopped
    std::vector<std::string> steps;  // byte reads, intermediate results, comparisons
    std::string result;              // the value's expression; empty for a constant
    bool resultIsNumber = false;     // the value is a number read or computed before
    std::string stop;                // why the conversion stopped (a counter out of range)

    // "byte 11 = 0xE5 = 229; 229 × 0.018 − 0.0668 = 4.0552"; a value taken unchanged ends in
    // " → value", a stopped conversion in its reason.
    std::string text(char decimalSeparator) const;
};

ConversionExplanation explainConversion(const ParameterRow& row, const FrameBytes& bytes);

// "byte 11", "bytes 5-8", "byte 9, bits 0x80".
std::string readsText(const FrameByteSpan& reads);

}  // namespace orvex
