// The follower: a LogTail reads the appended lines into the session's frames; the session's
// builders (decode_all.h) decode them, the incremental one as a step, the whole pass when earlier
// frames were re-timed or the log was read anew.
#include "session/log_follow.h"

#include <new>
#include <optional>

#include "ingest/log_tail.h"
#include "session/decode_all.h"
#include "session/open_log.h"
#include "session/session.h"

namespace orvex {

struct FollowState {
    std::string path;
    std::int32_t startOffset = 0;  // the clock offset the first load started from
    std::size_t memoryLimit = 0;   // bytes the frames may take (0: the default)
    LogTail tail;
    FrameStore waiting;  // what was read while the log held no frame with a receive time
    bool loaded = false;
    // Read anew after the file changed under its name: the values of the log before say nothing
    // of this one, so the first load of it starts from none.
    bool anew = false;
    std::chrono::milliseconds grace = kMissingGrace;
    // Since when nothing is under the name, while that lasts.
    std::optional<std::chrono::steady_clock::time_point> missingSince;
};

namespace {

// The whole pass over the session's frames, as Open runs it (two threads, progress).
void decodeFromScratch(Session& s, FollowState& f) {
    DecodedLog log = decodeWithProgress(s.model, s.frames, f.tail.clockOffset());
    s.logPath = f.path;
    s.model.frameCount = s.frames.count();
    s.model.beaconLines.release();
    s.model.timeFrameLines.release();
    applyDecoded(s, std::move(log));
}

FollowUpdate reload(Session& s, const std::string& why);

// Nothing under the log's name: missing for the grace period, then deleted.
FollowUpdate missing(FollowState& f) {
    const auto now = std::chrono::steady_clock::now();
    if (!f.missingSince) f.missingSince = now;
    FollowUpdate update;
    if (now - *f.missingSince < f.grace) {
        update.kind = FollowUpdate::Kind::Missing;
        update.message = f.path + " is missing; waiting for a file of that name";
    } else {
        update.kind = FollowUpdate::Kind::Deleted;
        update.message = f.path + " was deleted";
    }
    return update;
}

// A load refuses a log in which lines were read but none carries a receive time (a line longer
// than any log line counts, finished or not).
bool refusedByLoad(const LogTail& tail) {
    const LoadReport& r = tail.report();
    return tail.timedLines() == 0 &&
           (r.unreadableReceiveTimes + r.longLines > 0 || tail.insideLongLine());
}

std::string notALog(const std::string& path) {
    return path + " is not a telemetry log (no line carries a receive time)";
}

// The first read loads the log; later ones follow it further.
std::string outOfMemory(const FollowState& f, std::size_t frames, bool loading) {
    return std::string(loading ? "Not enough memory to load " : "Not enough memory to follow ")
        .append(f.path)
        .append(loading ? " (" : " further (")
        .append(std::to_string(frames))
        .append(" frames read)");
}

FollowUpdate readAppended(Session& s, FollowState& f, const LoadHooks& hooks = {}) {
    FollowUpdate update;
    FrameStore& store = f.loaded ? s.frames : f.waiting;
    LoadHooks limited = hooks;
    limited.memoryLimit = f.memoryLimit;
    const TailRead read = f.tail.read(store, limited);
    if (read.status != TailRead::Status::Missing) f.missingSince.reset();
    switch (read.status) {
        case TailRead::Status::Restart:
            return reload(s, read.reason);
        case TailRead::Status::Missing:
            return missing(f);
        case TailRead::Status::Failed:
            update.kind = FollowUpdate::Kind::Failed;
            update.message =
                std::string("Cannot read ").append(f.path).append(": ").append(read.reason);
            return update;
        case TailRead::Status::OutOfMemory:
            update.kind = FollowUpdate::Kind::Failed;
            update.message = outOfMemory(f, store.count(), !f.loaded);
            return update;
        case TailRead::Status::Read:
            break;
    }
    update.newFrames = read.newFrames;
    if (!f.loaded) {
        if (f.tail.timedLines() == 0) return update;  // a load would refuse it: still waiting
        s.frames = std::move(f.waiting);
        f.waiting = FrameStore{};
        f.loaded = true;
        if (f.anew) s.model.currentValues = {};
        decodeFromScratch(s, f);
        update.kind = FollowUpdate::Kind::Appended;
        update.rebuilt = true;
        return update;
    }
    if (read.retimedUpTo > 0) {
        decodeFromScratch(s, f);
        update.kind = FollowUpdate::Kind::Appended;
        update.rebuilt = update.retimed = true;
        return update;
    }
    if (read.newFrames == 0) return update;
    update.rebuilt = decodeAppended(s);
    update.kind = FollowUpdate::Kind::Appended;
    return update;
}

// The file changed under the follower: follow it again from its first byte, keeping the
// user's selection. The session changes only when the new file can be followed and a load would
// take it; an empty one leaves the session empty, waiting for frames.
FollowUpdate reload(Session& s, const std::string& why) {
    const std::shared_ptr<FollowState> old = s.follow;
    auto fresh = std::make_shared<FollowState>();
    fresh->path = old->path;
    fresh->startOffset = old->startOffset;
    fresh->memoryLimit = old->memoryLimit;
    fresh->grace = old->grace;
    fresh->anew = true;
    FollowUpdate update;
    std::string reason;
    bool gone = false;
    if (!fresh->tail.open(fresh->path, fresh->startOffset, reason, &gone)) {
        if (gone) return missing(*old);  // renamed away between two looks
        old->missingSince.reset();
        update.kind = FollowUpdate::Kind::Failed;
        update.message =
            std::string("Cannot follow ").append(old->path).append(": ").append(reason);
        return update;
    }
    old->missingSince.reset();
    s.follow = fresh;
    update = readAppended(s, *fresh);
    if (update.kind == FollowUpdate::Kind::Reloaded) return update;  // replaced again meanwhile
    if (update.kind != FollowUpdate::Kind::Unchanged &&
        update.kind != FollowUpdate::Kind::Appended) {
        // Nothing of the new file was stored (it failed, or went again): the next look tries
        // again.
        if (!fresh->loaded) s.follow = old;
        return update;
    }
    if (!fresh->loaded && refusedByLoad(fresh->tail)) {
        s.follow = old;
        update.kind = FollowUpdate::Kind::Failed;
        update.message = notALog(old->path);
        return update;
    }
    if (!fresh->loaded) {  // empty as yet: what a load of it would show is no log at all
        const ParameterIndex selected = s.selected;
        dropLog(s);
        s.follow = fresh;
        s.selected = selected;
    }
    update.kind = FollowUpdate::Kind::Reloaded;
    update.rebuilt = true;
    update.message = old->path + " was " + why + "; read again from the start";
    return update;
}

}  // namespace

LoadResult startFollowing(Session& session, const std::string& path, const LoadHooks& hooks) {
    LoadResult result;
    auto f = std::make_shared<FollowState>();
    f->path = path;
    f->startOffset = session.clockOffset;
    f->memoryLimit = hooks.memoryLimit;
    std::string reason;
    if (!f->tail.open(path, session.clockOffset, reason)) {
        result.error = std::string("Cannot open ").append(path).append(": ").append(reason);
        return result;
    }
    // A log followed anew lists the decode-all pass's selections until the user makes one; a
    // refusal gives the log followed before back with its selection.
    const std::shared_ptr<FollowState> before = session.follow;
    const ParameterIndex selectedBefore = session.selected;
    const auto giveBack = [&] {
        session.follow = before;
        session.selected = selectedBefore;
    };
    session.follow = f;
    session.selected = 0;
    FollowUpdate first;
    try {
        first = readAppended(session, *f, hooks);
    } catch (const std::bad_alloc&) {
        // Up to the frames' move into the session nothing of it changed; after it, better no
        // log than half of one.
        result.error =
            outOfMemory(*f, f->loaded ? session.frames.count() : f->waiting.count(), true);
        if (f->loaded) {
            dropLog(session);
        } else {
            giveBack();
        }
        return result;
    }
    if (first.kind != FollowUpdate::Kind::Unchanged && first.kind != FollowUpdate::Kind::Appended) {
        giveBack();
        result.error = first.message;
        return result;
    }
    if (!f->loaded && refusedByLoad(f->tail)) {
        giveBack();
        result.error = notALog(path);
        return result;
    }
    if (!f->loaded) {
        // Nothing to show yet: the log shown before must not pass for the one followed now.
        dropLog(session);
        session.follow = f;
    }
    result.ok = true;
    session.archive = {};  // one log now, not the archive loaded before
    result.report = f->tail.report();
    result.clockOffset = session.clockOffset;
    return result;
}

FollowUpdate followAppended(Session& session) {
    if (!session.follow) return {};
    const std::shared_ptr<FollowState> f = session.follow;
    try {
        return readAppended(session, *f);
    } catch (const std::bad_alloc&) {
        // Part of the new frames may be stored without their decoded rows: better no log than
        // half of one.
        FollowUpdate update;
        update.kind = FollowUpdate::Kind::Failed;
        update.message =
            outOfMemory(*f, session.frames.count(), !f->loaded) + "; the log was closed";
        dropLog(session);
        update.rebuilt = true;
        return update;
    }
}

void stopFollowing(Session& session) {
    session.follow.reset();
}

bool isFollowing(const Session& session) {
    return session.follow != nullptr;
}

bool waitingForFrames(const Session& session) {
    return session.follow != nullptr && !session.follow->loaded;
}

void setMissingGrace(Session& session, std::chrono::milliseconds grace) {
    if (session.follow) session.follow->grace = grace;
}

}  // namespace orvex
