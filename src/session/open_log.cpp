// Load, commit, decode.
#include "session/open_log.h"

#include <new>

#include "session/decode_all.h"
#include "session/session.h"

namespace orvex {

void dropLog(Session& session) {
    const auto keep = session.model.rangeWarning;
    const auto progress = session.model.progressChanged;
    const char separator = session.decimalSeparator;
    DerivedParameters derived = std::move(session.derived);  // a setting, as the separator is
    const std::uint64_t revision = session.revision;
    session = Session{};
    session.revision = revision;
    session.model.rangeWarning = keep;
    session.model.progressChanged = progress;
    session.decimalSeparator = separator;
    session.derived = std::move(derived);
    updateDerived(session, true);
    noteRebuilt(session);
}

namespace {

void commit(Session& session, LoadResult& result, const std::string& path, DecodedLog decoded);

void outOfMemory(LoadResult& result, const std::string& path, std::size_t frames) {
    result.ok = false;
    result.error =
        "Not enough memory to load " + path + " (" + std::to_string(frames) + " frames read)";
}

}  // namespace

LoadResult openLog(Session& session, const std::string& path, const LoadHooks& hooks) {
    LoadResult result = openLoaded(session, loadFrames(path, session.clockOffset, hooks), path);
    if (result.ok) session.archive = {};
    return result;
}

LoadResult openLoaded(Session& session, LoadResult result, const std::string& path) {
    if (!result.ok) return result;
    DecodedLog decoded;
    try {  // decoded aside, so that running out of memory leaves the loaded log as it was
        decoded = decodeWithProgress(session.model, result.frames, result.clockOffset);
    } catch (const std::bad_alloc&) {
        session.model.setProgress(0);
        outOfMemory(result, path, result.frames.count());
        return result;
    }
    const std::size_t frames = result.frames.count();
    try {
        commit(session, result, path, std::move(decoded));
    } catch (const std::bad_alloc&) {
        // The lists did not fit after the old log was let go: better no log than half of one.
        dropLog(session);
        outOfMemory(result, path, frames);
    }
    return result;
}

namespace {

// Puts the loaded frames and what the decode pass found into the session.
void commit(Session& session, LoadResult& result, const std::string& path, DecodedLog decoded) {
    session.follow.reset();  // a log opened plainly is not followed
    session.selected = 0;    // nor are the user's selections followed in it
    session.frames = std::move(result.frames);
    session.clockOffset = result.clockOffset;
    session.logPath = path;
    WindowModel& m = session.model;
    m.frameCount = session.frames.count();
    m.beaconLines.release();  // a new log starts its beacon list afresh
    m.timeFrameLines.release();
    applyDecoded(session, std::move(decoded));
}

}  // namespace
}  // namespace orvex
