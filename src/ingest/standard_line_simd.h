// The standard-line reader for processors with AVX2: every line of a log goes through it, so it
// checks and converts the 157 characters in 16-byte vectors with byte shuffles. Used by
// readStandardLine when the processor has them; the portable reader gives the same answers.
#pragma once

#include "ingest/frame_line.h"

namespace orvex::simd {

// True when the processor this runs on can run readStandardText.
bool standardTextReaderAvailable();

// Reads the 157 characters at text as a standard line into out; false when they are not one
// (out is then unspecified). Only where standardTextReaderAvailable().
bool readStandardText(const char* text, StandardLine& out);

}  // namespace orvex::simd
