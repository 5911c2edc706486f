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

}  // namespace orvex
