// Selecting a parameter: its scan walks every stored frame of the packet that carries it and
// fills the series lists, the current value and the decoded table; the chart follows.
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

// The scan of one index of one packet.
void parameterScan(Session& session, ParameterIndex index, const PacketFamily& family);

// Lists every beacon frame in the beacon lines.
void decodeBeaconText(Session& session);

// Walks the frame store, sets the session's clock offset from every clock-reference frame and
// rebuilds the time-frame list; empties the series lists first. Stops with the error of the
// first unusable frame (see ScanError), keeping what it built so far.
void clockReferenceScan(Session& session);

// The series lists of the index rebuilt from the decoded table: one line per row of the
// packet's kind that holds a value of the index, which is what the index's scan lists.
void seriesFromTable(Session& session, ParameterIndex index);

// After a scan of the solar-array packet: selector maximum = series lines, its caption set.
void finishSolarArrayScan(Session& session);

}  // namespace orvex
