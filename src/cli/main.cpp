// orvex-decode: decode ORVEX-1 telemetry logs from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "export/file_replace.h"

int main(int argc, char** argv) {
    orvex::cli::holdClosedStandardDescriptors();
    std::ios::sync_with_stdio(false);
    orvex::removeTemporaryOnSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = orvex::cli::runToDescriptor(args, STDOUT_FILENO, std::cerr,
                                                   orvex::cli::Teardown::LeaveToExit);
    std::cerr.flush();
    return status;
}
