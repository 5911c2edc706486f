// Chart refresh from the series lists.
#include "session/chart_series.h"

#include <cmath>

#include "decode/value.h"
#include "session/session.h"

namespace orvex {
namespace {
constexpr std::size_t kAutomaticAxisLimit = 100;
constexpr std::size_t kHourMinuteColumn = 12;
constexpr std::size_t kHourMinuteWidth = 5;
}  // namespace

std::string chartTitle(const ParameterEntry& entry) {
    std::string title(entry.caption);
    if (!entry.unit.empty()) title.append(" [").append(entry.unit).append("]");
    return title;
}

int categoriesPerLabel(std::size_t rows) {
    return static_cast<int>(std::nearbyint(static_cast<double>(rows) / 20.0));
}

namespace {

ChartModel emptyChart(std::size_t rows) {
    ChartModel chart;
    chart.automaticAxis = rows <= kAutomaticAxisLimit;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : categoriesPerLabel(rows);
    chart.values.reserve(rows);
    chart.labels.reserve(rows);
    return chart;
}

// hh:mm of a series line that starts with a full time label.
std::string hourMinute(std::string_view line) {
    if (line.size() < kHourMinuteColumn) return {};
    return std::string(line.substr(kHourMinuteColumn - 1, kHourMinuteWidth));
}

// hh:mm of a frame time, as its time text writes it.
std::string hourMinute(DateValue time) {
    constexpr std::int64_t kDay = 86400;
    const auto second = static_cast<int>(((time.seconds % kDay) + kDay) % kDay);
    const int hour = second / 3600;
    const int minute = second / 60 % 60;
    return {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), ':',
            static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
}

// The chart label of series line r: from its frame's time where its line is a standard one (no
// text is made then), otherwise from its time label or, when that is short, the line itself.
std::string seriesLineLabel(const Session& session, std::size_t r) {
    const LineList& lines = session.model.seriesLines;
    if (r >= lines.size()) return {};
    const std::size_t slot = lines.slot(r);
    if (session.frames.isStandard(slot)) return hourMinute(session.frames.frameTime(slot));
    const TimeLabelText label = session.frames.timeLabel(slot);
    if (label.view().size() >= kHourMinuteColumn + kHourMinuteWidth - 1) {
        return hourMinute(label.view());
    }
    return hourMinute(lineText(session, lines, r));
}

}  // namespace

ChartModel buildChart(const std::vector<std::string>& seriesLines,
                      const std::vector<std::string>& valueTexts, char decimalSeparator) {
    const std::size_t rows = valueTexts.size();
    ChartModel chart = emptyChart(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        chart.values.push_back(readValueNumber(valueTexts[r], decimalSeparator));
        chart.labels.push_back(r < seriesLines.size() ? hourMinute(seriesLines[r]) : std::string());
    }
    return chart;
}

ChartModel buildChart(const Session& session) {
    const LineList& values = session.model.seriesValues;
    const std::size_t rows = values.size();
    ChartModel chart = emptyChart(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        chart.values.push_back(
            readValueNumber(lineText(session, values, r), session.decimalSeparator));
        chart.labels.push_back(seriesLineLabel(session, r));
    }
    return chart;
}

void refreshChart(Session& session, ParameterIndex index) {
    const ParameterEntry* entry = findParameter(index);
    if (entry == nullptr) return;
    WindowModel& m = session.model;
    m.chartTitle = chartTitle(*entry);
    m.chart = buildChart(session);
}

}  // namespace orvex
