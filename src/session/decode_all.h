// The decoded state of a session and the window's model that follows it. The state (frames,
// decoded table, each scan's outcome, the beacon and time-frame rows) is built by two builders:
// decodeLog over a whole log (Open, Open Folder, archives, Keep Duplicate Frames, and a followed
// log read anew) and ResumableDecode over the frames appended to a followed log. Whichever built
// it, the model is then left as the selection of every index from 1 to 363 in turn would leave
// it, followed by the user's selection while a followed log keeps one.
#pragma once

#include <cstdint>
#include <variant>

#include "decode/decode_log.h"
#include "decode/decode_resume.h"
#include "session/window_model.h"

namespace orvex {

struct Session;

// Leaves the same lists, values, table, chart and scroll-bar state as selecting every index from
// 1 to 363 in turn, absorbing each index's scan error, but decodes each frame once instead of
// once per parameter. The progress bar runs to 363 and returns to 0.
void decodeAll(Session& session);

// The whole pass with the progress shown in the model: pure, so that a load can decode before it
// replaces the loaded log.
DecodedLog decodeWithProgress(WindowModel& model, const FrameStore& frames, std::int32_t offset);

// What a builder produced: the whole pass over the session's frames, or the step the incremental
// builder took over the frames appended since (already in the session's table and scans, which
// it extends in place: see decodeAppended).
using DecodeResult = std::variant<DecodedLog, DecodeStep>;

// Applies a builder's result to the session (whose frames it decoded) and its model. The whole
// pass replaces the decoded state, the model is made anew, then the user's selection
// (Session::selected) is made again; a step extends the model's lists, values, chart and frame
// selector by its rows. Either way the revision goes up once. Returns true when the lists were
// made anew rather than extended.
bool applyDecoded(Session& session, DecodeResult result);

// The incremental builder over the frames appended to the session's store since the last build,
// its step applied as above.
bool decodeAppended(Session& session);

}  // namespace orvex
