// The decode pass frame by frame. The whole pass decides each scan's stop from its first
// failing frame over the log, which in file order is simply the first failure met; a packet
// all of whose scans stopped keeps no row from its last stop on, which in file order means
// that the frame completing the set and every later one of the packet stay empty.
#include "decode/decode_resume.h"

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"

namespace orvex {

ResumableDecode::ResumableDecode() = default;

// A packet's rows and last row are those of any of its scans still running; a packet none of
// whose scans runs any more is closed (only counters stop, so all its parameters were counters).
ResumableDecode::ResumableDecode(const DecodedLog& log, std::size_t rows)
    : rows_(rows),
      referenceOffset_(log.referenceOffset),
      referencesStopped_(log.referencesStopped) {
    for (const PacketFamily* family : packetDecoders()) {
        const auto k = static_cast<std::size_t>(family->kind);
        bool everyScanStopped = true;
        for (const ParameterRow& r : family->rows) {
            const ScanOutcome& o = log.outcomes[static_cast<std::size_t>(r.index)];
            if (o.stopped) {
                stopped_[static_cast<std::size_t>(r.index)] = o;
                continue;
            }
            everyScanStopped = false;
            lines_[k] = o.lines;
            lastRow_[k] = o.lastRow;
        }
        kindClosed_[k] = everyScanStopped;
    }
}

void ResumableDecode::extend(const FrameStore& frames, DecodedTable& table, DecodeStep& step) {
    step.firstRow = rows_ + 1;
    for (std::size_t i = rows_ + 1; i <= frames.count(); ++i) {
        int decoder = -1;
        switch (classifyFrame(frames, i, decoder)) {
            case LineKind::Beacon:
                step.beaconRows.push_back(i);
                break;
            case LineKind::Reference:
                readReference(frames, i, step);
                break;
            case LineKind::Packet:
                decodePacket(frames, table, i, decoder, step);
                break;
            case LineKind::Other:
                break;
        }
        rows_ = i;
    }
}

// As readClockReference: the offset is taken before the time-frame line is checked, so a frame
// whose line alone fails still sets it; the scan ends at the first failure.
void ResumableDecode::readReference(const FrameStore& frames, std::size_t i, DecodeStep& step) {
    if (referencesStopped_) return;
    const FrameLineText line = frames.line(i);
    try {
        referenceOffset_ = clockOffsetOf(line, frames.frameBytes(i));
        std::int32_t ignored = 0;
        readClockReference(line, frames.frameBytes(i), ignored);
        step.timeFrameRows.push_back(i);
    } catch (const ScanError&) {
        referencesStopped_ = true;
    }
}

void ResumableDecode::decodePacket(const FrameStore& frames, DecodedTable& table, std::size_t i,
                                   int decoder, DecodeStep& step) {
    const PacketFamily& family = *packetDecoders()[static_cast<std::size_t>(decoder)];
    const auto k = static_cast<std::size_t>(family.kind);
    if (kindClosed_[k]) return;
    bool everyScanStopped = true;
    for (const ParameterRow& r : family.rows) {
        ScanOutcome& o = stopped_[static_cast<std::size_t>(r.index)];
        if (!o.stopped && r.stopsScan(frames.frameBytes(i))) {
            o = {lines_[k], lastRow_[k], true};
            table.stopIndex(r.index, i);
            step.stoppedIndices.push_back(r.index);
        }
        everyScanStopped = everyScanStopped && r.canStopScan() && o.stopped;
    }
    if (everyScanStopped) {
        kindClosed_[k] = true;
        return;
    }
    table.setKind(i, family.kind);
    ++lines_[k];
    lastRow_[k] = i;
    step.packetRows.push_back(i);
}

ScanOutcome ResumableDecode::outcome(ParameterIndex index) const {
    const ScanOutcome& o = stopped_[static_cast<std::size_t>(index)];
    if (o.stopped) return o;
    const PacketFamily* family = decoderFor(index);
    if (family == nullptr) return {};
    const auto k = static_cast<std::size_t>(family->kind);
    return {lines_[k], lastRow_[k], false};
}

std::array<ScanOutcome, kIndexSlots> ResumableDecode::outcomes() const {
    std::array<ScanOutcome, kIndexSlots> all{};
    for (const PacketFamily* family : packetDecoders()) {
        for (const ParameterRow& r : family->rows) {
            all[static_cast<std::size_t>(r.index)] = outcome(r.index);
        }
    }
    return all;
}

}  // namespace orvex
