// Parameter scans and the dispatcher: selecting a parameter walks every stored frame of the
// packet that carries it and fills the series lists, the current value and the decoded table.
#pragma once

#include <cstddef>
#include <string>

#include "decode/catalogue.h"
#include "ingest/control_model.h"

namespace orvex {

struct Session;
struct PacketDecoder;

inline constexpr ParameterIndex kBeaconIndex = 1;
inline constexpr ParameterIndex kClockReferenceIndex = 2;

// Hides the frame scroll bar, runs the scan of the index and refreshes the chart. Does nothing
// while no log is loaded. A scan error (ScanError, with the failing frame set) ends the
// selection where it occurs and reaches the caller; what the scan produced before stays.
void selectParameter(Session& session, ParameterIndex index);

// The scan skeleton for one index of one packet.
void parameterScan(Session& session, ParameterIndex index, const PacketDecoder& decoder);

// Lists every beacon frame in List4.
void decodeBeaconText(Session& session);
// Appends the beacon line of the frame in slot i to List4.
void appendBeaconLine(Session& session, std::size_t i);

// List1 and List3 of the index rebuilt from the decoded table: one line per row of the decoder's
// kind that holds a value of the index, which is what the index's scan lists.
void seriesFromTable(Session& session, ParameterIndex index, const PacketDecoder& decoder);

// "#position/maximum"
std::string scrollCaption(const ScrollBarModel& scrollBar);

// After a scan of the solar-array packet: scroll maximum = series lines, Label8 = "#pos/max".
void finishSolarArrayScan(Session& session);

}  // namespace orvex
