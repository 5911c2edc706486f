// The decode pass of decode_log.h taken one appended frame at a time, for a log that grows while
// it is shown: it extends the table and the scans (DecodedScans) the whole pass left, so frames
// appended later cost only their own decoding. It classifies frames and applies the scan rules
// through frame_scan.h, as the whole pass does, and over the same frames it leaves exactly what
// decodeLog leaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/decode_log.h"

namespace orvex {

// What one extension found among the frames it decoded.
struct DecodeStep {
    std::size_t firstRow = 1;                    // the first frame decoded by this step
    std::vector<std::size_t> beaconRows;         // new beacon frames
    std::vector<std::size_t> timeFrameRows;      // new lines of the clock-reference scan
    std::vector<std::size_t> packetRows;         // new rows that hold a packet
    std::vector<ParameterIndex> stoppedIndices;  // scans that stopped in this step
};

class ResumableDecode {
  public:
    ResumableDecode();
    // Resumes after the first rows frames, over which a pass left scans.
    ResumableDecode(const DecodedScans& scans, std::size_t rows);

    // Decodes the frames of the store after the last one decoded, growing the table to the
    // store's frames and adding what they give to the scans.
    void extend(const FrameStore& frames, DecodedTable& table, DecodedScans& scans,
                DecodeStep& step);

    std::size_t decodedRows() const { return rows_; }

  private:
    struct Pass;

    std::size_t rows_ = 0;
    std::array<std::size_t, 64> lines_{};  // rows of each PacketKind
    std::array<std::size_t, 64> lastRow_{};
    std::array<bool, 64> kindClosed_{};  // every scan of the packet stopped: no more rows
};

}  // namespace orvex
