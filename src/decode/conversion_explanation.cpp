// Runs a row's traced conversion and puts its record into words.
#include "decode/conversion_explanation.h"

#include "decode/conversion_trace.h"

namespace orvex {

ConversionExplanation explainConversion(const ParameterRow& row, const FrameBytes& bytes) {
    ConversionExplanation e;
    ConversionTrace trace;
    try {
        // If the conversion throws ScanError, value and result stay empty.
        e.value = row.conversion.traced(TracingBytes(bytes, trace));
        e.result = std::move(trace.result);
        e.resultIsNumber = trace.resultIsNumber;
    } catch (const ScanError& error) {
        e.stop = error.what();
    }
    // The steps recorded before a stop are still moved in, so a stopped explanation shows where it
    // stopped.
    e.steps = std::move(trace.steps);
    return e;
}

std::string ConversionExplanation::text(char decimalSeparator) const {
    std::string t;
    for (const std::string& step : steps) {
        if (!t.empty()) t += "; ";
        t += step;
    }
    // A stopped conversion gives, for example, "byte 5 = …; stopped: reason", or only "stopped:
    // reason" when nothing was read.
    if (!stop.empty()) return t + (t.empty() ? "" : "; ") + "stopped: " + stop;
    if (!result.empty() && !resultIsNumber)
        return t + "; " + result + " = " + value.valueText(decimalSeparator);
    return t + (t.empty() ? "" : " ") + "\u2192 " + value.valueText(decimalSeparator);
}

std::string readsText(const FrameByteSpan& reads) {
    // The bit mask is shown only for a single byte. first 5 with count 4 gives "bytes 5-8".
    if (reads.count > 1) {
        return "bytes " + std::to_string(reads.first) + "-" +
               std::to_string(reads.first + reads.count - 1);
    }
    std::string t = "byte " + std::to_string(reads.first);
    if (reads.mask != 0xFF) t += ", bits 0x" + hexByteText(reads.mask);
    return t;
}

}  // namespace orvex
