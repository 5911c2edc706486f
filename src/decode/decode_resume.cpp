// The decode pass frame by frame. The whole pass decides each scan's stop from its first
// failing frame over the log, which in file order is simply the first failure met; a packet
// all of whose scans stopped keeps no row from its last stop on, which in file order means
// that the frame completing the set and every later one of the packet stay empty.
#include "decode/decode_resume.h"

#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"

namespace orvex {

ResumableDecode::ResumableDecode() = default;

void ResumableDecode::extend(const FrameStore& frames, DecodedTable& table, DecodeStep& step,
                             const DecodeProgress& progress) {
    constexpr std::size_t kReportEvery = 1 << 16;  // frames between two progress reports
    step.firstRow = rows_ + 1;
    const std::size_t total = frames.count() - rows_;
    for (std::size_t i = rows_ + 1; i <= frames.count(); ++i) {
        if (progress && (i - step.firstRow) % kReportEvery == kReportEvery - 1) {
            progress(i - step.firstRow, total);
        }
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
    if (step.keepPacketRows) step.packetRows.push_back(i);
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

DecodedLog decodedLogOf(const ResumableDecode& decode, DecodedTable table, DecodeStep step,
                        std::int32_t startOffset) {
    DecodedLog log;
    log.table = std::move(table);
    log.outcomes = decode.outcomes();
    log.beaconRows = std::move(step.beaconRows);
    log.timeFrameRows = std::move(step.timeFrameRows);
    log.clockOffset = decode.clockOffset(startOffset);
    return log;
}

}  // namespace orvex
