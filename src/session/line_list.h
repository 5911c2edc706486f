// A list the window shows, kept as the frame slots its lines come from. A line's text is made
// when it is read, so a mission archive leaves lists of four bytes a line instead of text: a
// million beacon lines would otherwise be a hundred megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/parameter_row.h"

namespace orvex {

struct Session;

// What each line of a list says about its frame.
enum class ListedText : std::uint8_t {
    SeriesLine,     // time label, value and unit of the list's parameter
    SeriesValue,    // the value text alone
    BeaconLine,     // time label and the beacon's characters
    TimeFrameLine,  // receive time and the on-board clock of a clock-reference frame
};

class LineList {
  public:
    explicit LineList(ListedText what) : what_(what) {}

    ListedText what() const { return what_; }
    // The parameter of a series list.
    ParameterIndex index() const { return index_; }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // The frame slot (1-based) line i (0-based) comes from.
    std::size_t slot(std::size_t i) const { return slots_[i]; }

    void push_back(std::size_t slot) { slots_.push_back(static_cast<std::uint32_t>(slot)); }
    void reserve(std::size_t n) { slots_.reserve(n); }
    void assign(const std::vector<std::size_t>& slots);
    // The slots of another list, without slack; what this list's lines say stays its own.
    void sameSlots(const LineList& other) { slots_ = other.slots_; }
    // Empties the list and gives its memory back: the next list may be far shorter.
    void release(ParameterIndex index = 0);

  private:
    ListedText what_;
    ParameterIndex index_ = 0;
    std::vector<std::uint32_t> slots_;  // a frame store holds far fewer than 2^32 frames
};

// The text of line i of a list of the session's window model.
std::string lineText(const Session& session, const LineList& list, std::size_t i);
// Every line of a list as text, for printing and for comparing two sessions.
std::vector<std::string> lineTexts(const Session& session, const LineList& list);

}  // namespace orvex
