// The head that the EPS and ADCS housekeeping packets share: a 32-bit timer counter in bytes 5-8,
// a status byte (9) and a channel-status word (bytes 10-11, shown high byte first).
#pragma once

#include "decode/value.h"
#include "ingest/frame_bytes.h"

namespace orvex {

inline Value headTimerCounter(const FrameBytes& b) {
    return Value::whole(readUInt32LE(b, 5));
}
inline Value headStatus(const FrameBytes& b) {
    return Value::hexByte(b.raw(9));
}
inline Value headChannelStatus(const FrameBytes& b) {
    return Value::hexWord(b.raw(11), b.raw(10));
}

}  // namespace orvex
