// The headless command-line tool over the core: loads a log exactly as the window's "Open" does
// and prints what the window would show.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvex::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kUsage = 1;
inline constexpr int kNotLoadable = 2;
inline constexpr int kScanStopped = 3;
inline constexpr int kNotWritable = 4;
inline constexpr int kOutOfLimits = 5;  // limits: some value is out of its limits

// What becomes of the loaded log when a command is done. A process about to end need not free
// a store of gigabytes page by page: the system takes all of it back at once.
enum class Teardown { Free, LeaveToExit };

// Runs one command line (without the program name); returns the exit status.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        Teardown teardown = Teardown::Free);

std::string usage();

}  // namespace orvex::cli
