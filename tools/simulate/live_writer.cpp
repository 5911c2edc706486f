// Appending at a rate: each line is one write, or in one case out of five two writes a moment
// apart, split anywhere in the line or its CR LF.
#include "simulate/live_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "simulate/line_damage.h"

namespace orvex::simulate {
namespace {

// Checked once per frame at the top of the write loop, so a signal ends the run only after the
// current line has been written.
volatile std::sig_atomic_t stopRequested = 0;  // set by SIGINT and SIGTERM

extern "C" void requestStop(int) {
    stopRequested = 1;
}

// Calls write until the whole buffer is out, retrying when a signal interrupts it; a short write
// advances data and shrinks size, while an error or a zero-byte write returns false and leaves
// errno from that call.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int writeLive(Spacecraft& spacecraft, const LiveOptions& options) {
    const int fd = ::open(options.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n", options.path.c_str(),
                     std::strerror(errno));
        return 4;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Split decisions and damage use separate generators made from the same seed with different
    // masks, so the number of draws damageLine takes never shifts where lines get split.
    Random rng(options.seed ^ 0x5DEECE66DULL);
    Random damageRng(options.seed ^ 0x9E3779B97F4A7C15ULL);
    using Clock = std::chrono::steady_clock;
    // The period of one frame, e.g. rate 4 gives 0.25 s.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / options.rate));
    auto next = Clock::now();
    bool ok = true;
    // With frames at -1, n counting up from 0 never equals it, so only a signal or a failed write
    // ends the loop.
    for (long long n = 0; ok && stopRequested == 0 && n != options.frames; ++n) {
        std::string line = spacecraft.nextLine();
        std::string text;
        // damageLine may put an empty line into text, and it goes out ahead of the damaged one.
        if (options.malformed > 0.0 && damageRng.chance(options.malformed))
            damageLine(line, text, damageRng);
        text += line;
        text += "\r\n";
        if (rng.chance(0.2)) {  // half a line now, the rest a moment later
            // The cut lies between 1 and size-1, so both writes carry at least one byte; it can
            // fall between CR and LF.
            const auto cut =
                static_cast<std::size_t>(rng.integer(1, static_cast<int>(text.size()) - 1));
            ok = writeAll(fd, text.data(), cut);
            std::this_thread::sleep_for(interval / 3);
            ok = ok && writeAll(fd, text.data() + cut, text.size() - cut);
        } else {
            ok = writeAll(fd, text.data(), text.size());
        }
        // next moves by whole intervals from a fixed start, so time spent writing and the split
        // pause does not lower the average rate; when behind, sleep_until returns at once.
        next += interval;
        std::this_thread::sleep_until(next);
    }
    // errno is taken before close, which could overwrite it.
    const int error = ok ? 0 : errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "orvex-simulate: cannot write %s: %s\n", options.path.c_str(),
                     std::strerror(error != 0 ? error : errno));
        return 4;
    }
    return 0;
}

}  // namespace orvex::simulate
