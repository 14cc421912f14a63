// The state of one MathParse element and the routines that work on it: the
// tokenizer, the grammar that evaluates while it parses, the built-in names,
// the argument access and the argument forms. Internal to the engine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "links/EventLink.h"
#include "mathparse/EngineError.h"
#include "mathparse/Tokenizer.h"
#include "values/TData.h"

namespace velmora::mathparse {

// Brackets, indices and argument lists nested deeper than this are a syntax
// error at the token that opens the level too many, long before the stack
// could run out: the deepest allowed nesting needs well under 1 MiB even in
// an unoptimised AddressSanitizer build (a test runs it on a 1 MiB stack),
// against the 8 MiB of the main thread.
constexpr int kMaxNesting = 256;

// The text that marks an error value in TextValue of a dtNull value.
constexpr std::string_view kErrorValueText = "MathParse Exception";

class Engine {
public:
    // Runs one calculation: on return errorIndex is -1 and result holds the
    // value, or errorIndex is 0/1 and errorPosition the failing token's start.
    void run();

    // Settings. A new element has them zero (ResultType Integer), except the
    // angle factor, which starts in radians rather than at 0.
    std::int32_t argCount = 0;
    std::uint8_t resultType = 0;
    double defaultResult = 0.0;
    double angleFactor = 1.0;
    std::int32_t funcArg = 0;

    // State between calculations.
    Tokenizer tok;
    double result = 0.0;
    std::int16_t errorIndex = -1;
    std::int16_t errorPosition = -1;
    TData lastCalc;
    // The record that argument reads are answered in, kept so that a read
    // neither builds nor destroys one.
    TData answer;
    std::vector<double> cache;
    std::vector<std::uint8_t> marks;
    std::vector<EventLink> links;
    bool running = false;
    // calc arrived while a calculation ran (through an element that answers
    // one of its reads): the calculation fails once that read returns.
    bool reentered = false;

    // The grammar (Parser.cpp).
    double parseExpression();
    double parseRelation();
    double parseSum();
    double parseTerm();
    double parsePower();
    double parseBits();
    double parseFactor();
    double parseOperand();

    // Built-in names (Builtins.cpp): computes the value of a known name's
    // whole form and answers true, or answers false for an unknown name.
    bool resolveName(double& value);

    // Argument access (MathParse.cpp): the plain %K, read once per calculation.
    double argumentValue(std::int32_t k);

    // Argument forms (ArgumentForms.cpp). Each starts on the token after %K
    // or on the name and returns past its closing bracket.
    double argumentItem(std::int32_t k);
    double argumentCall(std::int32_t k);
    double externalFunction();

    [[noreturn]] void raise(ErrorKind kind) const { Raise(kind, tok.start()); }
    // After every call out of the engine (a read through a link, a provider):
    // a calculation whose element was entered again meanwhile fails.
    void checkReentry() const {
        if (reentered) raise(ErrorKind::Calculation);
    }
    bool is(Op op) const { return tok.op == op; }
    // The current token must be the operator or bracket `op`; a syntax error otherwise.
    void expect(Op op) const {
        if (!is(op)) raise(ErrorKind::Syntax);
    }

private:
    double logicalChain(double left);
    double parseComparison();
    double compareChain(double left);
    double parseArgument();
    const TData& readArgument(const EventLink& link);
    int depth_ = 0;
};

}  // namespace velmora::mathparse
