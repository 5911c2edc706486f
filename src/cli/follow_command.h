// orvex-decode COMMAND LOG --follow: prints what the log holds, then every line its growth adds,
// until SIGINT or SIGTERM (status 0) or until the log is deleted (status 2: its name held no
// file through the grace period, kMissingGrace) or cannot be read. A log that shrinks, is
// rewritten or is replaced under its name (rotation) is announced on standard error and printed
// again from its start, as a fresh load of it prints it.
#pragma once

#include <iosfwd>

#include "cli/commands.h"

namespace orvex::cli {

// The commands that can follow a log: frames, timeframes, series, beacons.
bool canFollow(const std::string& command);

// Runs a following command; operands as for the command without --follow.
int followCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace orvex::cli
