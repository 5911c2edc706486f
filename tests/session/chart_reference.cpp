/*
 * Rebuilds a chart from the text of the series lines and their value texts. Each value text
 * becomes a number read with the given decimal separator, and each label is the hh:mm slice of the
 * matching line. Up to one hundred rows keep the automatic axis with one category per label.
 */
#include "chart_reference.h"

#include "decode/value.h"
#include "session/chart_series.h"

namespace orvex::test {

ChartModel chartOfLines(const std::vector<std::string>& seriesLines,
                        const std::vector<std::string>& valueTexts, char decimalSeparator) {
    constexpr std::size_t kAutomaticAxisLimit = 100;
    constexpr std::size_t kHourMinuteColumn = 12;  // hh:mm of a line's full time label
    constexpr std::size_t kHourMinuteWidth = 5;
    const std::size_t rows = valueTexts.size();
    ChartModel chart;
    // 100 rows keep the automatic axis, while 101 rows switch it off and take
    // categoriesPerLabel(101), which the chart test expects to be 5.
    chart.automaticAxis = rows <= kAutomaticAxisLimit;
    chart.categoriesPerLabel = chart.automaticAxis ? 1 : categoriesPerLabel(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        chart.values.push_back(readValueNumber(valueTexts[r], decimalSeparator));
        // A value row beyond the end of the series lines gets an empty label.
        const std::string& line = r < seriesLines.size() ? seriesLines[r] : std::string();
        // From "17.03.2012 10:07:00 UTC: ..." the five characters from index 11 give "10:07"; a
        // line shorter than twelve characters gives an empty label.
        chart.labels.push_back(line.size() < kHourMinuteColumn
                                   ? std::string()
                                   : line.substr(kHourMinuteColumn - 1, kHourMinuteWidth));
    }
    return chart;
}

}  // namespace orvex::test
