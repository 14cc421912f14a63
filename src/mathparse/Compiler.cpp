// The compiler: reads the formula with the grammar of the formula language
// and writes, instead of computing each value, the step that computes it.
// The steps come out in the order in which evaluating while reading would
// take them, each marked with the token that would then be current, so that
// running them reads the same arguments in the same order and fails the same
// way at the same place. A syntax error ends the program with a step that
// fails there: whatever comes before it still runs first.
#include <cstdint>

#include "mathparse/Builtins.h"
#include "mathparse/Engine.h"
#include "values/NumberText.h"

namespace velmora::mathparse {

namespace {

// Unwinds the compiler after the step that fails has been written.
struct Stopped {};

class Compiler {
public:
    Compiler(Engine& e, Program& p) : e_(e), tok_(e.tok), p_(p) {}

    void formula() {
        tok_.Restart();
        try {
            expression();
            if (!tok_.AtEnd()) fail(ErrorKind::Syntax);
            emit(Code::End, 0);
        } catch (const Stopped&) {
        }
    }

private:
    // Writes a step at the current token; `push` is what it adds to the stack.
    Instr& emit(Code code, int push, std::uint8_t sub = 0, std::int32_t n = 0, double x = 0.0) {
        height_ += push;
        if (height_ > static_cast<long>(p_.depth)) p_.depth = static_cast<std::size_t>(height_);
        return p_.code.push_back(Instr{code, sub, tok_.start(), n, x}), p_.code.back();
    }
    [[noreturn]] void fail(ErrorKind kind) {
        emit(Code::Fail, 0, static_cast<std::uint8_t>(kind));
        throw Stopped{};
    }
    bool is(Op op) const { return tok_.op == op; }
    void expect(Op op) {
        if (!is(op)) fail(ErrorKind::Syntax);
    }

    void expression();
    void relation();
    void comparison();
    void sum();
    void term();
    void power();
    void bits();
    void factor();
    void operand();
    void number(double (*read)(const Tokenizer&));
    void argument();
    void item(std::int32_t k);
    void call(std::int32_t k);
    bool name();
    void external();
    std::int32_t values();

    Engine& e_;
    Tokenizer& tok_;
    Program& p_;
    long height_ = 0;
    int nesting_ = 0;
};

// The value of a tkInteger token, as TextToReal reads its digits.
double IntegerLiteral(const Tokenizer& tok) {
    if (tok.length() > Tokenizer::kExactDigits) return TextToReal(tok.raw());
    return static_cast<double>(static_cast<std::int64_t>(tok.integer));  // below 10^15
}
double RealLiteral(const Tokenizer& tok) { return TextToReal(tok.raw()); }
double HexLiteral(const Tokenizer& tok) { return HexToInt(tok.raw()); }

// expression ::= relation { ("and" | "or" | "xor") relation }
void Compiler::expression() {
    if (nesting_++ > kMaxNesting) fail(ErrorKind::Syntax);
    relation();
    while (IsLogicalOp(tok_.op)) {
        const Op op = tok_.op;
        relation();  // both operands are always evaluated
        emit(Code::Logical, -1, static_cast<std::uint8_t>(op));
    }
    --nesting_;
}

// relation ::= ["not"] sum { compare sum }
void Compiler::relation() {
    tok_.nextToken();
    if (is(opNot)) {
        tok_.nextToken();
        comparison();
        emit(Code::Not, 0);
        return;
    }
    comparison();
}

// The sum { compare sum } part of a relation: a chain is 1 when every
// neighbouring pair holds, and every operand is evaluated.
void Compiler::comparison() {
    sum();
    if (!IsCompareOp(tok_.op)) return;
    Code step = Code::CompareFirst;
    int push = 0;
    while (IsCompareOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        sum();
        emit(step, push, static_cast<std::uint8_t>(op));
        step = Code::CompareNext;
        push = -1;
    }
    emit(Code::CompareEnd, -1);
}

// sum ::= ["+" | "-"] term { ("+" | "-") term }
void Compiler::sum() {
    const Op sign = tok_.op;
    if (IsSumOp(sign)) tok_.nextToken();
    term();
    if (sign == opMinus) emit(Code::Negate, 0);
    while (IsSumOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        term();
        emit(op == opPlus ? Code::Add : Code::Subtract, -1);
    }
}

// term ::= power { ("*" | "/" | "div" | "mod") power }
void Compiler::term() {
    power();
    while (IsTermOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        power();
        switch (op) {
        case opTimes: emit(Code::Multiply, -1); break;
        case opSlash: emit(Code::Divide, -1); break;
        case opDiv: emit(Code::IntegerDivide, -1); break;
        default: emit(Code::IntegerModulo, -1); break;
        }
    }
}

// power ::= bits { "^" bits }
void Compiler::power() {
    bits();
    while (is(opCaret)) {
        tok_.nextToken();
        bits();
        emit(Code::Power, -1);
    }
}

// bits ::= factor { ("&" | "|" | "!" | "<<" | ">>") factor }
void Compiler::bits() {
    factor();
    while (IsBitsOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        factor();
        emit(Code::Bitwise, -1, static_cast<std::uint8_t>(op));
    }
}

// factor ::= ["~"] operand
void Compiler::factor() {
    if (!is(opTilde)) {
        operand();
        return;
    }
    tok_.nextToken();
    operand();
    emit(Code::Complement, 0);
}

// operand ::= argument | "(" expression ")" | number | hex | name
void Compiler::operand() {
    switch (tok_.kind) {
    case tkInteger: number(IntegerLiteral); return;
    case tkReal: number(RealLiteral); return;
    case tkHex: number(HexLiteral); return;
    case tkArgument: argument(); return;
    case tkIdent:
        if (name()) {
            tok_.nextToken();
        } else {
            external();
        }
        return;
    default:
        // A second "~" lands here too: it cannot be doubled.
        if (!is(opOpen)) fail(ErrorKind::Syntax);
        expression();
        expect(opClose);
        tok_.nextToken();
        return;
    }
}

// A number literal, read once here. A literal beyond the range of a 64-bit
// real fails when the calculation reaches it, as a calculation error.
void Compiler::number(double (*read)(const Tokenizer&)) {
    double value;
    try {
        value = read(tok_);
    } catch (...) {
        fail(ErrorKind::Calculation);
    }
    emit(Code::Const, 1, 0, 0, value);
    tok_.nextToken();
}

// argument ::= "%0" | "%" N [ "[" expression ["," expression] "]" | "(" expression { "," expression } ")" ]
void Compiler::argument() {
    // The number saturates: any reference beyond the argument count is refused.
    std::int64_t n = 0;
    for (char c : tok_.raw()) {
        n = n * 10 + (c - '0');
        if (n > INT32_MAX) break;
    }
    if (n == 0) {
        tok_.nextToken();
        emit(Code::Result, 1);
        return;
    }
    if (n > e_.argCount || n == e_.funcArg) fail(ErrorKind::Syntax);
    const auto k = static_cast<std::int32_t>(n);
    tok_.nextToken();
    if (is(opOpenIndex)) {
        item(k);
    } else if (is(opOpen)) {
        call(k);
    } else {
        emit(Code::Arg, 1, 0, k);
    }
}

// item ::= "[" expression ["," expression] "]"
void Compiler::item(std::int32_t k) {
    expression();
    if (is(opComma)) {
        emit(Code::MatrixAsk, 1, 0, k - 1);
        expression();
        expect(opCloseIndex);
        emit(Code::MatrixCell, -2);
    } else {
        // The array is asked for before the "]" is looked at.
        if (!is(opCloseIndex)) {
            emit(Code::ArrayOnly, 0, 0, k - 1);
            fail(ErrorKind::Syntax);
        }
        emit(Code::ArrayItem, 0, 0, k - 1);
    }
    tok_.nextToken();
}

// The values of a call: expression { "," expression } up to the ")" that
// must follow; answers their count.
std::int32_t Compiler::values() {
    std::int32_t count = 0;
    do {
        expression();
        ++count;
    } while (is(opComma));
    expect(opClose);
    return count;
}

// call ::= "(" expression { "," expression } ")"
void Compiler::call(std::int32_t k) {
    const std::int32_t count = values();
    emit(Code::Call, 1 - count, 0, k - 1, count);
    tok_.nextToken();
}

// external ::= name [ "(" expression { "," expression } ")" ]
void Compiler::external() {
    if (e_.funcArg < 1 || e_.funcArg > e_.argCount) fail(ErrorKind::Syntax);
    ExternalCall call;
    call.name.assign(tok_.raw().data(), tok_.raw().size());
    call.link = e_.funcArg - 1;
    call.namePos = tok_.start();
    tok_.nextToken();
    const bool bracketed = is(opOpen);
    if (bracketed) call.count = values();
    const auto index = static_cast<std::int32_t>(p_.externals.size());
    const std::int32_t count = call.count;
    p_.externals.push_back(std::move(call));
    emit(Code::External, 1 - count, 0, index);
    if (bracketed) tok_.nextToken();
}

// name ::= constant | function "(" expression { "," expression } ")"
// Answers false for a name that is none of these; otherwise the current
// token is the last of the name's form.
bool Compiler::name() {
    const Name f = LookupName(tok_.text());
    switch (f) {
    case Name::Unknown: return false;
    case Name::Pi: emit(Code::Const, 1, 0, 0, kPi); return true;
    case Name::E: emit(Code::Const, 1, 0, 0, kE); return true;
    default: break;
    }
    if (IsReserved(f)) fail(ErrorKind::Syntax);
    const auto sub = static_cast<std::uint8_t>(f);
    tok_.nextToken();
    if (!is(opOpen)) fail(ErrorKind::Syntax);
    expression();
    if (IsOneArgument(f)) {
        emit(Code::OneArgument, 0, sub);
        expect(opClose);
        return true;
    }
    if (is(opComma)) {
        expression();
    } else if (IsStepped(f)) {
        emit(Code::Const, 1, 0, 0, 1.0);  // the step when none is given
    } else {
        fail(ErrorKind::Syntax);
    }
    if (IsStepped(f)) {
        emit(Code::Stepped, -1, sub);
    } else if (IsTwoArguments(f)) {
        emit(Code::TwoArguments, -1, sub);
    } else {
        // min and max fold each further value into the running one.
        for (;;) {
            emit(Code::MinMax, -1, sub);
            if (!is(opComma)) break;
            expression();
        }
    }
    expect(opClose);
    return true;
}

}  // namespace

void Engine::compile() {
    program.code.clear();
    program.externals.clear();
    program.depth = 0;
    Compiler(*this, program).formula();
    tok.Forget();
    if (stack.size() < program.depth) stack.resize(program.depth);
    program.valid = true;
}

double Engine::evaluate() {
    if (!program.valid) compile();
    return execute();
}

}  // namespace velmora::mathparse
