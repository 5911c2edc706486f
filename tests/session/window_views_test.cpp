// A session that leaves out the window's views (as orvex-decode and the Python module load)
// prints exactly what one that builds them prints: current values, beacon and time-frame lists,
// every series and the table; only the chart and the cube stay empty. A command's session leaves
// out the lists and texts the command does not print as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/catalogue.h"
#include "decode/packet_decoder.h"
#include "session/line_list.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex {
namespace {

const std::string kSample = std::string(ORVEX_SAMPLES_DIR) + "/orvex1-sample.log";

TEST(WindowViewsTest, PrintedResultsAreTheSameWithoutTheViews) {
    Session window;
    Session printed;
    printed.windowViews = false;
    ASSERT_TRUE(openLog(window, kSample).ok);
    ASSERT_TRUE(openLog(printed, kSample).ok);
    EXPECT_FALSE(window.model.chart.values.empty());  // else the comparison below shows nothing
    EXPECT_TRUE(printed.model.chart.values.empty());
    EXPECT_EQ(window.model.currentValues, printed.model.currentValues);
    EXPECT_EQ(lineTexts(window, window.model.beaconLines),
              lineTexts(printed, printed.model.beaconLines));
    EXPECT_EQ(lineTexts(window, window.model.timeFrameLines),
              lineTexts(printed, printed.model.timeFrameLines));
    for (std::size_t row = 1; row <= window.table.rowCount(); ++row) {
        ASSERT_EQ(window.table.kind(row), printed.table.kind(row));
        for (const ParameterEntry& e : parameterCatalogue()) {
            ASSERT_EQ(window.table.valueText(row, e.index, '.'),
                      printed.table.valueText(row, e.index, '.'));
        }
    }
    // Including the solar arrays (the cube's packet), beacons and time frames.
    for (const ParameterIndex index : {1, 2, 33, 96, 164, 193, 289, 305, 343, 363}) {
        try {
            selectParameter(window, index);
        } catch (const ScanError&) {
        }
        try {
            selectParameter(printed, index);
        } catch (const ScanError&) {
        }
        EXPECT_EQ(lineTexts(window, window.model.seriesLines),
                  lineTexts(printed, printed.model.seriesLines))
            << index;
        EXPECT_EQ(window.model.currentValues, printed.model.currentValues) << index;
    }
    EXPECT_TRUE(printed.model.chart.values.empty());
}

// A command's session builds only the list or texts it prints: each built one equals the
// window's, the others stay empty, and a selection lists the same lines without the window's
// value list.
TEST(WindowViewsTest, ACommandBuildsOnlyWhatItPrints) {
    Session window;
    ASSERT_TRUE(openLog(window, kSample).ok);
    const WindowModel& w = window.model;
    ASSERT_FALSE(w.beaconLines.empty() || w.timeFrameLines.empty() || w.currentValues[33].empty());
    const auto select = [](Session& s) {
        try {
            selectParameter(s, 33);
        } catch (const ScanError&) {  // lists what the scan listed, as the window does
        }
    };
    select(window);
    ASSERT_FALSE(w.seriesLines.empty());
    struct Case {
        const char* name;
        Session::Listed listed;
    };
    const Case cases[] = {{"current", {true, false, false}},
                          {"beacons", {false, true, false}},
                          {"timeframes", {false, false, true}},
                          {"table", {false, false, false}}};
    for (const Case& c : cases) {
        Session printed;
        printed.windowViews = false;
        printed.listed = c.listed;
        ASSERT_TRUE(openLog(printed, kSample).ok) << c.name;
        const WindowModel& p = printed.model;
        if (c.listed.currentValues) {
            EXPECT_EQ(w.currentValues, p.currentValues) << c.name;
        } else {
            EXPECT_EQ(p.currentValues, WindowModel{}.currentValues) << c.name;
        }
        EXPECT_EQ(lineTexts(printed, p.beaconLines), c.listed.beaconLines
                                                         ? lineTexts(window, w.beaconLines)
                                                         : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(lineTexts(printed, p.timeFrameLines), c.listed.timeFrameLines
                                                            ? lineTexts(window, w.timeFrameLines)
                                                            : std::vector<std::string>{})
            << c.name;
        select(printed);
        EXPECT_EQ(lineTexts(printed, p.seriesLines), lineTexts(window, w.seriesLines)) << c.name;
        EXPECT_TRUE(p.seriesValues.empty()) << c.name;
        EXPECT_EQ(p.currentValues[33].empty(), !c.listed.currentValues) << c.name;
    }
}

}  // namespace
}  // namespace orvex
