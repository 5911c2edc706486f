// Damaged log lines, for exercising a reader's handling of bad input.
#pragma once

#include <string>

#include "sim_math.h"

namespace orvex::simulate {

// Damages one finished 157-character line (without its line end) the way a faulty receiver
// might: cuts it short, puts a non-hex character or lower-case hex into the byte fields, drops
// the receive time, scatters garbage bytes over it, or writes an empty line to out ahead of it.
void damageLine(std::string& line, std::string& out, Random& rng);

}  // namespace orvex::simulate
