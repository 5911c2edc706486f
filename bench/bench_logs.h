// Input logs of the benchmarks: generated once by orvex-simulate and cached on disk.
#pragma once

#include <cstddef>
#include <string>

namespace orvex::bench {

// The path of a simulated log of the given number of frames, generated on first use into
// ${TMPDIR:-/tmp}/orvex-bench/frames-N.log and regenerated when the simulator is newer than it.
// Throws std::runtime_error when the log cannot be made.
const std::string& simulatedLog(std::size_t frames);

// A fresh empty folder under ${TMPDIR:-/tmp}/orvex-bench for files a benchmark writes.
std::string scratchFolder(const std::string& name);

}  // namespace orvex::bench
