// The value chart's content: title, one point per series line and the category-axis labelling.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "decode/catalogue.h"
#include "session/window_model.h"

namespace orvex {

struct Session;

// Caption, or caption + " [" + unit + "]".
std::string chartTitle(const ParameterEntry& entry);

// Rebuilds the chart from the session's series lists.
ChartModel buildChart(const Session& session);

// Adds the row in slot of the series of index to a chart built by buildChart, as if it had
// been built with one more line.
void extendChart(const Session& session, ChartModel& chart, std::size_t slot, ParameterIndex index);

// Categories per label and tick for N rows above 100: N / 20 rounded half to even.
int categoriesPerLabel(std::size_t rows);

// Refreshes the chart title and chart for the index; an index without catalogue entry changes
// nothing.
void refreshChart(Session& session, ParameterIndex index);

}  // namespace orvex
