// orvex-decode: decode ORVEX-1 telemetry logs from the command line.
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/output.h"
#include "export/file_replace.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_LEAK_CHECKED 1
#endif

namespace {

// Ends the process once standard output is written, closed and its errors told, and standard
// error flushed. What an ordinary return would still do is free what the system takes back at
// once anyway (the loaded log's columns, which run leaves to the exit here) and run the static
// destructors, none of which writes anything. Under AddressSanitizer the leak checker runs at
// exit and would count the left store as lost: there the ordinary exit stays.
[[noreturn]] void leave(int status) {
#ifdef ORVEX_LEAK_CHECKED
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

// Grows the main thread's stack by this much now, while address space is still to be had. Under a
// tight address-space limit the heap can take the last of it; raising "not enough memory" then
// needs stack for the unwinder, and a stack that cannot grow ends the process by a signal.
[[gnu::noinline]] void reserveStack() {
    constexpr std::size_t kHeadroom = 256 * 1024;
    char room[kHeadroom];
    for (std::size_t at = 0; at < kHeadroom; at += 4096) room[at] = 0;
    asm volatile("" : : "r"(room) : "memory");  // the touches are kept
}

}  // namespace

int main(int argc, char** argv) {
    reserveStack();
    orvex::cli::holdClosedStandardDescriptors();
    // Past a file-size limit a write fails with its error, which is reported and leaves no
    // temporary file behind, instead of the signal ending the process in the middle of a write.
    std::signal(SIGXFSZ, SIG_IGN);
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
        leave(status);
    } catch (const std::bad_alloc&) {
        // Memory that runs out before a log is being loaded (the load reports its own).
        static const char message[] = "orvex-decode: Not enough memory to start\n";
        static_cast<void>(!write(STDERR_FILENO, message, sizeof message - 1));
        return 2;
    }
}
