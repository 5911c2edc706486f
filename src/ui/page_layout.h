// Where the main window puts each parameter's three controls (selector, value box, unit label)
// on its tab pages. Plain data, independent of the widget toolkit.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace orvex::ui {

// Pixel sizes at 96 dots per inch; y is counted from the top of the tab control.
inline constexpr int kSelectorHeight = 13;
inline constexpr int kValueBoxHeight = 19;
inline constexpr int kUnitLabelHeight = 17;

// The tab captions in tab order. "Beacon" holds the beacon list, not parameters.
inline constexpr std::array<std::string_view, 7> kTabCaptions = {
    "OBC", "EPS Battery", "EPS  Solar", "ADCS", "Comm", "Beacon", "OBC 2"};

struct ControlPlace {
    int index;  // parameter index of the three controls
    int y;      // top of the row
    int selectorX, selectorWidth;
    int valueX, valueWidth;
    int unitX, unitWidth;
};

// One place for every catalogue parameter, in ascending index order.
std::span<const ControlPlace> controlPlaces();
// The tab page of a place: its parameter's page.
std::string_view pageOf(const ControlPlace& place);
// The place of an index, or nullptr when the index has no controls.
const ControlPlace* findControlPlace(int index);

}  // namespace orvex::ui
