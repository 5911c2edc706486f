// The decode pass of decode_log.h taken one appended frame at a time, for a log that grows while
// it is shown: the state a whole pass settles at its end (each parameter's first failing frame,
// the rows a packet keeps once every scan of it stopped, the lines and last row of each scan,
// where the clock-reference scan stopped) is kept, so frames appended later cost only their own
// decoding. Over the same frames it leaves exactly what decodeLog leaves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
    // The state the pass frame by frame would have after the first rows frames, taken from the
    // whole pass (decodeLog) over those frames.
    ResumableDecode(const DecodedLog& log, std::size_t rows);

    // Decodes the frames of the store after the last one decoded into the table (which must
    // have a row for each of them).
    void extend(const FrameStore& frames, DecodedTable& table, DecodeStep& step);

    std::size_t decodedRows() const { return rows_; }
    // The scan of one index over the frames decoded so far.
    ScanOutcome outcome(ParameterIndex index) const;
    std::array<ScanOutcome, kIndexSlots> outcomes() const;
    // The clock offset the pass leaves, given the one it started from.
    std::int32_t clockOffset(std::int32_t startOffset) const {
        return referenceOffset_.value_or(startOffset);
    }

  private:
    void readReference(const FrameStore& frames, std::size_t i, DecodeStep& step);
    void decodePacket(const FrameStore& frames, DecodedTable& table, std::size_t i, int decoder,
                      DecodeStep& step);

    std::size_t rows_ = 0;
    std::array<ScanOutcome, kIndexSlots> stopped_{};  // for stopped scans: as they stopped
    std::array<std::size_t, 64> lines_{};             // rows of each PacketKind
    std::array<std::size_t, 64> lastRow_{};
    std::array<bool, 64> kindClosed_{};  // every scan of the packet stopped: no more rows
    std::optional<std::int32_t> referenceOffset_;
    bool referencesStopped_ = false;
};

}  // namespace orvex
