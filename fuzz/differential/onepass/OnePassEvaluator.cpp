// The formula engine's evaluator as it was before formulas were compiled:
// a recursive descent over the tokens that evaluates while it reads. Kept
// here, out of the product, as the reference that the compiled program is
// compared with: the differential driver builds the engine once with the
// product's compiler and machine and once with this file in their place.
#include <cstdint>
#include <vector>

#include "mathparse/Builtins.h"
#include "mathparse/Engine.h"
#include "mathparse/ExtendedMath.h"
#include "mathparse/MathParse.h"
#include "mathparse/Operators.h"
#include "mathparse/ValueList.h"
#include "values/NumberText.h"

namespace velmora::mathparse {

namespace {

// The value of a tkInteger token, as TextToReal reads its digits.
double IntegerLiteral(const Tokenizer& tok) {
    if (tok.length() > Tokenizer::kExactDigits) return TextToReal(tok.raw());
    return static_cast<double>(static_cast<std::int64_t>(tok.integer));  // below 10^15
}

// The grammar over one element's state.
class OnePass {
public:
    explicit OnePass(Engine& e) : e_(e), read_(static_cast<std::size_t>(e.argCount), false) {}

    double parseExpression();

private:
    double parseRelation();
    double parseSum();
    double parseTerm();
    double parsePower();
    double parseBits();
    double parseFactor();
    double parseOperand();
    bool resolveName(double& value);
    double argumentItem(std::int32_t k);
    double argumentCall(std::int32_t k);
    double externalFunction();
    double logicalChain(double left);
    double parseComparison();
    double compareChain(double left);
    double parseArgument();

    [[noreturn]] void raise(ErrorKind kind) const { Raise(kind, e_.tok.start()); }
    bool is(Op op) const { return e_.tok.op == op; }
    void expect(Op op) const {
        if (!is(op)) raise(ErrorKind::Syntax);
    }

    // The plain %K, read once per calculation: later uses take the value
    // that the first read left in the cache.
    double argumentValue(std::int32_t k) {
        const auto i = static_cast<std::size_t>(k) - 1;
        if (read_[i]) return e_.cache[i];
        const double value = e_.readArgument(i, e_.tok.start());
        read_[i] = true;
        return value;
    }

    Engine& e_;
    std::vector<bool> read_;  // the arguments read in this calculation
    int depth_ = 0;
};

}  // namespace

// expression ::= relation { ("and" | "or" | "xor") relation }
double OnePass::parseExpression() {
    if (depth_++ > kMaxNesting) raise(ErrorKind::Syntax);
    double value = parseRelation();
    if (IsLogicalOp(e_.tok.op)) value = logicalChain(value);
    --depth_;
    return value;
}

// The { ("and" | "or" | "xor") relation } part of an expression, after
// its first relation `left`. Both operands are always evaluated.
double OnePass::logicalChain(double left) {
    while (IsLogicalOp(e_.tok.op)) {
        const Op op = e_.tok.op;
        const bool a = left != 0;
        const bool b = parseRelation() != 0;
        const bool value = op == opAnd ? (a && b) : op == opOr ? (a || b) : (a != b);
        left = value ? 1.0 : 0.0;
    }
    return left;
}

// relation ::= ["not"] sum { compare sum }
double OnePass::parseRelation() {
    e_.tok.nextToken();
    if (is(opNot)) {
        e_.tok.nextToken();
        return parseComparison() == 0 ? 1.0 : 0.0;
    }
    return parseComparison();
}

// The sum { compare sum } part of a relation.
double OnePass::parseComparison() {
    const double value = parseSum();
    return IsCompareOp(e_.tok.op) ? compareChain(value) : value;
}

// A chain of comparisons after its first operand `left`: 1.0 when every
// neighbouring pair holds, else 0.0; every operand is evaluated.
double OnePass::compareChain(double left) {
    bool holds = true;
    while (IsCompareOp(e_.tok.op)) {
        const Op op = e_.tok.op;
        e_.tok.nextToken();
        const double right = parseSum();
        if (!Compare(op, left, right)) holds = false;
        left = right;
    }
    return holds ? 1.0 : 0.0;
}

// sum ::= ["+" | "-"] term { ("+" | "-") term }
double OnePass::parseSum() {
    const Op sign = e_.tok.op;
    if (IsSumOp(sign)) e_.tok.nextToken();
    double value = parseTerm();
    if (sign == opMinus) value = -value;
    while (IsSumOp(e_.tok.op)) {
        const Op op = e_.tok.op;
        e_.tok.nextToken();
        const double right = parseTerm();
        value = op == opPlus ? Add(value, right) : Subtract(value, right);
    }
    return value;
}

// term ::= power { ("*" | "/" | "div" | "mod") power }
double OnePass::parseTerm() {
    double value = parsePower();
    while (IsTermOp(e_.tok.op)) {
        const Op op = e_.tok.op;
        e_.tok.nextToken();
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
double OnePass::parsePower() {
    double value = parseBits();
    while (is(opCaret)) {
        e_.tok.nextToken();
        const double right = parseBits();
        value = Power(value, right);
    }
    return value;
}

// bits ::= factor { ("&" | "|" | "!" | "<<" | ">>") factor }
double OnePass::parseBits() {
    double value = parseFactor();
    while (IsBitsOp(e_.tok.op)) {
        const Op op = e_.tok.op;
        e_.tok.nextToken();
        const double right = parseFactor();
        value = Bitwise(op, value, right);
    }
    return value;
}

// factor ::= ["~"] operand
double OnePass::parseFactor() {
    // The commonest operand, an integer of up to 15 digits, is read here
    // rather than through a call of parseOperand.
    if (e_.tok.kind == tkInteger && e_.tok.length() <= Tokenizer::kExactDigits) {
        const double value = IntegerLiteral(e_.tok);
        e_.tok.nextToken();
        return value;
    }
    if (!is(opTilde)) return parseOperand();
    e_.tok.nextToken();
    return Complement(parseOperand());
}

// operand ::= argument | "(" expression ")" | number | hex | name
double OnePass::parseOperand() {
    double value;
    if (e_.tok.kind == tkInteger) {  // after "~", or of more than 15 digits
        value = IntegerLiteral(e_.tok);
        e_.tok.nextToken();
        return value;
    }
    switch (e_.tok.kind) {
    case tkArgument:
        return parseArgument();
    case tkReal:
        value = TextToReal(e_.tok.raw());
        e_.tok.nextToken();
        return value;
    case tkHex:
        value = HexToInt(e_.tok.raw());
        e_.tok.nextToken();
        return value;
    case tkIdent:
        if (!resolveName(value)) return externalFunction();
        e_.tok.nextToken();
        return value;
    default:
        // A second "~" lands here too: it cannot be doubled.
        if (!is(opOpen)) raise(ErrorKind::Syntax);
        value = parseExpression();
        expect(opClose);
        e_.tok.nextToken();
        return value;
    }
}

// argument ::= "%0" | "%" N [ "[" expression ["," expression] "]" | "(" expression { "," expression } ")" ]
double OnePass::parseArgument() {
    // The number saturates: any reference beyond the argument count is refused.
    std::int64_t n = 0;
    for (char c : e_.tok.raw()) {
        n = n * 10 + (c - '0');
        if (n > INT32_MAX) break;
    }
    if (n == 0) {
        e_.tok.nextToken();
        return e_.result;
    }
    if (n > e_.argCount || n == e_.funcArg) raise(ErrorKind::Syntax);
    const auto k = static_cast<std::int32_t>(n);
    e_.tok.nextToken();
    if (is(opOpenIndex)) return argumentItem(k);
    if (is(opOpen)) return argumentCall(k);
    return argumentValue(k);
}


// item ::= "[" expression ["," expression] "]"
double OnePass::argumentItem(std::int32_t k) {
    const EventLink& link = e_.links[k - 1];
    const double i = parseExpression();
    if (is(opComma)) {
        CellProvider* cells = ReadMatrix(link);
        e_.checkReentry(e_.tok.start());
        if (cells == nullptr) raise(ErrorKind::Calculation);
        const double j = parseExpression();
        expect(opCloseIndex);
        const auto row = static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(i)));
        const auto column = static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(j)));
        TData cell;
        cells->Cell(row, column, cell);
        e_.checkReentry(e_.tok.start());
        if (cell.Kind == dtNull) raise(ErrorKind::Calculation);
        const double value = AsReal(cell);
        e_.tok.nextToken();
        return value;
    }
    ItemProvider* items = ReadArray(link);
    e_.checkReentry(e_.tok.start());
    if (items == nullptr) raise(ErrorKind::Calculation);
    expect(opCloseIndex);
    TData index;
    MakeReal(index, i);
    TData item;
    const bool found = items->Item(index, item);
    e_.checkReentry(e_.tok.start());
    if (!found) raise(ErrorKind::Calculation);
    const double value = AsReal(item);
    e_.tok.nextToken();
    return value;
}

// call ::= "(" expression { "," expression } ")"
double OnePass::argumentCall(std::int32_t k) {
    ValueList list;
    do {
        list.Append(parseExpression());
    } while (is(opComma));
    expect(opClose);
    list.Ask(e_.links[k - 1]);
    e_.checkReentry(e_.tok.start());
    if (IsNullOrNoData(list.head)) raise(ErrorKind::Calculation);
    const double value = AsReal(list.head);
    e_.tok.nextToken();
    return value;
}

// external ::= name [ "(" expression { "," expression } ")" ]
double OnePass::externalFunction() {
    if (e_.funcArg < 1 || e_.funcArg > e_.argCount) raise(ErrorKind::Syntax);
    ValueList list;
    list.AppendName(e_.tok.raw());
    const std::int16_t nameStart = e_.tok.start();
    e_.tok.nextToken();
    const bool bracketed = is(opOpen);
    if (bracketed) {
        do {
            list.Append(parseExpression());
        } while (is(opComma));
        expect(opClose);
    }
    list.Ask(e_.links[e_.funcArg - 1]);
    e_.checkReentry(e_.tok.start());
    if (IsNullOrNoData(list.head)) Raise(ErrorKind::Syntax, nameStart);
    const double value = AsReal(list.head);
    if (bracketed) e_.tok.nextToken();
    return value;
}


// name ::= constant | function "(" expression { "," expression } ")"
bool OnePass::resolveName(double& value) {
    const Name name = LookupName(e_.tok.text());
    switch (name) {
    case Name::Unknown: return false;
    case Name::Pi: value = kPi; return true;
    case Name::E: value = kE; return true;
    default: break;
    }
    if (IsReserved(name)) raise(ErrorKind::Syntax);
    e_.tok.nextToken();
    if (!is(opOpen)) raise(ErrorKind::Syntax);
    const double x = parseExpression();
    if (IsOneArgument(name)) {
        value = OneArgument(name, x, e_.angleFactor);
        expect(opClose);
        return true;
    }
    double s = 1.0;
    if (is(opComma)) {
        s = parseExpression();
    } else if (!IsStepped(name)) {
        raise(ErrorKind::Syntax);
    }
    if (IsStepped(name)) {
        value = Stepped(name, x, s);
    } else if (IsTwoArguments(name)) {
        value = TwoArguments(name, x, s, e_.angleFactor);
    } else {
        // min and max keep the earlier of equal values.
        const bool isMin = name == Name::Min;
        value = x;
        for (;;) {
            if (isMin ? value > s : value < s) value = s;
            if (!is(opComma)) break;
            s = parseExpression();
        }
    }
    expect(opClose);
    return true;
}


double Engine::evaluate() {
    tok.Restart();
    OnePass pass(*this);
    try {
        const double value = pass.parseExpression();
        if (!tok.AtEnd()) Raise(ErrorKind::Syntax, tok.start());
        if (resultType == MathParse::rtInteger) RoundToInt64(Extended(value));
        tok.Forget();
        return value;
    } catch (const EngineError&) {
        throw;
    } catch (...) {
        // Floating-point faults, and whatever an element answering a read
        // raised, are calculation errors at the current token.
        Raise(ErrorKind::Calculation, tok.start());
    }
}

}  // namespace velmora::mathparse
