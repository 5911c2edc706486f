// The selection of a parameter as the scans were first written: each walks every stored frame,
// converts the values of its packet's frames and fills the lists, the current value and the
// decoded table as it goes. The window's selection reads the decoded state the decode pass
// built instead; the decode-all equivalence checks compare the two.
#pragma once

#include "decode/catalogue.h"

namespace orvex {

struct Session;

namespace test {

// selectParameter through the literal scans: throws the scan's ScanError where it stops.
void selectByScanning(Session& session, ParameterIndex index);

// Every index from 1 to 363 selected in turn, each scan error absorbed; the progress bar runs
// to 363 and returns to 0.
void decodeAllByScanning(Session& session);

}  // namespace test
}  // namespace orvex
