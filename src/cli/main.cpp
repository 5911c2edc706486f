// orvex-decode: decode ORVEX-1 telemetry logs from the command line.
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/output.h"
#include "export/file_replace.h"

int main(int argc, char** argv) {
    orvex::cli::holdClosedStandardDescriptors();
    try {
        // Unsynchronised streams are only faster; under a tight memory limit their buffers may
        // not be had, and the synchronised ones do as well.
        std::ios::sync_with_stdio(false);
    } catch (const std::bad_alloc&) {
    }
    orvex::removeTemporaryOnSignals();
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const int status = orvex::cli::runToDescriptor(args, STDOUT_FILENO, std::cerr,
                                                       orvex::cli::Teardown::LeaveToExit);
        std::cerr.flush();
        return status;
    } catch (const std::bad_alloc&) {
        // Memory that runs out before a log is being loaded (the load reports its own).
        static const char message[] = "orvex-decode: Not enough memory to start\n";
        static_cast<void>(!write(STDERR_FILENO, message, sizeof message - 1));
        return 2;
    }
}
