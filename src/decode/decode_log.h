// The decode pass over a loaded log: every frame decoded once into the decoded-value table, the
// beacons found, the clock-reference frames read into the time-frame list, and for every
// parameter what its own scan over the frames would give (how far it got, where it stopped).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decode/decoded_table.h"
#include "decode/frame_scan.h"
#include "ingest/frame_store.h"

namespace orvex {

// What the scan of one parameter over the whole log produces.
struct ScanOutcome {
    std::size_t lines = 0;    // frames listed before the scan ended
    std::size_t lastRow = 0;  // slot of the last of them (0 when none)
    bool stopped = false;     // the scan stopped at a frame it could not convert
};

// What the scans over the frames leave beside the decoded table: each parameter's scan outcome,
// the beacon rows and the clock-reference scan. Built over a whole log by decodeLog and extended
// over appended frames by ResumableDecode (decode_resume.h), which leave the same.
struct DecodedScans {
    std::array<ScanOutcome, kIndexSlots> outcomes{};  // by parameter index
    std::vector<std::size_t> beaconRows;              // slots of the beacon frames
    // Slots of the clock-reference frames up to the first unusable one, where that scan stops.
    std::vector<std::size_t> timeFrameRows;
    // The offset of the last clock-reference frame that gave one, if any did, and whether (and
    // at which frame) that scan stopped at an unusable frame.
    std::optional<std::int32_t> referenceOffset;
    bool referencesStopped = false;
    std::size_t referenceStopRow = 0;
    std::int32_t startOffset = 0;  // the clock offset before the first clock-reference frame

    // The clock offset the scans leave.
    std::int32_t clockOffset() const { return referenceOffset.value_or(startOffset); }
};

struct DecodedLog : DecodedScans {
    DecodedTable table;
};

// Called after each frame with the frames done and the total.
using DecodeProgress = std::function<void(std::size_t done, std::size_t total)>;

// Decodes every frame of the store once. startOffset is the clock offset before the first
// clock-reference frame. Pure: reads nothing but its arguments.
// threads: 1 or 2; 0 chooses two for a large log.
DecodedLog decodeLog(const FrameStore& frames, std::int32_t startOffset,
                     const DecodeProgress& progress = {}, unsigned threads = 0);

// Slots of the rows that hold a value of the index, in store order.
std::vector<std::size_t> seriesRows(const DecodedTable& table, ParameterIndex index);

// The time label of a decoded row; empty while no scan has filled the row.
inline TimeLabelText rowTimeLabel(const FrameStore& frames, const DecodedTable& table,
                                  std::size_t row) {
    return table.kind(row) == PacketKind::None ? TimeLabelText{} : frames.timeLabel(row);
}

// The beacon list line of the frame in a slot: time label, " UTC:   ", the 28 beacon bytes.
std::string beaconLine(const FrameStore& frames, std::size_t slot);

}  // namespace orvex
