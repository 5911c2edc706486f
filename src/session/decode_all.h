// The decode-all pass that follows every load: every parameter index from 1 to 363 is selected
// once, so the decoded table holds every value of the log.
#pragma once

namespace orvex {

struct Session;

// Leaves the same lists, values, table, chart and scroll-bar state as selecting every index from
// 1 to 363 in turn, absorbing each index's scan error, but decodes each frame once instead of
// once per parameter. The progress bar runs to 363 and returns to 0.
void decodeAll(Session& session);

}  // namespace orvex
