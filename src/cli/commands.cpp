// What each orvex-decode command prints.
#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "decode/catalogue.h"
#include "decode/limits_file.h"
#include "decode/packet_decoder.h"
#include "export/csv_export.h"
#include "ingest/display_text.h"
#include "session/csv_dialog_model.h"
#include "session/line_list.h"
#include "session/open_log.h"
#include "session/parameter_selection.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

// Writes one output line per entry of the list, each taken through lineText and then displayText,
// so log bytes are printed as display text; an empty list prints nothing.
void printLines(const Session& session, const LineList& lines, std::ostream& out) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out << displayText(lineText(session, lines, i)) << '\n';
    }
}

}  // namespace

// The header always has five columns, and a sixth only when the session has derived parameters.
int printParameters(const Session& session, std::ostream& out) {
    const std::vector<const DerivedDefinition*> derived = derivedByIndex(session);
    // With derived parameters a sixth column gives their expressions.
    const char* more = derived.empty() ? "" : "\t";
    out << "index\tcaption\tunit\tpage\tpacket" << (derived.empty() ? "" : "\texpression") << '\n';
    for (const ParameterEntry& e : parameterCatalogue()) {
        out << e.index << '\t' << e.caption << '\t' << e.unit << '\t' << e.tabPage << '\t'
            << e.packetType << '/' << e.packetSubtype << more << '\n';
    }
    // Derived rows come after all catalogue rows, in the order derivedByIndex gives, with the
    // fixed words Derived and derived in the page and packet columns.
    for (const DerivedDefinition* d : derived) {
        out << d->index << '\t' << d->caption << '\t' << d->unit << "\tDerived\tderived\t"
            << d->expression << '\n';
    }
    return kOk;
}

// No derived file leaves the session as it is and succeeds. Failing to read the file is the only
// failure; problems found in its text are only warnings, and the definitions that were read are
// still put into the session.
bool useDerivedForCommand(Session& session, const Options& options, std::ostream& err) {
    if (options.derivedFile.empty()) return true;
    std::string text;
    std::string reason;
    if (!readSettingsText(options.derivedFile, text, reason)) {
        err << "orvex-decode: Cannot read " << options.derivedFile << ": " << reason << '\n';
        return false;
    }
    DerivedRead read = readDerived(text, options.derivedFile);
    for (const DerivedProblem& p : read.problems)
        err << "orvex-decode: warning: " << p.text() << '\n';
    useDerivedDefinitions(session, std::move(read.definitions), options.derivedFile);
    return true;
}

void reportDerivedDomain(const Session& session, std::ostream& err) {
    for (const std::string& line : derivedDomainWarnings(session)) {
        err << "orvex-decode: warning: " << line << '\n';
    }
}

// A failed load prints only its error, with no warnings; a successful one prints each warning line
// describeWarnings gives.
bool reportLoad(const LoadResult& result, std::ostream& err) {
    if (!result.ok) {
        err << "orvex-decode: " << result.error << '\n';
        return false;
    }
    for (const std::string& line : describeWarnings(result.report)) {
        err << "orvex-decode: warning: " << line << '\n';
    }
    return true;
}

int printFrames(const Session& session, std::ostream& out) {
    // Frame lines are numbered from 1, so the loop runs from 1 up to and including count();
    // nothing is printed when the log holds no frame.
    for (std::size_t i = 1; i <= session.frames.count(); ++i) {
        out << displayText(session.frames.line(i).view()) << '\n';
    }
    return kOk;
}

int printTimeFrames(const Session& session, std::ostream& out) {
    printLines(session, session.model.timeFrameLines, out);
    return kOk;
}

// The text must be consumed entirely by from_chars, so an empty text, leading blanks, a plus sign
// or trailing characters such as "12x" fail, and so does a number too big for int. A derived
// parameter of the session is accepted before the catalogue range check, so its index need not lie
// between kFirstIndex and kLastIndex.
bool seriesIndex(const std::string& index, int& value, std::ostream& err, const Session* session) {
    const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), value);
    const bool whole = ec == std::errc{} && end == index.data() + index.size();
    if (whole && session != nullptr && findDerived(*session, value) != nullptr) return true;
    if (!whole || value < kFirstIndex || value > kLastIndex) {
        err << "orvex-decode: INDEX must be a whole number, one of " << parameterIndexRanges()
            << " (orvex-decode parameters lists them)\n";
        return false;
    }
    // The beacon and clock-reference scans give no series lines: their lists are what the
    // beacons and timeframes commands print.
    if (value == kBeaconIndex || value == kClockReferenceIndex) {
        err << "orvex-decode: index " << value << " is no parameter; "
            << (value == kBeaconIndex ? "beacons" : "timeframes") << " LOG prints the "
            << (value == kBeaconIndex ? "beacon texts" : "time frames") << '\n';
        return false;
    }
    // A number inside the overall range can still fall in a gap between the catalogue's ranges.
    if (findParameter(value) == nullptr) {
        err << "orvex-decode: no parameter has the index " << value << "; INDEX is one of "
            << parameterIndexRanges() << " (orvex-decode parameters lists them)\n";
        return false;
    }
    return true;
}

int printSeries(Session& session, const std::string& index, std::ostream& out, std::ostream& err) {
    int value = 0;
    if (!seriesIndex(index, value, err, &session)) return kUsage;
    // A derived series is not scanned from frames: its rows are read from derivedSeries and
    // printed as derivedSeriesLine gives them, without displayText.
    if (const DerivedDefinition* d = findDerived(session, value)) {
        const std::size_t n = derivedSeries(session, value).rows.size();
        for (std::size_t k = 0; k < n; ++k) out << derivedSeriesLine(session, *d, k) << '\n';
        return kOk;
    }
    // selectParameter can stop with ScanError partway; the lines gathered before the stop are
    // still printed, and the status is then kScanStopped rather than kOk.
    try {
        selectParameter(session, value);
    } catch (const ScanError& e) {
        printLines(session, session.model.seriesLines, out);
        err << "orvex-decode: the scan of parameter " << value << " stopped at frame " << e.frame()
            << ": " << displayText(e.what()) << '\n';
        return kScanStopped;
    }
    printLines(session, session.model.seriesLines, out);
    return kOk;
}

int printCurrent(const Session& session, std::ostream& out) {
    // currentValues is indexed directly by the parameter's index, so it must hold an entry for
    // every catalogue index.
    for (const ParameterEntry& entry : parameterCatalogue()) {
        out << entry.index << '\t'
            << displayText(session.model.currentValues[static_cast<std::size_t>(entry.index)])
            << '\n';
    }
    for (const DerivedDefinition* d : derivedByIndex(session)) {
        out << d->index << '\t' << derivedCurrentText(session, *d) << '\n';
    }
    return kOk;
}

int printBeacons(const Session& session, std::ostream& out) {
    printLines(session, session.model.beaconLines, out);
    return kOk;
}

// No sets given means every export set. Otherwise the list is split at commas: "eps2,adcs2" gives
// the key "eps2", leaves "adcs2", then a key with no comma empties the list. A trailing comma ends
// the loop without another key. The first unknown key stops with kUsage before any file is
// written.
int writeCsv(Session& session, const Options& options, std::ostream& out, std::ostream& err) {
    std::vector<const CsvExportSet*> sets;
    if (options.sets.empty()) {
        for (const CsvExportSet& s : csvExportSets()) sets.push_back(&s);
    } else {
        std::string_view list = options.sets;
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view key = list.substr(0, comma);
            const CsvExportSet* set = findCsvExportSet(key);
            if (set == nullptr) {
                err << "orvex-decode: unknown export set \"" << key
                    << "\" (use adcs2, eps2, eps3)\n";
                return kUsage;
            }
            sets.push_back(set);
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    const char separator = options.semicolon ? ';' : ',';
    // Whatever order or repetition the user gave, each chosen set appears once and in the order of
    // csvExportSets: "eps2,adcs2,eps2" yields adcs2 then eps2.
    std::vector<const CsvExportSet*> ordered;
    for (const CsvExportSet& set : csvExportSets()) {  // always in the export order
        if (std::find(sets.begin(), sets.end(), &set) != sets.end()) ordered.push_back(&set);
    }
    for (const CsvWriteResult& result :
         writeCsvFiles(session, separator, ordered, options.output)) {
        // Paths are the file system's bytes and are printed as such (not as log text).
        if (!result.ok) {
            err << "orvex-decode: " << result.status << '\n';
            return kNotWritable;
        }
        out << result.path << '\n';
    }
    return kOk;
}

}  // namespace orvex::cli
