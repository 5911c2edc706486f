// Helpers shared by the libFuzzer targets: a scratch folder per process, the raw lines of a log
// as the loader splits them, and a check that stops the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {
struct Session;
}

namespace orvex::fuzz {

// Prints what went wrong and aborts, so libFuzzer records the input as a crash.
[[noreturn]] void fail(std::string_view what, std::string_view detail = {});

inline void check(bool condition, std::string_view what, std::string_view detail = {}) {
    if (!condition) fail(what, detail);
}

// A folder of its own for this process, below $TMPDIR (or /tmp), removed with its content at
// exit. Created on first use.
const std::string& scratchFolder();
// Removes every entry of the scratch folder, keeping the folder.
void emptyScratchFolder();
// Writes bytes to a file of the scratch folder and returns its path.
std::string writeScratchFile(std::string_view name, std::string_view bytes);
// The whole content of a file; aborts when it cannot be read.
std::string readWholeFile(const std::string& path);

// The non-empty lines of a log, split at CR, CR LF and LF like the loader does.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

// The decode-all pass promises the state of selecting every index from 1 to 363 in turn:
// aborts unless both sessions hold the same table, current values, lists, chart, scroll bar and
// cube. The clock offset is not compared (a load sets it before either runs).
void checkSameState(const Session& selected, const Session& decoded, std::string_view context);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace orvex::fuzz
