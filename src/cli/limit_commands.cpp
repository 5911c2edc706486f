// orvex-decode limits and explain: excursions beyond the limits, and the bytes and arithmetic
// behind one value.
#include <charconv>
#include <new>
#include <ostream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "decode/catalogue.h"
#include "decode/limits_file.h"
#include "ingest/display_text.h"
#include "session/excursions.h"
#include "session/frame_inspection.h"
#include "session/open_log.h"
#include "session/session.h"

namespace orvex::cli {
namespace {

// A whole number without sign or blanks, or nothing.
std::optional<long long> wholeOperand(const std::string& text) {
    // Succeeds only when from_chars reads the whole text; a value beyond long long fails as well.
    // Ranges are left to the callers, which reject values below kFirstIndex or a ROW below 1.
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return {};
    return v;
}

// Excursions of the catalogue parameters come first, then those of the derived parameters when the
// session has an evaluator. any is only ever set, never cleared, so across several logs it records
// whether any log had an excursion. Each row fills the seven columns of the header printed by
// printLimitExcursions, the worst value formatted by the derived definition for a derived
// parameter.
void printExcursions(const Session& session, const LimitSet& limits, std::ostream& out, bool& any) {
    std::vector<Excursion> all = findAllExcursions(session.frames, session.table, limits);
    if (session.derived.evaluator) {
        const std::vector<Excursion> more =
            findDerivedExcursions(session.frames, *session.derived.evaluator, limits);
        all.insert(all.end(), more.begin(), more.end());
    }
    for (const Excursion& e : all) {
        any = true;
        const DerivedDefinition* d = findDerived(session, e.index);
        const std::string worst = d != nullptr
                                      ? d->valueText(e.worst.asReal(), session.decimalSeparator)
                                      : e.worst.valueText(session.decimalSeparator);
        out << e.index << '\t'
            << (d != nullptr ? std::string_view(d->caption) : findParameter(e.index)->caption)
            << '\t' << limitStateName(e.state) << '\t'
            << frameTimeText(session.frames.frameTime(e.firstRow)) << '\t'
            << frameTimeText(session.frames.frameTime(e.lastRow)) << '\t' << worst << '\t'
            << e.frames << '\n';
    }
}

}  // namespace

int printLimitExcursions(const std::vector<std::string>& logs, const Options& options,
                         std::ostream& out, std::ostream& err) {
    const LimitsLoad limits = loadLimits(options.limitsFile);
    // The limits message can hold several lines, each printed as its own warning: "a\nb" prints
    // "a", moves past the break, then finds no further break, prints "b" and sets at to npos,
    // which ends the loop. A message ending in a line break prints no empty warning.
    for (std::size_t at = 0; at < limits.message.size();) {  // one warning a line
        const std::size_t end = limits.message.find('\n', at);
        err << "orvex-decode: warning: " << limits.message.substr(at, end - at) << '\n';
        at = end == std::string::npos ? end : end + 1;
    }
    // Reading the derived file into a scratch session lets each log's session take a copy of its
    // definitions without reading the file again.
    Session derivedOnly;  // the derived file is read once, its problems told once
    if (!useDerivedForCommand(derivedOnly, options, err)) return kNotLoadable;
    out << "index\tcaption\tstate\tfrom\tto\tworst\tframes\n";
    bool any = false;
    // Each log is loaded into a session of its own, so logs are checked one by one, not combined.
    // A log that cannot be loaded ends the command with kNotLoadable after the excursions of the
    // logs before it are already printed.
    for (const std::string& log : logs) {
        Session session;
        session.decimalSeparator = options.decimalSeparator;
        session.windowViews = false;             // only printed, never charted
        session.listed = {false, false, false};  // excursions come from the table alone
        if (derivedOnly.derived.evaluator) {
            useDerivedDefinitions(session, derivedOnly.derived.evaluator->definitions(),
                                  options.derivedFile);
        }
        if (!loadLogsForCommand(session, {log}, options, err)) return kNotLoadable;
        reportDerivedDomain(session, err);
        printExcursions(session, limits.limits, out, any);
    }
    // One excursion in any log is enough for kOutOfLimits.
    return any ? kOutOfLimits : kOk;
}

int printExplanation(const Session& session, const std::string& index, const std::string& row,
                     std::ostream& out, std::ostream& err) {
    const std::optional<long long> i = wholeOperand(index);
    // The upper bound is compared while the value is still long long, before it is narrowed to int
    // for findDerived; a derived index of the session is accepted even outside the catalogue's
    // range.
    const bool derived = i && *i <= kLastDerivedIndex && findDerived(session, static_cast<int>(*i));
    if (!derived && (!i || *i < kFirstIndex || *i > kLastIndex ||
                     findParameter(static_cast<int>(*i)) == nullptr)) {
        err << "orvex-decode: INDEX must be one of " << parameterIndexRanges()
            << " (orvex-decode parameters lists them)\n";
        return kUsage;
    }
    const auto parameter = static_cast<ParameterIndex>(*i);
    std::size_t slot = 0;
    // For "last", slot 0 stands for no frame: an empty derived series gives 0, and so does
    // lastFrameOf when the parameter has no frame.
    if (row == "last") {
        const DerivedSeries& s = derivedSeries(session, parameter);
        slot = derived ? (s.rows.empty() ? 0 : s.rows.back()) : lastFrameOf(session, parameter);
        if (slot == 0) {
            err << "orvex-decode: the log holds no frame of parameter " << parameter << '\n';
            return kUsage;
        }
    } else {
        const std::optional<long long> r = wholeOperand(row);
        // Slots count from 1, so 0 and negative rows are refused here; a slot past the end of the
        // log is left to explainDerived or inspectFrame, which report it as a problem.
        if (!r || *r < 1) {
            err << "orvex-decode: ROW must be a frame's slot from 1 on, or last\n";
            return kUsage;
        }
        slot = static_cast<std::size_t>(*r);
    }
    // Both explainers return an empty string on success and the reason otherwise, which becomes a
    // usage error.
    if (derived) {
        std::string text;
        if (const std::string problem = explainDerived(session, parameter, slot, text);
            !problem.empty()) {
            err << "orvex-decode: " << problem << '\n';
            return kUsage;
        }
        out << text;
        return kOk;
    }
    FrameInspection inspection;
    if (const std::string problem = inspectFrame(session, parameter, slot, inspection);
        !problem.empty()) {
        err << "orvex-decode: " << problem << '\n';
        return kUsage;
    }
    out << inspectionText(inspection);
    return kOk;
}

}  // namespace orvex::cli
