// A fuzzed log is loaded and all three CSV sets are written beside it, with both field
// separators and both decimal separators of the value texts.
//
// Checks: every file is written; it holds the header of its set; it starts with the separator;
// every line ends with CR LF and no CR or LF stands anywhere else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/catalogue.h"
#include "fuzz_support.h"
#include "session/csv_dialog_model.h"
#include "session/open_log.h"
#include "session/session.h"

namespace {

using namespace orvex;
using fuzz::check;

std::string headerOf(const CsvExportSet& set, char separator) {
    std::string header(1, separator);
    for (const ParameterIndex index : set.columns) {
        header.append(findParameter(index)->caption).push_back(separator);
    }
    return header + "\r\n";
}

void checkFile(const std::string& content, const CsvExportSet& set, char separator) {
    const std::string header = headerOf(set, separator);
    check(!content.empty() && content.front() == separator,
          "CSV file does not start with the "
          "separator",
          content.substr(0, 40));
    check(content.compare(0, header.size(), header) == 0, "CSV header is wrong",
          content.substr(0, header.size()));
    check(content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") == 0,
          "CSV file does not end with CR LF");
    for (std::size_t k = 0; k < content.size(); ++k) {
        if (content[k] == '\r') {
            check(k + 1 < content.size() && content[k + 1] == '\n', "CR without LF in CSV file");
        } else if (content[k] == '\n') {
            check(k > 0 && content[k - 1] == '\r', "LF without CR in CSV file");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session session;
    const std::string path = fuzz::writeScratchFile("pass.log", fuzz::asText(data, size));
    if (openLog(session, path).ok) {
        for (const char decimalSeparator : {'.', ','}) {
            session.decimalSeparator = decimalSeparator;
            for (const char separator : {',', ';'}) {
                for (const CsvExportSet& set : csvExportSets()) {
                    const CsvWriteResult written = writeCsvFile(session, separator, set);
                    check(written.ok, "CSV file not written", written.status);
                    checkFile(fuzz::readWholeFile(written.path), set, separator);
                }
            }
        }
    }
    fuzz::emptyScratchFolder();
    return 0;
}
