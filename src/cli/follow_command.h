// orvex-decode COMMAND LOG --follow: prints what the log holds, then every line its growth adds,
// until SIGINT or SIGTERM (status 0) or until the log is deleted (status 2).
#pragma once

#include <iosfwd>

#include "cli/commands.h"

namespace orvex::cli {

// The commands that can follow a log: frames, timeframes, series, beacons.
bool canFollow(const std::string& command);

// Runs a following command; operands as for the command without --follow.
int followCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace orvex::cli
