// The grammar of the formula language. Each level evaluates as it reads:
// an operator is applied as soon as its right operand has been read.
#include <cstdint>

#include "mathparse/Engine.h"
#include "mathparse/Operators.h"
#include "values/NumberText.h"

namespace velmora::mathparse {

namespace {

// The value of a tkInteger token, as TextToReal reads its digits.
double IntegerLiteral(const Tokenizer& tok) {
    if (tok.length() > Tokenizer::kExactDigits) return TextToReal(tok.raw());
    return static_cast<double>(static_cast<std::int64_t>(tok.integer));  // below 10^15
}

}  // namespace

// expression ::= relation { ("and" | "or" | "xor") relation }
double Engine::parseExpression() {
    if (depth_++ > kMaxNesting) raise(ErrorKind::Syntax);
    double value = parseRelation();
    if (IsLogicalOp(tok.op)) value = logicalChain(value);
    --depth_;
    return value;
}

// The { ("and" | "or" | "xor") relation } part of an expression, after
// its first relation `left`. Both operands are always evaluated.
double Engine::logicalChain(double left) {
    while (IsLogicalOp(tok.op)) {
        const Op op = tok.op;
        const bool a = left != 0;
        const bool b = parseRelation() != 0;
        const bool value = op == opAnd ? (a && b) : op == opOr ? (a || b) : (a != b);
        left = value ? 1.0 : 0.0;
    }
    return left;
}

// relation ::= ["not"] sum { compare sum }
double Engine::parseRelation() {
    tok.nextToken();
    if (is(opNot)) {
        tok.nextToken();
        return parseComparison() == 0 ? 1.0 : 0.0;
    }
    return parseComparison();
}

// The sum { compare sum } part of a relation.
double Engine::parseComparison() {
    const double value = parseSum();
    return IsCompareOp(tok.op) ? compareChain(value) : value;
}

// A chain of comparisons after its first operand `left`: 1.0 when every
// neighbouring pair holds, else 0.0; every operand is evaluated.
double Engine::compareChain(double left) {
    bool holds = true;
    while (IsCompareOp(tok.op)) {
        const Op op = tok.op;
        tok.nextToken();
        const double right = parseSum();
        if (!Compare(op, left, right)) holds = false;
        left = right;
    }
    return holds ? 1.0 : 0.0;
}

// sum ::= ["+" | "-"] term { ("+" | "-") term }
double Engine::parseSum() {
    const Op sign = tok.op;
    if (IsSumOp(sign)) tok.nextToken();
    double value = parseTerm();
    if (sign == opMinus) value = -value;
    while (IsSumOp(tok.op)) {
        const Op op = tok.op;
        tok.nextToken();
        const double right = parseTerm();
        value = op == opPlus ? Add(value, right) : Subtract(value, right);
    }
    return value;
}

// Levels 4 to 6 are compiled into the sum level that calls them, so that an
// operand costs one call (of parseFactor) rather than four; each still reads
// as the rule it implements.

// term ::= power { ("*" | "/" | "div" | "mod") power }
[[gnu::always_inline]] inline double Engine::parseTerm() {
    double value = parsePower();
    while (IsTermOp(tok.op)) {
        const Op op = tok.op;
        tok.nextToken();
        const double right = parsePower();
        switch (op) {
        case opTimes: value = Multiply(value, right); break;
        case opSlash: value = Divide(value, right); break;
        case opDiv: value = IntegerDivide(value, right); break;
        default: value = IntegerModulo(value, right); break;
        }
    }
    return value;
}

// power ::= bits { "^" bits }
[[gnu::always_inline]] inline double Engine::parsePower() {
    double value = parseBits();
    while (is(opCaret)) {
        tok.nextToken();
        const double right = parseBits();
        value = Power(value, right);
    }
    return value;
}

// bits ::= factor { ("&" | "|" | "!" | "<<" | ">>") factor }
[[gnu::always_inline]] inline double Engine::parseBits() {
    double value = parseFactor();
    while (IsBitsOp(tok.op)) {
        const Op op = tok.op;
        tok.nextToken();
        const double right = parseFactor();
        value = Bitwise(op, value, right);
    }
    return value;
}

// factor ::= ["~"] operand
[[gnu::always_inline]] inline double Engine::parseFactor() {
    // The commonest operand, an integer of up to 15 digits, is read here
    // rather than through a call of parseOperand.
    if (tok.kind == tkInteger && tok.length() <= Tokenizer::kExactDigits) {
        const double value = IntegerLiteral(tok);
        tok.nextToken();
        return value;
    }
    if (!is(opTilde)) return parseOperand();
    tok.nextToken();
    return Complement(parseOperand());
}

// operand ::= argument | "(" expression ")" | number | hex | name
double Engine::parseOperand() {
    double value;
    if (tok.kind == tkInteger) {  // after "~", or of more than 15 digits
        value = IntegerLiteral(tok);
        tok.nextToken();
        return value;
    }
    switch (tok.kind) {
    case tkArgument:
        return parseArgument();
    case tkReal:
        value = TextToReal(tok.raw());
        tok.nextToken();
        return value;
    case tkHex:
        value = HexToInt(tok.raw());
        tok.nextToken();
        return value;
    case tkIdent:
        if (!resolveName(value)) return externalFunction();
        tok.nextToken();
        return value;
    default:
        // A second "~" lands here too: it cannot be doubled.
        if (!is(opOpen)) raise(ErrorKind::Syntax);
        value = parseExpression();
        expect(opClose);
        tok.nextToken();
        return value;
    }
}

// argument ::= "%0" | "%" N [ "[" expression ["," expression] "]" | "(" expression { "," expression } ")" ]
double Engine::parseArgument() {
    // The number saturates: any reference beyond the argument count is refused.
    std::int64_t n = 0;
    for (char c : tok.raw()) {
        n = n * 10 + (c - '0');
        if (n > INT32_MAX) break;
    }
    if (n == 0) {
        tok.nextToken();
        return result;
    }
    if (n > argCount || n == funcArg) raise(ErrorKind::Syntax);
    const auto k = static_cast<std::int32_t>(n);
    tok.nextToken();
    if (is(opOpenIndex)) return argumentItem(k);
    if (is(opOpen)) return argumentCall(k);
    return argumentValue(k);
}

}  // namespace velmora::mathparse
