// Selecting a parameter: its scan lists every stored frame of the packet that carries it, up to
// the frame where the scan stops, and sets the current value; the chart follows. The scans read
// the session's decoded state (table and scan outcomes), which the decode pass built.
#pragma once

#include <cstddef>
#include <string>

#include "decode/catalogue.h"
#include "session/window_model.h"

namespace orvex {

struct Session;
struct PacketFamily;

inline constexpr ParameterIndex kBeaconIndex = 1;
inline constexpr ParameterIndex kClockReferenceIndex = 2;

// Hides the frame selector, runs the scan of the index and refreshes the chart (and the cube)
// when the session builds the window's views. Does nothing
// while no log is loaded. A scan error (ScanError, with the failing frame set) ends the
// selection where it occurs and reaches the caller; what the scan produced before stays.
void selectParameter(Session& session, ParameterIndex index);

// The scan of one index of one packet, from the decoded table and the index's scan outcome.
void parameterScan(Session& session, ParameterIndex index, const PacketFamily& family);

// Adds every beacon frame to the beacon lines.
void decodeBeaconText(Session& session);

// Sets the session's clock offset from the clock-reference frames and rebuilds the time-frame
// list, as the scan of them leaves both; empties the series lists first. Ends with the error of
// the first unusable frame (see ScanError), keeping what the scan built before it.
void clockReferenceScan(Session& session);

// The series lists of the index rebuilt from the decoded table: one line per row of the
// packet's kind that holds a value of the index, which is what the index's scan lists.
void seriesFromTable(Session& session, ParameterIndex index);

// After a scan of the solar-array packet: selector maximum = series lines, its caption set.
void finishSolarArrayScan(Session& session);

}  // namespace orvex
