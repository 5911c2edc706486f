// The CSV set's content as the writer made it before it formatted in blocks on two threads: one
// row after another into a string, each cell's text made on its own. Kept as the plain reference
// the optimised writer must equal byte for byte.
#pragma once

#include <string>

#include "export/csv_export.h"

namespace orvex::reference {

std::string csvContent(const CsvSource& source, char separator, const CsvExportSet& set);

}  // namespace orvex::reference
