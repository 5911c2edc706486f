// The follower: a LogTail reads the appended lines, a ResumableDecode decodes the new frames, and
// the window's model is extended as the decode-all pass would have left it over the longer log.
// What a longer log could change before the new frames (the first clock reference re-timing
// earlier frames, a scan the lists follow stopping) is made anew from the decoded state instead.
#include "session/log_follow.h"

#include <new>
#include <optional>

#include "decode/decode_resume.h"
#include "decode/packet_decoder.h"
#include "ingest/log_tail.h"
#include "session/chart_series.h"
#include "session/decode_all.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex {

struct FollowState {
    std::string path;
    std::int32_t startOffset = 0;  // the clock offset the first load started from
    std::size_t memoryLimit = 0;   // bytes the frames may take (0: the default)
    LogTail tail;
    FrameStore waiting;  // what was read while the log held no frame with a receive time
    bool loaded = false;
    ResumableDecode decode;
    ParameterIndex selected = 0;  // the user's selection; 0: the decode-all pass's last ones
    ParameterIndex charted = 0;   // with selected 0: the index whose chart the pass left
    // Read anew after the file changed under its name: the values of the log before say nothing
    // of this one, so the first load of it starts from none.
    bool anew = false;
    std::chrono::milliseconds grace = kMissingGrace;
    // Since when nothing is under the name, while that lasts.
    std::optional<std::chrono::steady_clock::time_point> missingSince;
};

namespace {

// ---- The only places where the follower adds lines to the window's lists. ----

// The row of index in a slot: to the series lists, to the chart, or both.
void appendSeriesRow(Session& s, std::size_t row, ParameterIndex index, bool toLists,
                     bool toChart) {
    if (s.table.value(row, index).empty()) return;
    if (toChart) extendChart(s, s.model.chart, row, index);
    if (toLists) {
        s.model.seriesLines.push_back(row);
        s.model.seriesValues.push_back(row);
    }
}

void appendBeaconsAndTimeFrames(Session& s, const DecodeStep& step) {
    for (const std::size_t row : step.beaconRows) s.model.beaconLines.push_back(row);
    for (const std::size_t row : step.timeFrameRows) s.model.timeFrameLines.push_back(row);
}

// ---- Extending the model by the frames of one step. ----

// The index the decode-all pass charts: the last selection of it that completed.
ParameterIndex chartedIndex(const ScanOutcomes& outcomes) {
    for (ParameterIndex index = kLastIndex; index > kClockReferenceIndex; --index) {
        if (decoderFor(index) != nullptr && !outcomes[static_cast<std::size_t>(index)].stopped)
            return index;
    }
    return 0;
}

bool hasSeries(ParameterIndex index) {
    return index > kClockReferenceIndex && decoderFor(index) != nullptr &&
           findParameter(index) != nullptr;
}

void extendSelection(Session& s, const FollowState& f, const DecodeStep& step) {
    const ParameterIndex listed = f.selected == 0 ? kLastIndex : f.selected;
    // A selection without a chart of its own (beacons, time frames) leaves the pass's chart.
    const ParameterIndex charted = hasSeries(f.selected) ? f.selected : f.charted;
    const bool lists = hasSeries(listed);
    const bool chart = hasSeries(charted);
    for (const std::size_t row : step.packetRows) {
        const PacketKind kind = s.table.kind(row);
        const bool listedRow = lists && kind == decoderFor(listed)->kind;
        if (listedRow) appendSeriesRow(s, row, listed, true, chart && charted == listed);
        if (chart && charted != listed && kind == decoderFor(charted)->kind) {
            appendSeriesRow(s, row, charted, false, true);
        }
    }
    WindowModel& m = s.model;
    if (lists && !f.decode.outcome(listed).stopped && (f.selected == 0 || m.seriesCount)) {
        m.seriesCount = m.seriesLines.size();
    }
}

void applyStep(Session& s, FollowState& f, DecodeStep& step, FollowUpdate& update) {
    WindowModel& m = s.model;
    m.frameCount = s.frames.count();
    s.clockOffset = f.decode.clockOffset(f.tail.clockOffset());
    appendBeaconsAndTimeFrames(s, step);
    const ScanOutcomes outcomes = f.decode.outcomes();
    bool relist = false;
    for (const ParameterIndex index : step.stoppedIndices) {
        relist = relist || (f.selected == 0 && (index == kLastIndex || index == f.charted));
        if (index == f.selected) m.seriesCount.reset();  // as a selection that meets the stop
    }
    if (relist) {
        f.charted = finishLastSelections(s, outcomes);
        update.rebuilt = true;
    } else {
        extendSelection(s, f, step);
    }
    if (m.timeFrameCount) m.timeFrameCount = m.timeFrameLines.size();
    setCurrentValues(s, outcomes);
    finishFrameSelector(s, outcomes);
    updateDerived(s, false);  // only the appended frames
    noteAppended(s, step.firstRow);
}

// The lists of the user's selection, made from the decoded table as its scan would make them.
void relistSelection(Session& s, const FollowState& f) {
    WindowModel& m = s.model;
    if (!hasSeries(f.selected)) {
        m.seriesLines.release();
        m.seriesValues.release();
        m.seriesCount.reset();
        return;
    }
    seriesFromTable(s, f.selected);
    refreshChart(s, f.selected);
    if (!f.decode.outcome(f.selected).stopped) m.seriesCount = m.seriesLines.size();
}

// Decodes the whole store again and leaves the model as openLog leaves it, then puts the user's
// selection back.
void decodeFromScratch(Session& s, FollowState& f) {
    // The whole pass as Open runs it (two threads, progress), then frame by frame from there.
    DecodedLog log = decodeWithProgress(s.model, s.frames, f.tail.clockOffset());
    f.decode = ResumableDecode(log, s.frames.count());
    WindowModel& m = s.model;
    const bool selectorShown = m.cubeFrameSelector.visible;
    const bool positionShown = m.cubeFramePositionVisible;
    s.clockOffset = f.tail.clockOffset();
    s.logPath = f.path;
    m.frameCount = s.frames.count();
    m.beaconLines.release();
    m.timeFrameLines.release();
    m.progress.maximum = kLastIndex;
    f.charted = chartedIndex(log.outcomes);
    applyDecodedLog(s, std::move(log));
    if (f.selected == 0) return;
    m.cubeFrameSelector.visible = selectorShown;
    m.cubeFramePositionVisible = positionShown;
    relistSelection(s, f);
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
    s.table.growTo(s.frames.count());
    DecodeStep step;
    f.decode.extend(s.frames, s.table, step);
    applyStep(s, f, step, update);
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
    fresh->selected = old->selected;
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
        dropLog(s);
        s.follow = fresh;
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
    const std::shared_ptr<FollowState> before = session.follow;
    session.follow = f;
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
            session.follow = before;
        }
        return result;
    }
    if (first.kind != FollowUpdate::Kind::Unchanged && first.kind != FollowUpdate::Kind::Appended) {
        session.follow = before;
        result.error = first.message;
        return result;
    }
    if (!f->loaded && refusedByLoad(f->tail)) {
        session.follow = before;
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

void noteSelection(Session& session, ParameterIndex index) {
    if (session.follow) session.follow->selected = index;
}

}  // namespace orvex
