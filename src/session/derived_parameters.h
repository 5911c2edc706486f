// The derived parameters of a session: the definitions read from a derived-parameters file and
// their series over the loaded log, kept up to date by every load and by following. Front ends
// (the command-line tool, the window, a script binding) read the series and texts from here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "decode/derived_eval.h"
#include "decode/derived_file.h"

namespace orvex {

struct Session;

struct DerivedParameters {
    std::string file;  // the file they came from; empty when none is used
    std::shared_ptr<DerivedEvaluator> evaluator;
};

// Reads a derived-parameters file and uses its good entries; returns its problems, one
// "FILE:LINE: reason" a line (empty when there are none). The series are evaluated at once
// when a log is loaded.
std::string useDerivedFile(Session& session, const std::string& path);
// Uses definitions read elsewhere (in evaluation order, as readDerived gives them).
void useDerivedDefinitions(Session& session, std::vector<DerivedDefinition> definitions,
                           std::string file);
// Brings the series up to the decoded table: from the first row, or the rows it gained.
void updateDerived(Session& session, bool fromStart);

// The definitions by ascending index (none without a file).
std::vector<const DerivedDefinition*> derivedByIndex(const Session& session);
const DerivedDefinition* findDerived(const Session& session, ParameterIndex index);
// The series of a derived index (empty when it has none).
const DerivedSeries& derivedSeries(const Session& session, ParameterIndex index);

// Sample k of a series as the series list writes it: time label, value text, unit.
std::string derivedSeriesLine(const Session& session, const DerivedDefinition& d, std::size_t k);
// The last sample's value text, or empty.
std::string derivedCurrentText(const Session& session, const DerivedDefinition& d);
// One line per parameter that had frames without a sample because the result was no finite
// number (division by zero, a logarithm of a negative number).
std::vector<std::string> derivedDomainWarnings(const Session& session);

// What explain prints for a derived parameter at a frame slot: the expression, each input's
// value with its frame slot and time and that input's own explanation. Returns a problem (no
// such sample) or empty with the text in out.
std::string explainDerived(const Session& session, ParameterIndex index, std::size_t slot,
                           std::string& out);

}  // namespace orvex
