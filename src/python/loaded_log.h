// A log loaded for Python: its session, what the load reported and the limits its excursions are
// found against. Shared by the Python Log object and every array that views its columns, so an
// array stays valid after the Log is gone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "decode/limits.h"
#include "ingest/log_loader.h"
#include "number_series.h"
#include "session/load_logs.h"
#include "session/session.h"

namespace orvex::python {

struct LoadedLog {
    Session session;
    LoadReport report;
    std::vector<std::string> limitsWarnings;  // the limits file's problems, one a line
    // The derived-parameters file's problems ("FILE:LINE: reason"), then the parameters that
    // had frames without a sample (division by zero and the like), one a line.
    std::vector<std::string> derivedWarnings;
    LimitSet limits;
    std::vector<std::string> paths;  // as given
    std::string error;               // why the load failed, or empty
    // The rows of the packets whose series were read; emptied whenever the session is replaced.
    PacketRowCache packetRows;
};

struct LoadRequest {
    std::vector<std::string> paths;
    LoadOptions options;
    std::string limitsFile;   // empty: the shipped limits
    std::string derivedFile;  // empty: no derived parameters
    // Called now and then with the share read, 0 to 1, from the loading thread.
    std::function<void(double)> progress;
};

// Loads as orvex-decode loads its operands, with --limits and --derived as given. Runs without
// Python; on failure (a log, or the derived-parameters file, that cannot be read) error is set.
void loadLog(LoadedLog& log, const LoadRequest& request);

}  // namespace orvex::python
