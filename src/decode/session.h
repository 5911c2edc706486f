// One decoder session: the loaded log, the clock offset, the decoded-value table and the
// controls' model. Every operation works on a session; nothing is global.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decoded_table.h"
#include "ingest/control_model.h"
#include "ingest/frame_bytes.h"
#include "ingest/frame_store.h"

namespace orvex {

struct Session {
    FrameStore frames;
    FrameBytes frameBytes;
    std::int32_t clockOffset = 0;  // on-board time minus receive time, seconds
    std::string logPath;           // empty until a log was loaded
    DecodedTable table;
    ControlModel controls;
    char decimalSeparator = '.';  // of value texts, written and read back alike

    // The time label of a decoded row; empty while no scan has filled the row.
    std::string_view rowTime(std::size_t row) const {
        return table.kind(row) == PacketKind::None ? std::string_view{} : frames.timeLabel(row);
    }
};

}  // namespace orvex
