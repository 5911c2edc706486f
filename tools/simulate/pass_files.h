// Writing a simulated log as one file per ground-station pass, and a second station's copy of
// some passes: its receive times a little later, frames it missed left out, the pass heard from
// a little later to a little earlier. On those passes the first station misses a few frames too
// (the second station may have them); the other passes' files hold the log's lines unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim_math.h"

namespace orvex::simulate {

class PassFiles {
  public:
    // Files go to folder as pass-YYYYMMDD-HHMMSS-a.log (and -b.log for the second station,
    // which hears a secondStation share of the passes).
    PassFiles(std::string folder, double secondStation, std::uint64_t seed);

    // One line (without its line end); a gap of more than 10 minutes starts the next pass.
    bool add(const std::string& line);
    // Writes the last pass. False when a file could not be written (message on stderr).
    bool finish();

  private:
    bool writePass();
    std::vector<std::string> secondStationCopy(std::int64_t first);
    bool writeFile(const std::string& name, const std::vector<std::string>& lines);

    std::string folder_;
    double secondStation_;
    Random rng_;
    std::vector<std::string> pass_;
    std::int64_t lastMs_ = 0;
};

// The receive time of a line (the 13 digits at columns 145-157), or -1; the first of some
// lines (0 when none has one); a line given another receive time.
std::int64_t lineReceiveMs(const std::string& line);
std::int64_t firstReceiveMs(const std::vector<std::string>& lines);
void setLineReceiveMs(std::string& line, std::int64_t ms);

}  // namespace orvex::simulate
