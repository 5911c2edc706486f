// Lines of the window's lists, made from the frame store and the decoded table when read.
#include "session/line_list.h"

#include "decode/catalogue.h"
#include "decode/decode_log.h"
#include "decode/packet_decoder.h"
#include "ingest/clock_reference.h"
#include "session/session.h"

namespace orvex {

void LineList::assign(const std::vector<std::size_t>& slots) {
    slots_.assign(slots.begin(), slots.end());
    // Drops capacity left over from a longer earlier list.
    slots_.shrink_to_fit();
}

void LineList::release(ParameterIndex index) {
    // Empties the list but keeps the index, so what() and index() can still be read.
    slots_ = {};
    index_ = index;
}

std::string lineText(const Session& session, const LineList& list, std::size_t i) {
    // Texts are built from the session on each call, so they show the table's current values.
    const std::size_t slot = list.slot(i);
    switch (list.what()) {
        case ListedText::SeriesLine: {
            const ParameterEntry* entry = findParameter(list.index());
            // The unit comes from the catalogue; an index it does not list gets an empty unit.
            return seriesLine(session.frames.timeLabel(slot).view(),
                              session.table.valueText(slot, list.index(), session.decimalSeparator),
                              entry != nullptr ? entry->unit : std::string_view{});
        }
        case ListedText::SeriesValue:
            return session.table.valueText(slot, list.index(), session.decimalSeparator);
        case ListedText::BeaconLine:
            return beaconLine(session.frames, slot);
        case ListedText::TimeFrameLine: {
            const FrameLineText line = session.frames.line(slot);
            return timeFrameLine(line, session.frames.frameBytes(slot));
        }
    }
    // Reached only for a what() value outside the listed cases.
    return {};
}

std::vector<std::string> lineTexts(const Session& session, const LineList& list) {
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) texts.push_back(lineText(session, list, i));
    return texts;
}

}  // namespace orvex
