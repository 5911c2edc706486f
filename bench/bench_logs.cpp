// Generates and caches the simulated logs the benchmarks read.
#include "bench_logs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#ifndef ORVEX_SIMULATE_PATH
#error "ORVEX_SIMULATE_PATH must name the orvex-simulate binary"
#endif

namespace orvex::bench {
namespace {

namespace fs = std::filesystem;

// A fixed seed, so every log of a given frame count comes out the same from run to run.
constexpr const char* kSeed = "1";

fs::path cacheFolder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path folder = fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "orvex-bench";
    fs::create_directories(folder);
    return folder;
}

// Wraps text in single quotes for the shell std::system starts; each embedded quote becomes '\''
// (close, escaped quote, reopen), so a'b turns into 'a'\''b'.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

bool upToDate(const fs::path& log, const fs::path& simulator) {
    std::error_code ec;
    // A missing or empty log counts as stale.
    if (!fs::is_regular_file(log, ec) || fs::file_size(log, ec) == 0 || ec) return false;
    const auto logTime = fs::last_write_time(log, ec);
    if (ec) return false;
    const auto simTime = fs::last_write_time(simulator, ec);
    // If the simulator's time cannot be read, the existing log is kept.
    return ec || simTime <= logTime;
}

void generate(const fs::path& log, std::size_t frames) {
    const fs::path simulator = ORVEX_SIMULATE_PATH;
    if (upToDate(log, simulator)) return;
    // The simulator writes beside the log and the result is renamed only after a clean exit, so a
    // failed run never leaves a file that upToDate would accept.
    const fs::path partial = log.string() + ".partial";
    const std::string command = quoted(simulator.string()) + " --frames " + std::to_string(frames) +
                                " --seed " + kSeed + " --output " + quoted(partial.string());
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("orvex-simulate failed: " + command);
    }
    fs::rename(partial, log);
}

}  // namespace

const std::string& simulatedLog(std::size_t frames) {
    // Map nodes never move, so the returned references stay valid while more sizes are added.
    static std::map<std::size_t, std::string> logs;
    auto found = logs.find(frames);
    if (found != logs.end()) return found->second;
    const fs::path log = cacheFolder() / ("frames-" + std::to_string(frames) + ".log");
    generate(log, frames);
    return logs.emplace(frames, log.string()).first->second;
}

std::string scratchFolder(const std::string& name) {
    const fs::path folder = cacheFolder() / name;
    // Drops earlier contents so each call starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

}  // namespace orvex::bench
