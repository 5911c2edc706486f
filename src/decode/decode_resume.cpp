// The decode pass frame by frame. The whole pass decides each scan's stop from its first
// failing frame over the log, which in file order is simply the first failure met; a packet
// all of whose scans stopped keeps no row from its last stop on, which in file order means
// that the frame completing the set and every later one of the packet stay empty.
#include "decode/decode_resume.h"

#include "decode/packet_decoder.h"

namespace orvex {

ResumableDecode::ResumableDecode() = default;

// A packet's rows and last row are those of any of its scans still running; a packet none of
// whose scans runs any more is closed (only counters stop, so all its parameters were counters).
ResumableDecode::ResumableDecode(const DecodedScans& scans, std::size_t rows) : rows_(rows) {
    for (const PacketFamily* family : packetDecoders()) {
        const auto k = static_cast<std::size_t>(family->kind);
        bool everyScanStopped = true;
        for (const ParameterRow& r : family->rows) {
            const ScanOutcome& o = scans.outcomes[static_cast<std::size_t>(r.index)];
            if (o.stopped) continue;
            everyScanStopped = false;
            lines_[k] = o.lines;
            lastRow_[k] = o.lastRow;
        }
        kindClosed_[k] = everyScanStopped;
    }
}

// One extension's walk over the appended frames (see frame_scan.h for the frame kinds).
struct ResumableDecode::Pass {
    ResumableDecode& at;
    const FrameStore& frames;
    DecodedTable& table;
    DecodedScans& scans;
    DecodeStep& step;
    const ScanRules rules{};

    void beacon(std::size_t i) {
        scans.beaconRows.push_back(i);
        step.beaconRows.push_back(i);
    }

    // The clock-reference scan ends at its first unusable frame.
    void reference(std::size_t i) {
        if (scans.referencesStopped) return;
        if (readTimeFrame(frames, i, scans.referenceOffset)) {
            scans.timeFrameRows.push_back(i);
            step.timeFrameRows.push_back(i);
        } else {
            scans.referencesStopped = true;
            scans.referenceStopRow = i;
        }
    }

    void packet(std::size_t i, std::size_t decoder) {
        const PacketFamily& family = *packetDecoders()[decoder];
        const auto k = static_cast<std::size_t>(family.kind);
        if (at.kindClosed_[k]) return;
        stoppingCounters(rules, decoder, frames.frameBytes(i), [&](const ParameterRow& r) {
            ScanOutcome& o = scans.outcomes[static_cast<std::size_t>(r.index)];
            if (o.stopped) return;
            o = {at.lines_[k], at.lastRow_[k], true};
            table.stopIndex(r.index, i);
            step.stoppedIndices.push_back(r.index);
        });
        bool everyScanStopped = true;
        for (const ParameterRow& r : family.rows) {
            everyScanStopped = everyScanStopped && r.canStopScan() &&
                               scans.outcomes[static_cast<std::size_t>(r.index)].stopped;
        }
        if (everyScanStopped) {
            at.kindClosed_[k] = true;
            return;
        }
        table.setKind(i, family.kind);
        ++at.lines_[k];
        at.lastRow_[k] = i;
        step.packetRows.push_back(i);
    }
};

void ResumableDecode::extend(const FrameStore& frames, DecodedTable& table, DecodedScans& scans,
                             DecodeStep& step) {
    step.firstRow = rows_ + 1;
    table.growTo(frames.count());
    Pass pass{*this, frames, table, scans, step};
    for (std::size_t i = rows_ + 1; i <= frames.count(); ++i) {
        scanFrame(frames, i, pass);
        rows_ = i;
    }
    // The scans still running list every row of their packet.
    for (const PacketFamily* family : packetDecoders()) {
        const auto k = static_cast<std::size_t>(family->kind);
        for (const ParameterRow& r : family->rows) {
            ScanOutcome& o = scans.outcomes[static_cast<std::size_t>(r.index)];
            if (!o.stopped) o = {lines_[k], lastRow_[k], false};
        }
    }
}

}  // namespace orvex
