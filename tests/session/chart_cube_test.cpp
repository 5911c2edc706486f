// The chart content and the cube shading computed from the series lists and the decoded table.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "chart_reference.h"
#include "session/chart_series.h"
#include "session/cube_shading.h"
#include "session/line_list.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"
#include "test_support.h"

namespace orvex {
namespace {

using test::packetLine;
using test::unixMs;

const long long kT0 = unixMs(2012, 3, 17, 10, 0, 0);

TEST(Chart, TitleIsCaptionWithTheUnitInBrackets) {
    EXPECT_EQ(chartTitle(*findParameter(33)), "Battery Voltage [V]");
    EXPECT_EQ(chartTitle(*findParameter(42)), "HK1 Status");
    EXPECT_EQ(chartTitle(*findParameter(310)), "HK Power State ");
    EXPECT_EQ(chartTitle(*findParameter(327)), "ADCS Connect. Lost");
    EXPECT_EQ(chartTitle(*findParameter(346)), "ADCS Connect. Lost [sec]");
}

TEST(Chart, CategoryLabelsEveryTwentiethOfTheRowsAboveOneHundred) {
    const std::vector<std::pair<std::size_t, int>> cases = {
        {101, 5}, {110, 6}, {130, 6}, {150, 8}, {5000, 250}, {1000000, 50000}};
    for (const auto& [rows, k] : cases) EXPECT_EQ(categoriesPerLabel(rows), k) << rows;

    std::vector<std::string> lines;
    std::vector<std::string> values;
    for (int i = 0; i < 101; ++i) {
        lines.push_back("17.03.2012 10:" + std::string(i % 60 < 10 ? "0" : "") +
                        std::to_string(i % 60) + ":00 UTC:   1,5 V");
        values.push_back(i == 0 ? "0xA005" : "1,5");
    }
    ChartModel chart = test::chartOfLines(lines, values, ',');
    EXPECT_FALSE(chart.automaticAxis);
    EXPECT_EQ(chart.categoriesPerLabel, 5);
    EXPECT_EQ(chart.values[0], 0);  // status words plot at 0
    EXPECT_EQ(chart.values[1], 1.5);
    EXPECT_EQ(chart.labels[7], "10:07");
    lines.pop_back();
    values.pop_back();
    chart = test::chartOfLines(lines, values, ',');
    EXPECT_TRUE(chart.automaticAxis);
    EXPECT_EQ(chart.values.size(), 100u);
}

// The chart of a selection is built from the frame columns without making the series lines; it
// must equal the chart built from the lines' text, for standard and kept (non-standard) lines.
TEST(Chart, EqualsTheChartOfTheSeriesLinesText) {
    test::TempDir dir;
    std::string lower = packetLine(0x02, 0x19, kT0 + 3600000, {{11, 0xAB}});
    lower.replace(37, 2, "ab");  // kept as text: lower-case digits are not of the standard form
    std::string shortLabel = packetLine(0x02, 0x19, kT0 + 7200000);
    shortLabel += "   #12.3";  // a kept line whose time label is too short for hh:mm
    const std::vector<std::string> logs[] = {
        {packetLine(0x02, 0x19, kT0), lower, shortLabel,
         test::referenceLine(kT0, 2012, 3, 17, 9, 58, 30)},
    };
    std::vector<std::string> paths{std::string(ORVEX_SAMPLES_DIR) + "/orvex1-sample.log"};
    for (const auto& lines : logs) paths.push_back(dir.writeLog("chart.log", lines));
    for (const std::string& path : paths) {
        for (const char separator : {'.', ','}) {
            Session s;
            s.decimalSeparator = separator;
            ASSERT_TRUE(openLog(s, path).ok) << path;
            for (const ParameterIndex index : {33, 36, 42, 98, 101, 164, 288, 363}) {
                selectParameter(s, index);
                const ChartModel text =
                    test::chartOfLines(lineTexts(s, s.model.seriesLines),
                                       lineTexts(s, s.model.seriesValues), separator);
                EXPECT_EQ(s.model.chart.labels, text.labels) << path << " " << index;
                EXPECT_EQ(s.model.chart.values, text.values) << path << " " << index;
            }
        }
    }
}

// The labels kept as runs answer as a plain list of them: random labels, mostly repeated, added
// one by one, repeated and copied in ranges; equal lists compare equal however they were made.
TEST(Chart, LabelsKeptAsRunsAnswerAsAPlainList) {
    static constexpr const char* kLabels[] = {"10:00", "10:01", "", "9", "23:59"};
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        ChartLabels labels;
        std::vector<std::string> plain;
        for (int k = 0; k < 300; ++k) {
            if (!plain.empty() && random() % 3 == 0) {
                labels.repeatLast();
                plain.push_back(plain.back());
            } else {
                const std::string label = kLabels[random() % (random() % 4 == 0 ? 5 : 2)];
                labels.push_back(label);
                plain.push_back(label);
            }
        }
        ASSERT_EQ(labels.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(labels[i], plain[i]) << i;
        EXPECT_LT(labels.runs(), plain.size());
        const std::size_t from = random() % plain.size();
        const std::size_t to = from + random() % (plain.size() - from + 1);
        ChartLabels part;
        part.push_back(plain.front());
        part.append(labels, from, to);
        ChartLabels same;
        same.push_back(plain.front());
        for (std::size_t i = from; i < to; ++i) same.push_back(plain[i]);
        ASSERT_EQ(part.size(), to - from + 1);
        for (std::size_t i = 0; i < part.size(); ++i) {
            ASSERT_EQ(part[i], i == 0 ? plain.front() : plain[from + i - 1]) << i;
        }
        EXPECT_TRUE(part == same);
    }
    ChartLabels labels;
    EXPECT_THROW(labels.push_back("10:00:00"), std::length_error);
    EXPECT_TRUE(labels.empty());
}

TEST(Chart, IndicesWithoutCatalogueEntryLeaveTheChartAlone) {
    Session s;
    s.model.chartTitle = "before";
    s.model.seriesValues.push_back(1);
    refreshChart(s, 2);
    refreshChart(s, 105);
    EXPECT_EQ(s.model.chartTitle, "before");
    EXPECT_TRUE(s.model.chart.values.empty());
}

TEST(Cube, PanelColourRampAndLabelColour) {
    struct Case {
        double mA;
        int level;
        bool darkText;
    };
    const std::vector<Case> cases = {{0, 0, false},        {-20, 0, false},  {262, 191, false},
                                     {263, 192, true},     {350, 255, true}, {1000, 255, true},
                                     {0.6849315, 0, false}};  // 0.49999 rounds down
    for (const Case& c : cases) {
        const Rgb colour = panelColour(c.mA);
        EXPECT_EQ(colour,
                  (Rgb{static_cast<std::uint8_t>(c.level), static_cast<std::uint8_t>(c.level), 0}))
            << c.mA;
        EXPECT_EQ(faceTextColour(colour) == (Rgb{0, 0, 0}), c.darkText) << c.mA;
    }
    EXPECT_EQ(panelColour(2.0547945205479454).red, 2);  // 1.5 rounds to the even 2
}

class CubeTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Session session;

    // An EPS #3 frame whose six MPPT bytes are all raw.
    static std::string solar(long long t, std::uint8_t raw) {
        return packetLine(0x02, 0x1B, t,
                          {{19, raw}, {20, raw}, {21, raw}, {22, raw}, {23, raw}, {24, raw}});
    }
};

TEST_F(CubeTest, ScrollPositionChoosesTheFrameAndTheLaterOfTwoEqualTimesWins) {
    ASSERT_TRUE(openLog(session, dir.writeLog("c.log", {solar(kT0, 10), solar(kT0 + 60000, 60),
                                                        solar(kT0 + 60000, 100)}))
                    .ok);
    EXPECT_FALSE(session.model.cubePicture.hasTime);  // start-up drawing until a redraw
    selectParameter(session, 98);
    setScrollPosition(session, 2);
    const CubePicture& p = session.model.cubePicture;
    ASSERT_TRUE(p.hasTime);
    EXPECT_EQ(p.timeText, "2 10:01:00");
    // +X is parameter 98: raw 100 -> 282.203 mA -> level 206, from the third frame.
    EXPECT_EQ(p.faces[0], (Rgb{206, 206, 0}));
    setScrollPosition(session, 1);
    EXPECT_EQ(session.model.cubePicture.timeText, "2 10:00:00");
    EXPECT_EQ(session.model.cubePicture.faces[0], (Rgb{10, 10, 0}));  // 14.111 mA -> 10
}

TEST_F(CubeTest, PositionWithoutASeriesLineLeavesTheDrawing) {
    ASSERT_TRUE(openLog(session, dir.writeLog("c.log", {solar(kT0, 100)})).ok);
    selectParameter(session, 98);
    setScrollPosition(session, 1);
    redrawCube(session);
    const CubePicture before = session.model.cubePicture;
    selectParameter(session, 33);  // no EPS #1 frames: the list is empty
    redrawCube(session);
    EXPECT_EQ(session.model.cubePicture.timeText, before.timeText);
    EXPECT_EQ(session.model.cubePicture.faces, before.faces);
}

}  // namespace
}  // namespace orvex
