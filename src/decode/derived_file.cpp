// Reading derived-parameter files with toml++: each [[derived]] entry checked on its own, its
// expression compiled, its inputs looked up, then the entries ordered so that each comes after
// the derived entries it reads; entries in a cycle are left out.
#include "decode/derived_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "decode/catalogue.h"
#include "decode/limits_file.h"
#include "decode/packet_decoder.h"
#include "decode/value.h"
#include "ingest/input_file.h"

namespace orvex {
namespace {

using Problems = std::vector<DerivedProblem>;

// EntryReader turns one [[derived]] table into a DerivedDefinition and appends any problem to the
// list it shares with readDerived, tagged with the file's source name. Reading stops at the first
// failing key or check, so each entry adds at most one problem.
class EntryReader {
  public:
    EntryReader(std::string_view source, Problems& problems)
        : source_(source), problems_(problems) {}
    // The entry, or false with its problem noted.
    bool read(const toml::table& table, int line, DerivedDefinition& d);

  private:
    // Returns false so that a check can end with return fail(...).
    bool fail(int line, std::string what) {
        problems_.push_back({std::string(source_), line, std::move(what)});
        return false;
    }
    // A line of 0 or less falls back to the caller's line, which is the entry's own line.
    static int lineOf(const toml::node& node, int fallback) {
        const int line = static_cast<int>(node.source().begin.line);
        return line > 0 ? line : fallback;
    }
    // Only a TOML string is accepted; a number or table fails at the node's own line, not the
    // entry's.
    bool text(const toml::node& node, int line, std::string_view key, std::string& into) {
        if (!node.is_string())
            return fail(lineOf(node, line), std::string(key) + " must be a text in quotes");
        into = *node.value<std::string>();
        return true;
    }
    bool field(std::string_view key, const toml::node& node, int line, DerivedDefinition& d);
    std::string_view source_;
    Problems& problems_;
};

// A repeated key cannot reach here, since toml++ refuses it while parsing. Each accepted key
// overwrites the default set in DerivedDefinition.
bool EntryReader::field(std::string_view key, const toml::node& node, int line,
                        DerivedDefinition& d) {
    const int at = lineOf(node, line);
    if (key == "caption") return text(node, line, key, d.caption);
    if (key == "unit") return text(node, line, key, d.unit);
    if (key == "expression") return text(node, line, key, d.expression);
    // The range test alone would miss an integer that lands in 1000 to 1999 only after the cast,
    // so the second test also refuses any value that the cast to ParameterIndex changes.
    if (key == "index") {
        const std::optional<std::int64_t> v =
            node.is_integer() ? node.value<std::int64_t>() : std::nullopt;
        if (!v || !isDerivedIndex(static_cast<ParameterIndex>(*v)) ||
            *v != static_cast<ParameterIndex>(*v)) {
            return fail(at, "index must be a whole number from 1000 to 1999");
        }
        d.index = static_cast<ParameterIndex>(*v);
        return true;
    }
    if (key == "decimals") {
        const std::optional<std::int64_t> v =
            node.is_integer() ? node.value<std::int64_t>() : std::nullopt;
        if (!v || *v < 0 || *v > 15)
            return fail(at, "decimals must be a whole number from 0 to 15");
        d.decimals = static_cast<int>(*v);
        return true;
    }
    // is_number accepts both integers and floats, so max_age = 30 and max_age = 30.5 both read;
    // NaN, infinity, zero and negatives are refused.
    if (key == "max_age") {
        const std::optional<double> v = node.is_number() ? node.value<double>() : std::nullopt;
        if (!v || !std::isfinite(*v) || *v <= 0)
            return fail(at, "max_age must be a number of seconds above 0");
        d.maxAge = *v;
        return true;
    }
    return fail(at, "unknown key \"" + std::string(key) +
                        "\" (use index, caption, unit, decimals, expression, max_age)");
}

// Keys are read in the table's own order, and the required fields are checked only afterwards.
// Index 0 means "not given", because every valid index is at least 1000. The expression is
// compiled here only to check it and to collect its inputs; the compiled form is dropped.
bool EntryReader::read(const toml::table& table, int line, DerivedDefinition& d) {
    d.line = line;
    for (const auto& [key, node] : table) {
        if (!field(key.str(), node, line, d)) return false;
    }
    if (d.index == 0) return fail(line, "the entry has no index");
    if (d.caption.empty())
        return fail(line, "parameter " + std::to_string(d.index) + " has no caption");
    if (d.expression.empty()) {
        return fail(line, "parameter " + std::to_string(d.index) + " has no expression");
    }
    std::string problem;
    const std::unique_ptr<DerivedExpression> e = DerivedExpression::compile(d.expression, problem);
    if (!e) return fail(line, problem);
    d.inputs = e->inputs();
    // Samples are made at the frames that carry an input: without one there would be none.
    if (d.inputs.empty()) return fail(line, "the expression reads no parameter (write pN)");
    return true;
}

// The problem of an input that is not a derived one, or empty.
std::string decodedInputProblem(const DerivedInput& input) {
    // An empty result means the input is a known decoded parameter whose values are numbers;
    // findParameter is asked first so that parameterRow is called only for an index that exists.
    const ParameterRow* row = findParameter(input.index) ? parameterRow(input.index) : nullptr;
    if (row == nullptr) return "unknown input p" + std::to_string(input.index);
    const Value::Type type = valueTypeOf(*row);
    if (type != Value::Type::Whole && type != Value::Type::Real) {
        return "input p" + std::to_string(input.index) + " shows texts or hex words, not numbers";
    }
    return {};
}

// A cycle among the entries left: its indices in order, the first again at the end.
std::vector<ParameterIndex> findCycle(const std::map<ParameterIndex, DerivedDefinition>& left) {
    // Needs a non-empty map in which every entry reads at least one other entry still in it, which
    // order guarantees when a pass makes no progress. It starts at the smallest index and follows
    // the first input still present until an index repeats. For example, 1000→1001, 1001→1002,
    // 1002→1001 gives the path 1000,1001,1002; the repeat is 1001, so the prefix is cut and the
    // result is 1001,1002,1001.
    ParameterIndex at = left.begin()->first;
    std::vector<ParameterIndex> path;
    while (std::find(path.begin(), path.end(), at) == path.end()) {
        path.push_back(at);
        for (const DerivedInput& in : left.at(at).inputs) {
            if (left.contains(in.index)) {
                at = in.index;
                break;
            }
        }
    }
    path.erase(path.begin(), std::find(path.begin(), path.end(), at));
    path.push_back(at);
    return path;
}

// Orders the entries so that every one follows its derived inputs; leaves out those that read
// an unknown input or sit in (or read from) a cycle.
std::vector<DerivedDefinition> order(std::map<ParameterIndex, DerivedDefinition> left,
                                     std::string_view source, Problems& problems) {
    // Each pass over what is left places every entry whose derived inputs are all placed and drops
    // every entry with a bad input, until nothing is left. Entries are placed in ascending index
    // order within a pass.
    std::vector<DerivedDefinition> done;
    std::set<ParameterIndex> placed;
    auto leaveOut = [&](ParameterIndex index, std::string what) {
        problems.push_back({std::string(source), left.at(index).line, std::move(what)});
        left.erase(index);
    };
    while (!left.empty()) {
        bool progress = false;
        for (auto it = left.begin(); it != left.end();) {
            std::string problem;
            bool ready = true;
            // For decoded inputs, only the first problem found is kept. A derived input that is
            // neither placed nor waiting in left always overwrites it. That input was either never
            // given or was dropped in an earlier pass, so an entry that reads a dropped entry is
            // itself dropped as reading an unknown input.
            for (const DerivedInput& in : it->second.inputs) {
                if (!isDerivedIndex(in.index)) {
                    if (problem.empty()) problem = decodedInputProblem(in);
                } else if (!placed.contains(in.index)) {
                    ready = false;
                    if (!left.contains(in.index))
                        problem = "unknown input p" + std::to_string(in.index);
                }
            }
            // The iterator is advanced before leaveOut erases the entry it points at.
            if (!problem.empty()) {
                const ParameterIndex index = it++->first;
                leaveOut(index, problem);
                progress = true;
            } else if (ready) {
                placed.insert(it->first);
                done.push_back(std::move(it->second));
                it = left.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        // With no progress, every remaining entry waits on another remaining one, so a cycle
        // exists. Only the cycle's members are dropped here; entries that merely read from it are
        // dropped on the next pass as reading an unknown input.
        if (progress || left.empty()) continue;
        const std::vector<ParameterIndex> cycle = findCycle(left);
        std::string names;
        for (const ParameterIndex i : cycle)
            names += (names.empty() ? "" : " -> ") + std::to_string(i);
        // The last index repeats the first; leaving it out avoids a second erase, where left.at
        // would throw.
        for (std::size_t i = 0; i + 1 < cycle.size(); ++i) {
            leaveOut(cycle[i], "a cycle between derived parameters " + names);
        }
    }
    return done;
}

}  // namespace

// The first snprintf only measures the text; the second writes it, with size()+1 leaving room for
// the terminator. A negative length gives an empty text. Example: decimals 2, value -0.001 and
// separator ',' give "-0.00", then "-0,00", then "0,00".
std::string DerivedDefinition::valueText(double value, char decimalSeparator) const {
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    if (text.find_first_not_of("-0.,") == std::string::npos && text.starts_with('-')) {
        text.erase(0, 1);  // no "-0.0000"
    }
    return text;
}

std::string DerivedProblem::text() const {
    return source + ":" + std::to_string(line) + ": " + what;
}

// The nesting check runs before parsing. A parse error yields one problem and no definitions at
// all.
DerivedRead readDerived(std::string_view text, std::string_view source) {
    DerivedRead read;
    if (nestingDepth(text, true) > kMaxNesting) {
        // The TOML reader recurses once a level and has no bound of its own.
        read.problems.push_back({std::string(source), 1,
                                 "nested deeper than " + std::to_string(kMaxNesting) +
                                     " levels; not a derived-parameters file"});
        return read;
    }
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        read.problems.push_back({std::string(source), static_cast<int>(e.source().begin.line),
                                 std::string(e.description())});
        return read;
    }
    std::map<ParameterIndex, DerivedDefinition> entries;
    EntryReader reader(source, read.problems);
    for (const auto& [key, node] : root) {
        const int line = static_cast<int>(node.source().begin.line);
        // Any top-level key other than derived, or a derived that is not an array of tables, is
        // one problem, and the rest of the file is still read.
        const toml::array* list = key.str() == "derived" ? node.as_array() : nullptr;
        if (list == nullptr || !list->is_array_of_tables()) {
            read.problems.push_back({std::string(source),
                                     line > 0 ? line : static_cast<int>(key.source().begin.line),
                                     "only [[derived]] tables belong in this file"});
            continue;
        }
        for (const toml::node& element : *list) {
            DerivedDefinition d;
            const int at = static_cast<int>(element.source().begin.line);
            // as_table cannot be null here, since the list was checked to hold only tables.
            if (!reader.read(*element.as_table(), at, d)) continue;
            // With a repeated index, the first entry keeps it and the later one is reported.
            if (entries.contains(d.index)) {
                read.problems.push_back({std::string(source), at,
                                         "index " + std::to_string(d.index) +
                                             " is already used on line " +
                                             std::to_string(entries.at(d.index).line)});
                continue;
            }
            entries.emplace(d.index, std::move(d));
        }
    }
    // Ordering waits until every entry has been collected, so an entry may read a derived
    // parameter defined further down the file.
    read.definitions = order(std::move(entries), source, read.problems);
    // A stable sort keeps problems that share a line in the order they were found.
    std::stable_sort(
        read.problems.begin(), read.problems.end(),
        [](const DerivedProblem& a, const DerivedProblem& b) { return a.line < b.line; });
    return read;
}

DerivedRead readDerivedFile(const std::string& path) {
    std::string text;
    std::string reason;
    if (!readSettingsText(path, text, reason)) {
        DerivedRead read;
        read.problems.push_back({path, 0, reason});
        return read;
    }
    return readDerived(text, path);
}

}  // namespace orvex
