// The chart as the window first drew it: read back from the text of the series lines and values.
// The session builds its chart from the frames without making that text; the tests hold it to
// this plain version.
#pragma once

#include <string>
#include <vector>

#include "session/window_model.h"

namespace orvex::test {

// The chart of the series lines and their value texts (read with the decimal separator).
ChartModel chartOfLines(const std::vector<std::string>& seriesLines,
                        const std::vector<std::string>& valueTexts, char decimalSeparator);

}  // namespace orvex::test
