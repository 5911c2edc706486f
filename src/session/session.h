// One decoder session: the loaded log, the clock offset, the decoded-value table and the
// window's model. Every operation works on a session; nothing is global.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "decode/decode_log.h"
#include "decode/decode_resume.h"
#include "decode/decoded_table.h"
#include "ingest/frame_store.h"
#include "session/archive.h"
#include "session/derived_parameters.h"
#include "session/window_model.h"

namespace orvex {

struct FollowState;  // see log_follow.h

// What the last change of a session's decoded state did. Views that can add what an append
// brought do so; anything else makes them read the state anew.
struct StateChange {
    enum class Kind {
        Rebuilt,   // the state may differ anywhere: another log, a decode anew, frames re-timed
        Appended,  // rows from firstRow on are new; the rows before it are as they were
    };
    Kind kind = Kind::Rebuilt;
    std::size_t firstRow = 1;  // Appended: the first new row (slots count from 1)
};

struct Session {
    FrameStore frames;
    std::int32_t clockOffset = 0;  // on-board time minus receive time, seconds
    std::string logPath;           // empty until a log was loaded
    ArchiveInfo archive;           // the files when several logs were loaded as one
    DecodedTable table;
    // What each scan over the frames left beside the table (outcomes, beacon and time-frame
    // rows), and where the incremental builder takes up frames appended after them. Built with
    // the table by decodeLog, extended with it by ResumableDecode (see decode_all.h).
    DecodedScans scans;
    ResumableDecode resume;
    // What the window's lists follow: the user's last selection, or 0 for the last selections of
    // the decode-all pass, whose chart shows passCharted. Kept so that appended frames extend
    // the same lists and a re-decode makes them again.
    ParameterIndex selected = 0;
    ParameterIndex passCharted = 0;
    WindowModel model;
    char decimalSeparator = '.';          // of value texts, written and read back alike
    std::shared_ptr<FollowState> follow;  // while the log is followed as it grows
    DerivedParameters derived;            // parameters computed from others, if a file gives them
    // Whether loads and selections build what only the window shows: the chart, the cube and the
    // series lists the decode-all pass leaves. A command-line run prints from the table and the
    // lists it asks for, so it turns this off and saves building a chart of millions of points.
    bool windowViews = true;
    // Which of the window's other lists and texts loads build: the current values, the beacon and
    // the time-frame lists. The window and the Python module read all of them; a command prints
    // at most one and leaves the others out.
    struct Listed {
        bool currentValues = true;
        bool beaconLines = true;
        bool timeFrameLines = true;
    } listed;
    // Counts the changes of the decoded state (frames, table, derived series); a view that saw
    // revision r and finds r + 1 with an append need only add the new rows.
    std::uint64_t revision = 0;
    StateChange lastChange;

    // The time label of a decoded row; empty while no scan has filled the row.
    TimeLabelText rowTime(std::size_t row) const { return rowTimeLabel(frames, table, row); }
};

// Records a change of the session's decoded state.
inline void noteRebuilt(Session& session) {
    ++session.revision;
    session.lastChange = StateChange{};
}
inline void noteAppended(Session& session, std::size_t firstRow) {
    ++session.revision;
    session.lastChange = StateChange{StateChange::Kind::Appended, firstRow};
}

}  // namespace orvex
