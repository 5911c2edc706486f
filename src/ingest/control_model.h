// The controls' model: the lists, labels, value boxes, scroll bar, progress bar, chart and cube
// picture that loading and decoding fill. Plain data without any window; the main window shows
// it, the command-line tool prints from it, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Content of the value chart after a refresh.
struct ChartModel {
    std::vector<double> values;       // one point per row, in store order
    std::vector<std::string> labels;  // hh:mm of each row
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

inline constexpr int kIndexSlots = 364;  // parameter indices 1..363

struct ControlModel {
    std::vector<std::string> List1;              // series lines of the last scan
    std::vector<std::string> List3;              // value texts of the last scan
    std::vector<std::string> List4;              // beacon lines
    std::vector<std::string> List5;              // time-frame lines
    std::array<std::string, kIndexSlots> Text1;  // current-value text per parameter index
    std::string Text4;                           // path of the loaded log
    std::string Label1;                          // "<n> frames"
    std::string Label3;                          // number of series lines; empty while a scan runs
    std::string Label4;                          // number of time-frame lines
    std::string Label8;                          // "#position/maximum"
    bool Label8Visible = false;
    ScrollBarModel HScroll1;
    ProgressBarModel ProgressBar1;
    std::string Frame1;  // chart title
    ChartModel MSChart1;
    CubePicture Picture1;

    // The range warning of the byte assembler; the front end shows it as a message box.
    std::function<void(const std::string&)> messageBox;
    // Called whenever the progress bar's value changes, so a window can repaint it.
    std::function<void(int value)> progressChanged;

    void setProgress(int value);
};

}  // namespace orvex
