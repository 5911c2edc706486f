// The window's model: the lists, counts, value boxes, frame selector, progress, chart and cube
// picture that loading and decoding fill. Plain data without any window; the main window shows
// it, the command-line tool prints from it, tests read it. Counts stay numbers; their texts are
// made where they are shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/parameter_row.h"
#include "session/line_list.h"

namespace orvex {

// A horizontal scroll bar that, like the original control, allows a maximum below its minimum.
struct ScrollBarModel {
    bool visible = false;
    int minimum = 1;
    int maximum = 1;
    int position = 1;

    // Sets the maximum; a position outside the new range moves into it. True when it moved.
    bool setMaximum(int newMaximum);
    // Moves the position into the range; true when it changed.
    bool setPosition(int newPosition);
};

struct ProgressBarModel {
    int maximum = 100;
    int value = 0;
};

// The chart's row labels, each the hh:mm of its row's frame time (or less, from a short line).
// Consecutive rows mostly share their minute, so the labels are kept as runs of rows with the
// same one: a chart of millions of rows costs a few megabytes of labels, not tens.
class ChartLabels {
  public:
    static constexpr std::size_t kLongest = 5;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Label of row i (counted from 0), found by a search over the runs.
    std::string_view operator[](std::size_t i) const;
    std::string_view back() const { return runs_.back().cell.view(); }
    // Throws std::length_error for a label longer than kLongest.
    void push_back(std::string_view label);
    void emplace_back(std::string_view label) { push_back(label); }
    // The label of the last row once more.
    void repeatLast() { ++size_; }
    void clear() {
        runs_.clear();
        size_ = 0;
    }
    // Another list's labels of rows from..to-1 (counted from 0), added at the end.
    void append(const ChartLabels& other, std::size_t from, std::size_t to);
    // Runs kept: a new run starts wherever a label differs from the one before.
    std::size_t runs() const { return runs_.size(); }
    friend bool operator==(const ChartLabels&, const ChartLabels&) = default;

  private:
    struct Cell {
        std::array<char, kLongest> text{};
        std::uint8_t size = 0;
        std::string_view view() const { return {text.data(), size}; }
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct Run {
        std::size_t first;  // its first row
        Cell cell;
        friend bool operator==(const Run&, const Run&) = default;
    };
    void add(const Cell& cell, std::size_t rows);

    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

// Content of the value chart after a refresh.
struct ChartModel {
    ParameterIndex index = 0;    // the parameter charted, 0: none
    std::vector<double> values;  // one point per row, in store order
    ChartLabels labels;          // hh:mm of each row
    bool automaticAxis = true;
    int categoriesPerLabel = 1;  // with automatic scaling off: one label and tick every k rows
};

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What the solar-panel cube shows: six face colours in the order +X, -X, +Y, -Y, +Z, -Z and,
// once a frame has been drawn, that frame's time text.
struct CubePicture {
    std::array<Rgb, 6> faces{};
    bool hasTime = false;
    std::string timeText;
};

// Where the cube's frame selector stood when its caption was last set.
struct FramePosition {
    int position = 0;
    int maximum = 0;
    friend bool operator==(const FramePosition&, const FramePosition&) = default;
};
// "#position/maximum"
std::string framePositionText(const FramePosition& p);

// The main window's controls and the fields they show (object name → field):
//   List1 → seriesLines        List3 → seriesValues      List4 → beaconLines
//   List5 → timeFrameLines     Text1 → currentValues     Text4 → Session::logPath
//   Label1 → frameCount        Label3 → seriesCount      Label4 → timeFrameCount
//   Label8 → cubeFramePosition (and cubeFramePositionVisible)
//   HScroll1 → cubeFrameSelector   ProgressBar1 → progress   Frame1 → chartTitle
//   MSChart1 → chart           Picture1 → cubePicture
//   Option1(i), Text1(i), Label2(i) → a parameter's selector, its current value, its unit
struct WindowModel {
    LineList seriesLines{ListedText::SeriesLine};    // series lines of the last scan
    LineList seriesValues{ListedText::SeriesValue};  // value texts of the last scan
    LineList beaconLines{ListedText::BeaconLine};
    LineList timeFrameLines{ListedText::TimeFrameLine};
    std::array<std::string, kIndexSlots> currentValues;  // current-value text per index
    std::optional<std::size_t> frameCount;               // frames of the loaded log
    std::optional<std::size_t> seriesCount;              // series lines; none while a scan runs
    std::optional<std::size_t> timeFrameCount;           // time-frame lines
    std::optional<FramePosition> cubeFramePosition;
    bool cubeFramePositionVisible = false;
    ScrollBarModel cubeFrameSelector;
    ProgressBarModel progress;
    std::string chartTitle;
    ChartModel chart;
    CubePicture cubePicture;

    // The range warning of the byte assembler; the front end shows it as a message box.
    std::function<void(const std::string&)> rangeWarning;
    // Called whenever the progress value changes, so a window can repaint it.
    std::function<void(int value)> progressChanged;

    void setProgress(int value);
};

}  // namespace orvex
