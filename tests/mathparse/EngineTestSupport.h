// Helpers shared by the engine tests: evaluating a formula in a MathParse
// element and reading what came out of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mathparse/MathParse.h"
#include "values/TData.h"

namespace velmora::testing {

enum class Outcome { Value, Syntax, Calculation };

struct Evaluation {
    Outcome outcome = Outcome::Value;
    double value = 0.0;
    std::string where;  // "line:column" of the error, empty on success
};

// Runs one calculation of `formula` in a fresh element (ArgCount 0, Real,
// Default 0) with onError linked, so that no box is shown.
inline Evaluation Evaluate(std::string_view formula, bool degrees = false) {
    MathParse parser;
    parser.SetArgCount(0);
    parser.SetFormula(formula);
    parser.SetResultType(MathParse::rtReal);
    parser.SetDefault(0.0);
    parser.SetAngleMode(degrees);
    parser.onError = EventLink{[](void*, TData&, std::uint16_t) {}, &parser, 0};
    TData v;
    parser.calc(v, 0);
    Evaluation e;
    switch (parser.ErrorIndex()) {
    case -1:
        e.value = parser.CurrentResult();
        return e;
    case 0: e.outcome = Outcome::Syntax; break;
    default: e.outcome = Outcome::Calculation; break;
    }
    // The message is the 71-byte head followed by line:column.
    e.where = parser.ErrorMessage().substr(71);
    return e;
}

inline const char* Name(Outcome o) {
    switch (o) {
    case Outcome::Value: return "value";
    case Outcome::Syntax: return "syntax error";
    default: return "calculation error";
    }
}

}  // namespace velmora::testing
