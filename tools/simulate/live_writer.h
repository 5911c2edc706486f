// Live mode of the simulator: appends the log to a file at a steady rate, as a receiver does
// during a pass, sometimes in two writes for one line, so that a reader meets half-written lines.
#pragma once

#include <cstdint>
#include <string>

#include "simulate/spacecraft.h"

namespace orvex::simulate {

struct LiveOptions {
    std::string path;        // appended to; created when missing
    double rate = 1.0;       // frames a second
    long long frames = -1;   // how many; -1 until interrupted
    double malformed = 0.0;  // share of damaged lines
    std::uint64_t seed = 1;
};

// Writes until the frames are written or SIGINT/SIGTERM arrives; returns the exit status.
int writeLive(Spacecraft& spacecraft, const LiveOptions& options);

}  // namespace orvex::simulate
