// Derived parameters in a session: kept in step with loads and following, written as texts.
#include "session/derived_parameters.h"

#include <algorithm>

#include "decode/value.h"
#include "session/frame_inspection.h"
#include "session/session.h"

namespace orvex {

// Reads the file, turns each problem into one line of the returned message, and installs the
// definitions even when problems were found. The message is empty when there were none.
std::string useDerivedFile(Session& session, const std::string& path) {
    DerivedRead read = readDerivedFile(path);
    std::string message;
    for (const DerivedProblem& p : read.problems) {
        // Problems tied to a line number use their own text. Others are written as their source
        // and what went wrong.
        message += (p.line > 0 ? p.text() : p.source + ": " + p.what) + "\n";
    }
    useDerivedDefinitions(session, std::move(read.definitions), path);
    return message;
}

void useDerivedDefinitions(Session& session, std::vector<DerivedDefinition> definitions,
                           std::string file) {
    session.derived.file = std::move(file);
    // The new evaluator replaces the old one. Pointers taken from derivedByIndex or findDerived
    // point into the old one's definitions.
    session.derived.evaluator = std::make_shared<DerivedEvaluator>(std::move(definitions));
    // Evaluates from the start because every series belongs to the new definitions, then marks the
    // model as rebuilt.
    updateDerived(session, true);    noteRebuilt(session);  // the derived series are made anew
}

void updateDerived(Session& session, bool fromStart) {
    DerivedEvaluator* e = session.derived.evaluator.get();
    if (e == nullptr) return;
    // fromStart restarts evaluation over the whole table. Otherwise extend is left to carry on
    // over frames appended since the last call.
    if (fromStart) e->restart();
    e->extend(session.frames, session.table);
}

std::vector<const DerivedDefinition*> derivedByIndex(const Session& session) {
    std::vector<const DerivedDefinition*> list;
    if (!session.derived.evaluator) return list;
    for (const DerivedDefinition& d : session.derived.evaluator->definitions()) list.push_back(&d);
    // Sorted by index for display. std::sort is not stable, so definitions sharing an index may
    // come in any order.
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->index < b->index; });
    return list;
}

const DerivedDefinition* findDerived(const Session& session, ParameterIndex index) {
    return session.derived.evaluator ? session.derived.evaluator->find(index) : nullptr;
}

const DerivedSeries& derivedSeries(const Session& session, ParameterIndex index) {
    // Without an evaluator a static empty series is returned, so callers always get a reference
    // they can read.
    static const DerivedSeries none;
    return session.derived.evaluator ? session.derived.evaluator->series(index) : none;
}

// rows and values are read in parallel at k, so k must be below the series' sample count.
std::string derivedSeriesLine(const Session& session, const DerivedDefinition& d, std::size_t k) {
    const DerivedSeries& s = derivedSeries(session, d.index);
    return seriesLine(session.frames.timeLabel(s.rows[k]).view(),
                      d.valueText(s.values[k], session.decimalSeparator), d.unit);
}

std::string derivedCurrentText(const Session& session, const DerivedDefinition& d) {
    const DerivedSeries& s = derivedSeries(session, d.index);
    // A series without samples has no current value and gives empty text.
    return s.values.empty() ? std::string{}
                            : d.valueText(s.values.back(), session.decimalSeparator);
}

std::vector<std::string> derivedDomainWarnings(const Session& session) {
    std::vector<std::string> lines;
    for (const DerivedDefinition* d : derivedByIndex(session)) {
        const std::size_t n = derivedSeries(session, d->index).domainErrors;
        // Only definitions that had at least one non-finite result get a line, in index order.
        if (n == 0) continue;
        lines.push_back("derived parameter " + std::to_string(d->index) + " (" + d->caption +
                        "): " + std::to_string(n) +
                        " frame(s) without a sample, the result was not a finite number "
                        "(division by zero, a function outside its domain)");
    }
    return lines;
}

namespace {

// Prefixes each line with margin and ends it with a newline. "a\nb\n" gives two lines, not three,
// because the scan stops once at passes the last newline. Empty text gives empty output.
std::string indented(const std::string& text, const std::string& margin) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out += margin + text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

// Declared ahead because explainAt and explainInput call each other, nesting one explanation
// inside the other.
std::string explainInput(const Session& session, const DerivedInputSample& in, int depth);

// One sample of an input parameter at a slot: its own explanation, down to the bytes.
std::string explainAt(const Session& session, ParameterIndex index, std::size_t slot, int depth) {
    std::string text;
    // A derived input is explained by its own definition and inputs. Any error, or a depth above
    // 8, yields no text, so only the input's summary line stands.
    if (isDerivedIndex(index)) {
        if (depth > 8 || !explainDerived(session, index, slot, text).empty()) return {};
        return text;
    }
    FrameInspection inspection;
    // A raw parameter is shown as its frame inspection. An inspection error again gives empty
    // text.
    if (!inspectFrame(session, index, slot, inspection).empty()) return {};
    return inspectionText(inspection);
}

std::string explainInput(const Session& session, const DerivedInputSample& in, int depth) {
    const std::string name = derivedInputName(in.input);
    // An input with no sample gets a single line and no nested detail.
    if (!in.has) return "Input " + name + ": no value at or before this frame\n";
    const char sep = session.decimalSeparator;
    std::string text = "Input " + name + " = " + formatReal(in.value, sep) + " from frame " +
                       std::to_string(in.row) + " at " +
                       frameTimeText(session.frames.frameTime(in.row));
    // A rate input depends on two samples, so the earlier frame is named and also explained below.
    if (in.input.rate) {
        text += ", and frame " + std::to_string(in.previousRow) + " at " +
                frameTimeText(session.frames.frameTime(in.previousRow));
    }
    text += '\n';
    // Each nested explanation is indented four more spaces than its input line.
    text += indented(explainAt(session, in.input.index, in.row, depth + 1), "    ");
    if (in.input.rate) {
        text += indented(explainAt(session, in.input.index, in.previousRow, depth + 1), "    ");
    }
    return text;
}

}  // namespace

// Appends the explanation to out and returns an empty string on success, or an error text with out
// left untouched.
std::string explainDerived(const Session& session, ParameterIndex index, std::size_t slot,
                           std::string& out) {
    const DerivedDefinition* d = findDerived(session, index);
    if (d == nullptr) return "no derived parameter has the index " + std::to_string(index);
    const DerivedSeries& s = derivedSeries(session, index);
    // Needs s.rows in ascending order. With rows {3, 7, 9}, slot 7 finds position 1 and reads
    // values[1]. Slot 8 lands on 9, which is not 8, so it is reported as having no sample.
    const auto at = std::lower_bound(s.rows.begin(), s.rows.end(), slot);
    if (at == s.rows.end() || *at != slot) {
        return "frame " + std::to_string(slot) + " holds no sample of derived parameter " +
               std::to_string(index);
    }
    const double value = s.values[static_cast<std::size_t>(at - s.rows.begin())];
    out += "Parameter:     " + std::to_string(index) + " " + d->caption +
           (d->unit.empty() ? "" : " (" + d->unit + ")") + ", derived\n";
    out += "Expression:    " + d->expression + "\n";
    out += "Frame:         " + std::to_string(slot) + " of " +
           std::to_string(session.frames.count()) + "\n";
    out += "Frame time:    " + frameTimeText(session.frames.frameTime(slot)) + "\n";
    out += "Value:         " + d->valueText(value, session.decimalSeparator) + "\n";
    // Each input is explained at the sample the evaluator used for this slot, starting at depth 0.
    for (const DerivedInputSample& in :
         session.derived.evaluator->inputsAt(session.frames, session.table, index, slot)) {
        out += explainInput(session, in, 0);
    }
    return {};
}

}  // namespace orvex
