// The decode-all pass that follows every load: every parameter index from 1 to 363 is selected
// once, so the decoded table holds every value of the log.
#pragma once

#include <cstdint>

#include "decode/decode_log.h"
#include "session/window_model.h"

namespace orvex {

struct Session;

// Leaves the same lists, values, table, chart and scroll-bar state as selecting every index from
// 1 to 363 in turn, absorbing each index's scan error, but decodes each frame once instead of
// once per parameter. The progress bar runs to 363 and returns to 0.
void decodeAll(Session& session);

// The two halves of decodeAll, so that a load can decode before it replaces the loaded log: the
// pure decode pass with the progress shown in the model, and its results applied to the session
// (whose frames must be the ones decoded).
DecodedLog decodeWithProgress(WindowModel& model, const FrameStore& frames, std::int32_t offset);
void applyDecodedLog(Session& session, DecodedLog log);

// Parts of applyDecodedLog, for a log that grows after its pass (see log_follow.h).
using ScanOutcomes = std::array<ScanOutcome, kIndexSlots>;
// The current value of every index whose scan listed a frame: that of its last frame.
void setCurrentValues(Session& session, const ScanOutcomes& outcomes);
// The frame selector as the last completed solar-array scan left it.
void finishFrameSelector(Session& session, const ScanOutcomes& outcomes);
// The lists of index 363, the pass's last selection, and the chart of the last selection that
// completed; returns the index charted (0: none).
ParameterIndex finishLastSelections(Session& session, const ScanOutcomes& outcomes);

}  // namespace orvex
