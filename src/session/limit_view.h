// The limits the window measures values against, and what they find in the session's decoded
// state: the state of every parameter's current value and every excursion. The window's views
// (value boxes and tab captions, the Limits panel, the values list and chart) read them here.
// Kept up to date from the session's revision: after an append only the new rows are walked,
// anything else finds everything anew.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/limits.h"
#include "session/excursions.h"

namespace orvex {

struct Session;

class LimitView {
  public:
    // Another set of limits (message: the problems of the file it came from, or empty).
    void setLimits(LimitSet limits, std::string message);
    const LimitSet& limits() const { return limits_; }
    const std::string& message() const { return message_; }

    // Brings the view up to the session's state: extended when the session's last change was an
    // append that followed the state this view saw, made anew otherwise. False when it was
    // already up to date.
    bool follow(const Session& session);

    // Whether the excursions are found: only while a view lists them, since finding them walks
    // every limited parameter's values over the whole log. Turned on, they are found anew at the
    // next follow; turned off, they are dropped. The current states are kept either way.
    void keepExcursions(bool keep);
    bool keepsExcursions() const { return keepExcursions_; }

    // Counts the changes of the excursions (one found, or one grown), so that a list of them
    // is made again only when they changed.
    std::uint64_t excursionChanges() const { return changes_; }
    // Every excursion, by index, then in store order (as findAllExcursions lists them).
    const std::vector<Excursion>& excursions() const { return all_; }
    // The state of the index's current value; normal without limits or values.
    LimitState current(ParameterIndex index) const { return current_[std::size_t(index)]; }
    // The last row holding a value of the index, 0 when none: an excursion that ends there is
    // still going on.
    std::size_t lastValueRow(ParameterIndex index) const { return lastRow_[std::size_t(index)]; }

  private:
    void rebuild(const Session& session);
    void extend(const Session& session);
    void finish(const Session& session);
    void dropExcursions();

    LimitSet limits_;
    std::string message_;
    bool stale_ = true;
    bool keepExcursions_ = false;
    std::uint64_t revision_ = 0;  // of the session state last followed
    std::array<std::vector<Excursion>, kIndexSlots> byIndex_;
    std::array<ExcursionWalk, kIndexSlots> walks_{};
    std::array<LimitState, kIndexSlots> current_{};
    std::array<std::size_t, kIndexSlots> lastRow_{};
    std::vector<Excursion> all_;
    std::uint64_t changes_ = 0;
};

}  // namespace orvex
