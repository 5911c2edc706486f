// orvex-decode: decode ORVEX-1 telemetry logs from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = orvex::cli::run(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
