// Load, commit, decode.
#include "session/open_log.h"

#include <new>

#include "session/decode_all.h"
#include "session/session.h"

namespace orvex {

LoadResult openLog(Session& session, const std::string& path, const LoadHooks& hooks) {
    LoadResult result = loadFrames(path, session.clockOffset, hooks);
    if (!result.ok) return result;
    DecodedLog decoded;
    try {  // decoded aside, so that running out of memory leaves the loaded log as it was
        decoded = decodeWithProgress(session.model, result.frames, result.clockOffset);
    } catch (const std::bad_alloc&) {
        session.model.setProgress(0);
        result.ok = false;
        result.error = "Not enough memory to load " + path + " (" +
                       std::to_string(result.frames.count()) + " frames read)";
        return result;
    }
    session.frames = std::move(result.frames);
    session.clockOffset = result.clockOffset;
    session.logPath = path;
    WindowModel& m = session.model;
    m.frameCount = session.frames.count();
    m.beaconLines.clear();  // a new log starts its beacon list afresh
    m.timeFrameLines.clear();
    applyDecodedLog(session, std::move(decoded));
    return result;
}

}  // namespace orvex
