// Reading limits files with toml++ and checking every entry against the parameter rows.
#include "decode/limits_file.h"

#include <toml++/toml.h>

#include <charconv>
#include <cmath>

#include "decode/derived_file.h"
#include "decode/packet_decoder.h"
#include "ingest/input_file.h"

namespace orvex {
namespace {

// Collects the problems of one source text while each top-level key becomes a ParameterLimits;
// entry adds to the LimitSet only an entry without a problem of its own.
class Reader {
  public:
    explicit Reader(std::string_view source) : source_(source) {}

    // Line and column are toml++'s source position of the node or key at fault.
    void problem(const toml::source_region& where, std::string what) {
        problems.push_back({std::string(source_), static_cast<int>(where.begin.line),
                            static_cast<int>(where.begin.column), std::move(what)});
    }
    void entry(const toml::key& key, const toml::node& node, LimitSet& limits);

    std::vector<LimitsProblem> problems;

  private:
    bool bound(const toml::key& key, const toml::node& value, std::optional<double>& into);
    bool checkOrder(const toml::key& key, const ParameterLimits& l);
    std::string_view source_;
};

// is_number accepts integers as well as floats; a rejected value leaves into unset and makes the
// entry fail.
bool Reader::bound(const toml::key& key, const toml::node& value, std::optional<double>& into) {
    if (!value.is_number()) {
        problem(value.source(), std::string(key.str()) + " must be a number");
        return false;
    }
    const double v = value.value<double>().value_or(0);
    // TOML allows inf and nan as floats; both are refused here.
    if (!std::isfinite(v)) {
        problem(value.source(), std::string(key.str()) + " must be a finite number");
        return false;
    }
    into = v;
    return true;
}

bool Reader::checkOrder(const toml::key& key, const ParameterLimits& l) {
    // Listed in ascending order, so each pair of set bounds must not decrease: red_low 3.5 with
    // yellow_low 3.3 fails, equal bounds pass, unset bounds are skipped, and only the first bad
    // pair is reported.
    const std::pair<const char*, std::optional<double>> bounds[] = {
        {"red_low", l.redLow},
        {"yellow_low", l.yellowLow},
        {"yellow_high", l.yellowHigh},
        {"red_high", l.redHigh},
    };
    for (std::size_t i = 0; i < std::size(bounds); ++i) {
        for (std::size_t j = i + 1; j < std::size(bounds); ++j) {
            if (bounds[i].second && bounds[j].second && *bounds[i].second > *bounds[j].second) {
                problem(key.source(), std::string(bounds[i].first) + " is above " +
                                          bounds[j].first + " in [" + std::string(key.str()) + "]");
                return false;
            }
        }
    }
    return true;
}

void Reader::entry(const toml::key& key, const toml::node& node, LimitSet& limits) {
    int index = 0;
    const std::string_view name = key.str();
    // The whole key must parse as a decimal int: "33" does, while "33a" leaves end short and "+33"
    // makes from_chars fail.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    const bool number = ec == std::errc{} && end == name.data() + name.size();
    const ParameterRow* row = number ? parameterRow(index) : nullptr;
    const bool derived = number && isDerivedIndex(index);  // numbers computed from others
    if (row == nullptr && !derived) {
        problem(key.source(), "no parameter has the index \"" + std::string(name) + "\"");
        return;
    }
    const toml::table* table = node.as_table();
    if (table == nullptr) {
        problem(node.source(), std::string("[").append(name).append("] must be a table of limits"));
        return;
    }
    // Derived parameters are taken as real; when derived is false, row is not null here.
    const Value::Type type = derived ? Value::Type::Real : valueTypeOf(*row);
    const bool numeric = type == Value::Type::Whole || type == Value::Type::Real;
    ParameterLimits l;
    bool ok = true;
    // Every key is checked even after a failing one, so one entry can report several problems; ok
    // gathers them with &=.
    for (const auto& [k, v] : *table) {
        const std::string_view field = k.str();
        if (field == "red_low")
            ok &= bound(k, v, l.redLow);
        else if (field == "yellow_low")
            ok &= bound(k, v, l.yellowLow);
        else if (field == "yellow_high")
            ok &= bound(k, v, l.yellowHigh);
        else if (field == "red_high")
            ok &= bound(k, v, l.redHigh);
        else if (field == "comment" && v.is_string())
            l.comment = *v.value<std::string>();
        else if (field == "changes" && v.value<std::string>() == "alarm")
            l.alarmOnChange = true;
        else if (field == "changes" || field == "comment") {
            // Reached for a comment that is not a string, or a changes value other than the text
            // "alarm".
            problem(v.source(), field == "changes" ? "changes takes \"alarm\""
                                                   : "comment must be a text in quotes");
            ok = false;
        } else {
            problem(k.source(), "unknown key \"" + std::string(field) +
                                    "\" (use red_low, yellow_low, yellow_high, red_high, "
                                    "changes, comment)");
            ok = false;
        }
    }
    // An entry with any problem is dropped whole, not kept with its good keys.
    if (!ok) return;
    // An empty table has any() false, passes here and is set below; that is how it removes a
    // shipped entry.
    if (!numeric && l.any()) {
        problem(key.source(), "parameter " + std::string(name) + " shows texts or hex words; " +
                                  "limits do not apply to it");
        return;
    }
    if (l.alarmOnChange && type != Value::Type::Whole) {
        problem(key.source(), "changes = \"alarm\" needs a whole-number parameter; " +
                                  std::string(name) + " is not one");
        return;
    }
    if (!checkOrder(key, l)) return;
    // Reached only after the order check passes.
    limits.set(index, std::move(l));
}

}  // namespace

Value::Type valueTypeOf(const ParameterRow& row) {
    try {
        return row.convert(FrameBytes{}).type();
    } catch (const ScanError&) {
        // A row whose conversion throws ScanError on the zero frame counts as whole, so bounds and
        // change alarms are allowed for it.
        return Value::Type::Whole;
    }
}

bool readSettingsText(const std::string& path, std::string& text, std::string& reason) {
    return readSideFile(path, text, reason);
}

std::string LimitsProblem::text() const {
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

LimitsRead readLimits(std::string_view text, std::string_view source) {
    LimitsRead read;
    Reader reader(source);
    if (nestingDepth(text, true) > kMaxNesting) {
        // The TOML reader recurses once a level and has no bound of its own.
        read.problems.push_back(
            {std::string(source), 1, 1,
             "nested deeper than " + std::to_string(kMaxNesting) + " levels; not a limits file"});
        return read;
    }
    try {
        const toml::table root = toml::parse(text, source);
        // Keys are handled in table order; a parse error throws before any entry is read.
        for (const auto& [key, node] : root) reader.entry(key, node, read.limits);
    } catch (const toml::parse_error& e) {
        reader.problem(e.source(), std::string(e.description()));
    }
    read.problems = std::move(reader.problems);
    return read;
}

LimitsRead readLimitsFile(const std::string& path) {
    std::string text;
    std::string reason;
    if (!readSideFile(path, text, reason)) {
        LimitsRead read;
        // Line and column 0 mark a problem without a position; loadLimits prints such a problem as
        // source and what only.
        read.problems.push_back({path, 0, 0, reason});
        return read;
    }
    return readLimits(text, path);
}

const LimitSet& shippedLimits() {
    // Parsed once on the first call; only the limits of the read are kept, not its problems.
    static const LimitSet limits = readLimits(shippedLimitsText(), "data/limits.toml").limits;
    return limits;
}

LimitsLoad loadLimits(const std::string& userFile) {
    // Starts from a copy of the shipped limits, so the shipped set itself never changes.
    LimitsLoad load{shippedLimits(), {}};
    if (userFile.empty()) return load;
    const LimitsRead user = readLimitsFile(userFile);
    // The user file is used only when it has no problem at all; one bad key discards all of its
    // entries.
    if (user.problems.empty()) {
        load.limits.overrideWith(user.limits);
        return load;
    }
    for (const LimitsProblem& p : user.problems) {
        // Problems with a line are printed in text() form, the others as "source: what".
        load.message += (p.line > 0 ? p.text() : p.source + ": " + p.what) + "\n";
    }
    load.message += "the limits file " + userFile + " is not used; the shipped limits apply\n";
    return load;
}

}  // namespace orvex
