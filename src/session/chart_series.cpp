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

ChartModel buildChart(const std::vector<std::string>& seriesLines,
                      const std::vector<std::string>& valueTexts, char decimalSeparator) {
    ChartModel chart;
    const std::size_t rows = valueTexts.size();
    chart.automaticAxis = rows <= kAutomaticAxisLimit;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : categoriesPerLabel(rows);
    chart.values.reserve(rows);
    chart.labels.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        chart.values.push_back(readValueNumber(valueTexts[r], decimalSeparator));
        std::string label;
        if (r < seriesLines.size() && seriesLines[r].size() >= kHourMinuteColumn) {
            label = seriesLines[r].substr(kHourMinuteColumn - 1, kHourMinuteWidth);
        }
        chart.labels.push_back(std::move(label));
    }
    return chart;
}

void refreshChart(Session& session, ParameterIndex index) {
    const ParameterEntry* entry = findParameter(index);
    if (entry == nullptr) return;
    WindowModel& m = session.model;
    m.chartTitle = chartTitle(*entry);
    m.chart = buildChart(m.seriesLines, m.seriesValues, session.decimalSeparator);
}

}  // namespace orvex
