// Load, commit, decode.
#include "session/open_log.h"

#include <new>
#include <utility>

#include "session/decode_all.h"
#include "session/session.h"

namespace orvex {

void dropLog(Session& session) {
    // What outlives the log: the hooks of the model, the settings (the separator, the derived
    // parameters, what loads build beside the table) and the count of changes views compare with.
    Session fresh;
    fresh.model.rangeWarning = std::move(session.model.rangeWarning);
    fresh.model.progressChanged = std::move(session.model.progressChanged);
    fresh.decimalSeparator = session.decimalSeparator;
    fresh.windowViews = session.windowViews;
    fresh.listed = session.listed;
    fresh.derived = std::move(session.derived);
    fresh.revision = session.revision;
    std::swap(session, fresh);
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
