// Limit states and excursions that follow the session's decoded state.
#include "session/limit_view.h"

#include "decode/packet_decoder.h"
#include "session/session.h"

namespace orvex {

void LimitView::setLimits(LimitSet limits, std::string message) {
    limits_ = std::move(limits);
    message_ = std::move(message);
    stale_ = true;
}

bool LimitView::follow(const Session& session) {
    if (!stale_ && revision_ == session.revision) return false;
    const bool appended = !stale_ && session.revision == revision_ + 1 &&
                          session.lastChange.kind == StateChange::Kind::Appended;
    if (!keepExcursions_) {
        finish(session);
    } else if (appended) {
        extend(session);
    } else {
        rebuild(session);
    }
    stale_ = false;
    revision_ = session.revision;
    return true;
}

void LimitView::keepExcursions(bool keep) {
    if (keep == keepExcursions_) return;
    keepExcursions_ = keep;
    stale_ = true;
    if (!keep) dropExcursions();
}

void LimitView::dropExcursions() {
    ++changes_;
    for (auto& found : byIndex_) found.clear();
    walks_.fill(ExcursionWalk{});
    all_.clear();
}

void LimitView::rebuild(const Session& session) {
    dropExcursions();
    extend(session);
}

void LimitView::extend(const Session& session) {
    if (!session.frames.empty()) {
        for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
            const ParameterLimits* l = limits_.find(i);
            if (l == nullptr) continue;
            std::vector<Excursion>& found = byIndex_[std::size_t(i)];
            // An excursion found or grown changes the count or the frames of the last one.
            const std::size_t had = found.size();
            const std::size_t lastFrames = had > 0 ? found.back().frames : 0;
            extendExcursions(session.frames, session.table, i, *l, walks_[std::size_t(i)], found);
            if (found.size() != had || (had > 0 && found.back().frames != lastFrames)) ++changes_;
        }
    }
    finish(session);
}

// The current states and last rows from the newest rows back, and the excursions in one list.
void LimitView::finish(const Session& session) {
    const DecodedTable& table = session.table;
    for (ParameterIndex i = kFirstIndex; i <= kLastIndex; ++i) {
        const ParameterLimits* l = limits_.find(i);
        current_[std::size_t(i)] = l != nullptr && table.rowCount() > 0 && !session.frames.empty()
                                       ? currentLimitState(table, i, *l)
                                       : LimitState::Normal;
        const std::vector<Excursion>& found = byIndex_[std::size_t(i)];
        std::size_t last = 0;
        if (!found.empty()) {
            // Only an excursion that reached the last value needs to know it.
            const PacketFamily* family = decoderFor(i);
            for (std::size_t row = table.rowCount(); row >= found.back().lastRow && row >= 1;
                 --row) {
                if (table.kind(row) == family->kind && !table.value(row, i).empty()) {
                    last = row;
                    break;
                }
            }
        }
        // An excursion that was going on at the end and no longer is changes too.
        const bool going = last != 0 && last == found.back().lastRow;
        const bool wasGoing = lastRow_[std::size_t(i)] != 0 && !found.empty() &&
                              lastRow_[std::size_t(i)] == found.back().lastRow;
        if (going != wasGoing) ++changes_;
        lastRow_[std::size_t(i)] = last;
    }
    all_.clear();
    for (const auto& found : byIndex_) all_.insert(all_.end(), found.begin(), found.end());
}

}  // namespace orvex
