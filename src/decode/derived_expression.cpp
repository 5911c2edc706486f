// Derived expressions through muparser: the text is rewritten once (rate(pN) into a variable),
// compiled once, and its bytecode evaluated for every sample.
#include "decode/derived_expression.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace orvex {
namespace {

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// N of a name "pN", or 0.
ParameterIndex inputIndex(std::string_view name) {
    if (name.size() < 2 || name.size() > 6 || name[0] != 'p') return 0;
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    return ec == std::errc{} && end == name.data() + name.size() && name[1] != '0' ? n : 0;
}

// Built by appending: GCC 12 at -O2 warns (-Wrestrict) on a literal prefixed to a temporary.
std::string variableName(const DerivedInput& input) {
    std::string name = input.rate ? "rate_p" : "p";
    name += std::to_string(input.index);
    return name;
}

void skipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

// At text[at] just after "rate": reads "( pN )" and returns N, or 0.
ParameterIndex rateOperand(std::string_view text, std::size_t& at) {
    skipBlanks(text, at);
    if (at >= text.size() || text[at] != '(') return 0;
    ++at;
    skipBlanks(text, at);
    const std::size_t start = at;
    while (at < text.size() && isNameChar(text[at])) ++at;
    const ParameterIndex index = inputIndex(text.substr(start, at - start));
    skipBlanks(text, at);
    if (index == 0 || at >= text.size() || text[at] != ')') return 0;
    ++at;
    return index;
}

// An assignment (=, +=, ...) would let an expression change its own inputs.
bool hasAssignment(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') continue;
        const char before = i > 0 ? text[i - 1] : ' ';
        const bool comparison = before == '=' || before == '<' || before == '>' || before == '!' ||
                                (i + 1 < text.size() && text[i + 1] == '=');
        if (!comparison) return true;
    }
    return false;
}

// The text muparser compiles, with each input noted once; empty problem when it could be read.
std::string rewrite(std::string_view text, std::vector<DerivedInput>& inputs,
                    std::string& problem) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const bool nameStart =
            isNameStart(c) && (at == 0 || (!isNameChar(text[at - 1]) && text[at - 1] != '.'));
        if (!nameStart) {
            out += c;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isNameChar(text[end])) ++end;
        const std::string_view name = text.substr(at, end - at);
        DerivedInput input{inputIndex(name), false};
        if (name == "rate") {
            input = {rateOperand(text, end), true};
            if (input.index == 0) {
                problem = "rate takes one input written pN, as in rate(p33)";
                return {};
            }
        } else if (name.starts_with("rate_")) {
            problem = "unknown name \"" + std::string(name) + "\" in the expression";
            return {};
        }
        if (input.index != 0) {
            if (std::find(inputs.begin(), inputs.end(), input) == inputs.end()) {
                inputs.push_back(input);
            }
            out += variableName(input);
        } else {
            out.append(name);
        }
        at = end;
    }
    return out;
}

// muparser's message names a position in the rewritten text, not in the operator's.
std::string withoutPosition(std::string message) {
    const std::size_t at = message.find(" at position");
    if (at != std::string::npos) message.erase(at);
    while (!message.empty() && message.back() == '.') message.pop_back();
    return message;
}

}  // namespace

std::string derivedInputName(const DerivedInput& input) {
    std::string name = input.rate ? "rate(p" : "p";  // appended: see variableName
    name += std::to_string(input.index);
    if (input.rate) name += ')';
    return name;
}

struct DerivedExpression::Parser {
    mu::Parser parser;
};

DerivedExpression::DerivedExpression() : parser_(std::make_unique<Parser>()) {}
DerivedExpression::~DerivedExpression() = default;

std::unique_ptr<DerivedExpression> DerivedExpression::compile(std::string_view text,
                                                              std::string& problem) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        problem = "the expression is empty";
        return nullptr;
    }
    if (text.find('"') != std::string_view::npos || hasAssignment(text)) {
        problem = "the expression may not hold texts in quotes or assignments";
        return nullptr;
    }
    std::unique_ptr<DerivedExpression> e(new DerivedExpression());
    const std::string rewritten = rewrite(text, e->inputs_, problem);
    if (!problem.empty()) return nullptr;
    e->current_.assign(e->inputs_.size(), 1.0);
    try {
        mu::Parser& p = e->parser_->parser;
        for (std::size_t i = 0; i < e->inputs_.size(); ++i) {
            p.DefineVar(variableName(e->inputs_[i]), &e->current_[i]);
        }
        p.SetExpr(rewritten);
        p.Eval();  // compiles now, so that a bad expression is reported with its entry
        if (p.GetNumResults() != 1) {
            problem = "the expression gives several results; write one";
            return nullptr;
        }
    } catch (const mu::Parser::exception_type& error) {
        const std::string token = error.GetToken();
        problem = error.GetCode() == mu::ecUNASSIGNABLE_TOKEN && !token.empty()
                      ? "unknown name \"" + token + "\" in the expression"
                      : "the expression cannot be read: " + withoutPosition(error.GetMsg());
        return nullptr;
    }
    return e;
}

// muparser's own bulk mode runs each block as an OpenMP region whose threads wait for each other
// at every block; on a busy machine that costs more than the arithmetic. The bytecode compiled
// once is evaluated here, on the calling thread.
double DerivedExpression::evaluate() {
    return parser_->parser.Eval();
}

}  // namespace orvex
