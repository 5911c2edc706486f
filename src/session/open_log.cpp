// Load, commit, decode.
#include "session/open_log.h"

#include "session/decode_all.h"
#include "session/session.h"

namespace orvex {

LoadResult openLog(Session& session, const std::string& path, const LoadHooks& hooks) {
    LoadResult result = loadFrames(path, session.clockOffset, hooks);
    if (!result.ok) return result;
    session.frames = std::move(result.frames);
    session.clockOffset = result.clockOffset;
    session.logPath = path;
    WindowModel& m = session.model;
    m.frameCount = session.frames.count();
    m.beaconLines.clear();  // a new log starts its beacon list afresh
    m.timeFrameLines.clear();
    session.table.reset(session.frames.count());
    decodeAll(session);
    return result;
}

}  // namespace orvex
