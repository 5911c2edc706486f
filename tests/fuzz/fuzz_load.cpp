// Arbitrary bytes as a telemetry log: load them, then select every parameter in turn.
//
// Checks: a log loads exactly when it holds a non-empty line with a receive time; the same bytes
// read from standard input (a pipe) give the same frames as the file; every non-empty line is
// stored in file order, followed by " #" and a 19-character frame time text; every frame has its
// table row; a selection (by the literal scans, or reading the loaded state) either fills one
// series line per frame of its packet or stops with a scan error that names a stored frame; the
// decode-all pass of the load leaves the state that the literal scans of every index in turn
// leave.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/packet_decoder.h"
#include "fuzz_support.h"
#include "ingest/clock_reference.h"
#include "scan_reference.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace {

using namespace orvex;
using fuzz::check;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// DD.MM.YYYY hh:mm:ss
bool looksLikeFrameTime(std::string_view text) {
    static constexpr std::string_view kPattern = "00.00.0000 00:00:00";
    if (text.size() != kPattern.size()) return false;
    for (std::size_t k = 0; k < kPattern.size(); ++k) {
        if (kPattern[k] == '0' ? !isDigit(text[k]) : text[k] != kPattern[k]) return false;
    }
    return true;
}

std::size_t framesOfPacket(const Session& session, const PacketFamily& decoder) {
    std::size_t count = 0;
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        if (session.frames.hasPacket(i, decoder.packetType, decoder.packetSubtype)) ++count;
    }
    return count;
}

void checkStoredFrames(const Session& session, std::string_view log, const LoadResult& result) {
    const std::vector<std::string_view> lines = fuzz::nonEmptyLines(log);
    const bool anyReceiveTime = std::any_of(lines.begin(), lines.end(), [](std::string_view l) {
        return receiveTimeNumber(l).has_value();
    });
    check(result.ok == anyReceiveTime, "load succeeded without a receive time or failed with one",
          result.error);
    if (!result.ok) return;
    const std::size_t n = session.frames.count();
    check(n == lines.size(), "frame count differs from the non-empty lines");
    check(result.report.frames == n, "reported frame count differs from the store");
    check(session.table.rowCount() == n, "decoded table has not one row per frame");
    for (std::size_t i = 1; i <= n; ++i) {
        const FrameLineText storedText = session.frames.line(i);
        const std::string_view stored = storedText.view();
        const std::string_view raw = lines[i - 1];
        check(stored.size() == raw.size() + 2 + 19, "stored frame has the wrong length", stored);
        check(stored.substr(0, raw.size()) == raw, "stored frame does not begin with its line",
              stored);
        check(stored.substr(raw.size(), 2) == " #", "stored frame lacks \" #\"", stored);
        check(looksLikeFrameTime(stored.substr(raw.size() + 2)), "bad frame time text", stored);
    }
}

template <typename Select>
void select(Session& session, ParameterIndex index, Select selectIndex) {
    const PacketFamily* decoder = decoderFor(index);
    try {
        selectIndex(session, index);
    } catch (const ScanError& e) {
        check(e.frame() >= 1 && e.frame() <= session.frames.count(),
              "scan error names no stored frame", e.what());
        return;
    }
    if (decoder == nullptr) return;
    const WindowModel& c = session.model;
    check(c.seriesLines.size() == c.seriesValues.size(),
          "series lines and value texts differ in number");
    check(c.seriesLines.size() == framesOfPacket(session, *decoder),
          "a completed scan missed frames of its packet");
    check(c.seriesCount == c.seriesLines.size(), "series line count is wrong");
}

}  // namespace

// The bytes through a pipe on standard input ("-") load as the file did. Inputs stay below a
// pipe's buffer (64 KiB), so they are written whole before the read. A user whose pipes hold
// more than the system allows gets pipes of one page: an input that does not fit then goes
// unchecked here rather than block the write for ever.
void checkStandardInput(std::string_view log, const Session& fromFile, const LoadResult& result) {
    if (log.size() >= 60000) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    if (::write(fds[1], log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    const LoadResult piped = loadFrames("-", 0);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::clearerr(stdin);
    check(piped.ok == result.ok, "standard input and file disagree on loading", piped.error);
    if (!piped.ok) return;
    check(piped.frames.count() == fromFile.frames.count(), "standard input frame count differs");
    for (std::size_t i = 1; i <= piped.frames.count(); ++i) {
        check(piped.frames.line(i).view() == fromFile.frames.line(i).view(),
              "standard input frame differs");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view log = fuzz::asText(data, size);
    const std::string path = fuzz::writeScratchFile("input.log", log);
    Session loaded;
    const LoadResult result = openLog(loaded, path);
    checkStoredFrames(loaded, log, result);
    checkStandardInput(log, loaded, result);
    if (result.ok) {
        // The same frames selected index by index by the literal scans, as the decode-all pass
        // stands for.
        Session selected;
        selected.frames = loaded.frames;
        selected.logPath = loaded.logPath;
        selected.table.reset(selected.frames);
        for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
            select(selected, index, orvex::test::selectByScanning);
        }
        fuzz::checkSameState(selected, loaded, "the loaded log");
        // Selections of the loaded log read the pass's state, under the same checks.
        for (ParameterIndex index = kFirstIndex; index <= kLastIndex; ++index) {
            select(loaded, index, selectParameter);
        }
    }
    fuzz::emptyScratchFolder();
    return 0;
}
