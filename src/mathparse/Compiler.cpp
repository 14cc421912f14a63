// The compiler: reads the formula with the grammar of the formula language
// and writes, instead of computing each value, the step that computes it.
// The steps come out in the order in which evaluating while reading would
// take them, each marked with the token that would then be current, so that
// running them reads the same arguments in the same order and fails the same
// way at the same place. A syntax error ends the program with a step that
// fails there: whatever comes before it still runs first.
#include <algorithm>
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

    // Writes the program; answers the number of its steps.
    std::size_t formula() {
        // Every token brings at most two steps, and the formula has at most
        // one token per byte and the end marker; the step that ends the
        // program comes on top.
        const std::size_t bound = 2 * (tok_.Formula().size() + 1) + 2;
        if (p_.code.size() < bound) p_.code.resize(bound);
        out_ = p_.code.data();
        p_.read.Resize(static_cast<std::size_t>(e_.argCount));
        p_.read.NewPass();
        tok_.Restart();
        try {
            expression();
            if (!tok_.AtEnd()) fail(ErrorKind::Syntax);
            emit(Code::End);
        } catch (const Stopped&) {
        }
        return static_cast<std::size_t>(out_ - p_.code.data());
    }

private:
    // Writes a step at the current token.
    void emit(Code code, std::uint8_t sub = 0, std::int32_t n = 0, double x = 0.0) {
        *out_++ = Instr{code, sub, tok_.offset(), n, x};
    }
    // One of + - * / (0 to 3). A right operand that is a constant, an
    // argument read at the same token, or an argument already read, goes
    // into the operator's step.
    void arithmetic(int which) {
        static constexpr Code kPlain[] = {Code::Add, Code::Subtract, Code::Multiply, Code::Divide};
        static constexpr Code kConst[] = {Code::ConstAdd, Code::ConstSubtract, Code::ConstMultiply, Code::ConstDivide};
        static constexpr Code kArg[] = {Code::ArgAdd, Code::ArgSubtract, Code::ArgMultiply, Code::ArgDivide};
        static constexpr Code kCached[] = {Code::CachedAdd, Code::CachedSubtract, Code::CachedMultiply,
                                           Code::CachedDivide};
        Instr& last = out_[-1];  // the right operand's last step
        const std::int16_t pos = tok_.offset();
        if (last.code == Code::Const && !(which == 3 && last.x == 0.0)) {
            // A division by a constant zero stays a Divide step, so that
            // ConstDivide needs no test of its divisor.
            last.code = kConst[which];
            last.pos = pos;
        } else if (last.code == Code::Arg && last.pos == pos) {
            last.code = kArg[which];
        } else if (last.code == Code::Cached) {
            // A value from the cache cannot fail, wherever it was written.
            last.code = kCached[which];
            last.pos = pos;
        } else {
            emit(kPlain[which]);
        }
    }
    // Writes the step that pushes argument k: its read, or its value from
    // the cache when a step before this one read it.
    void read(std::int32_t k) {
        const auto i = static_cast<std::size_t>(k) - 1;
        if (p_.read.Read(i)) {
            emit(Code::Cached, 0, k - 1);
        } else {
            p_.read.Mark(i);
            emit(Code::Arg, 0, k - 1);
        }
    }
    [[noreturn]] void fail(ErrorKind kind) {
        emit(Code::Fail, static_cast<std::uint8_t>(kind));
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
    template <double (*read)(const Tokenizer&)>
    void number();
    void argument();
    void item(std::int32_t k);
    void call(std::int32_t k);
    bool name();
    void external();
    std::int32_t values();

    Engine& e_;
    Tokenizer& tok_;
    Program& p_;
    Instr* out_ = nullptr;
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
        emit(Code::Logical, static_cast<std::uint8_t>(op));
    }
    --nesting_;
}

// relation ::= ["not"] sum { compare sum }
[[gnu::always_inline]] inline void Compiler::relation() {
    tok_.nextToken();
    if (is(opNot)) {
        tok_.nextToken();
        comparison();
        emit(Code::Not);
        return;
    }
    comparison();
}

// The sum { compare sum } part of a relation: a chain is 1 when every
// neighbouring pair holds, and every operand is evaluated.
[[gnu::always_inline]] inline void Compiler::comparison() {
    sum();
    if (!IsCompareOp(tok_.op)) return;
    Code step = Code::CompareFirst;
    while (IsCompareOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        sum();
        emit(step, static_cast<std::uint8_t>(op));
        step = Code::CompareNext;
    }
    emit(Code::CompareEnd);
}

// sum ::= ["+" | "-"] term { ("+" | "-") term }
void Compiler::sum() {
    const Op sign = tok_.op;
    if (IsSumOp(sign)) tok_.nextToken();
    term();
    if (sign == opMinus) emit(Code::Negate);
    while (IsSumOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        term();
        arithmetic(op == opPlus ? 0 : 1);
    }
}

// Levels 4 to 7 are compiled into the sum level that calls them, so that an
// operand costs one call rather than four; each still reads as the rule it
// implements.

// term ::= power { ("*" | "/" | "div" | "mod") power }
[[gnu::always_inline]] inline void Compiler::term() {
    power();
    while (IsTermOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        power();
        switch (op) {
        case opTimes: arithmetic(2); break;
        case opSlash: arithmetic(3); break;
        case opDiv: emit(Code::IntegerDivide); break;
        default: emit(Code::IntegerModulo); break;
        }
    }
}

// power ::= bits { "^" bits }
[[gnu::always_inline]] inline void Compiler::power() {
    bits();
    while (is(opCaret)) {
        tok_.nextToken();
        bits();
        Instr& last = out_[-1];  // the exponent's last step
        if (last.code == Code::Const) {
            last.code = Code::ConstPower;
            last.pos = tok_.offset();
        } else {
            emit(Code::Power);
        }
    }
}

// bits ::= factor { ("&" | "|" | "!" | "<<" | ">>") factor }
[[gnu::always_inline]] inline void Compiler::bits() {
    factor();
    while (IsBitsOp(tok_.op)) {
        const Op op = tok_.op;
        tok_.nextToken();
        factor();
        emit(Code::Bitwise, static_cast<std::uint8_t>(op));
    }
}

// factor ::= ["~"] operand
[[gnu::always_inline]] inline void Compiler::factor() {
    // The commonest operand, an integer of up to 15 digits, is read here
    // rather than through a call of operand.
    if (tok_.kind == tkInteger && tok_.length() <= Tokenizer::kExactDigits) {
        emit(Code::Const, 0, 0, static_cast<double>(static_cast<std::int64_t>(tok_.integer)));
        tok_.nextToken();
        return;
    }
    // So is the next commonest, a plain argument %1..%N that the formula
    // may read; every other argument form goes the long way.
    if (tok_.kind == tkArgument && tok_.length() <= Tokenizer::kExactDigits) {
        const std::uint64_t n = tok_.integer;
        if (n - 1 < static_cast<std::uint64_t>(e_.argCount) && n != static_cast<std::uint64_t>(e_.funcArg)) {
            tok_.nextToken();
            const auto k = static_cast<std::int32_t>(n);
            if (is(opOpenIndex)) {
                item(k);
            } else if (is(opOpen)) {
                call(k);
            } else {
                read(k);
            }
            return;
        }
    }
    if (!is(opTilde)) {
        operand();
        return;
    }
    tok_.nextToken();
    operand();
    emit(Code::Complement);
}

// operand ::= argument | "(" expression ")" | number | hex | name
void Compiler::operand() {
    switch (tok_.kind) {
    case tkInteger: number<IntegerLiteral>(); return;
    case tkReal: number<RealLiteral>(); return;
    case tkHex: number<HexLiteral>(); return;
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
template <double (*read)(const Tokenizer&)>
[[gnu::noinline]] void Compiler::number() {
    double value;
    try {
        value = read(tok_);
    } catch (...) {
        fail(ErrorKind::Calculation);
    }
    emit(Code::Const, 0, 0, value);
    tok_.nextToken();
}

// argument ::= "%0" | "%" N [ "[" expression ["," expression] "]" | "(" expression { "," expression } ")" ]
[[gnu::noinline]] void Compiler::argument() {
    auto n = static_cast<std::int64_t>(tok_.integer);
    if (tok_.length() > Tokenizer::kExactDigits) {
        // The number saturates: any reference beyond the argument count is refused.
        n = 0;
        for (char c : tok_.raw()) {
            n = n * 10 + (c - '0');
            if (n > INT32_MAX) break;
        }
    }
    if (n == 0) {
        tok_.nextToken();
        emit(Code::Result);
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
        read(k);
    }
}

// item ::= "[" expression ["," expression] "]"
[[gnu::noinline]] void Compiler::item(std::int32_t k) {
    expression();
    if (is(opComma)) {
        emit(Code::MatrixAsk, 0, k - 1);
        expression();
        expect(opCloseIndex);
        emit(Code::MatrixCell);
    } else {
        // The array is asked for before the "]" is looked at.
        if (!is(opCloseIndex)) {
            emit(Code::ArrayOnly, 0, k - 1);
            fail(ErrorKind::Syntax);
        }
        emit(Code::ArrayItem, 0, k - 1);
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
[[gnu::noinline]] void Compiler::call(std::int32_t k) {
    const std::int32_t count = values();
    emit(Code::Call, 0, k - 1, count);
    tok_.nextToken();
}

// external ::= name [ "(" expression { "," expression } ")" ]
[[gnu::noinline]] void Compiler::external() {
    if (e_.funcArg < 1 || e_.funcArg > e_.argCount) fail(ErrorKind::Syntax);
    ExternalCall call;
    call.name.assign(tok_.raw().data(), tok_.raw().size());
    call.link = e_.funcArg - 1;
    call.namePos = tok_.start();
    tok_.nextToken();
    const bool bracketed = is(opOpen);
    if (bracketed) call.count = values();
    const auto index = static_cast<std::int32_t>(p_.externals.size());
    p_.externals.push_back(std::move(call));
    emit(Code::External, 0, index);
    if (bracketed) tok_.nextToken();
}

// name ::= constant | function "(" expression { "," expression } ")"
// Answers false for a name that is none of these; otherwise the current
// token is the last of the name's form.
[[gnu::noinline]] bool Compiler::name() {
    const Name f = LookupName(tok_.text());
    switch (f) {
    case Name::Unknown: return false;
    case Name::Pi: emit(Code::Const, 0, 0, kPi); return true;
    case Name::E: emit(Code::Const, 0, 0, kE); return true;
    default: break;
    }
    if (IsReserved(f)) fail(ErrorKind::Syntax);
    const auto sub = static_cast<std::uint8_t>(f);
    tok_.nextToken();
    if (!is(opOpen)) fail(ErrorKind::Syntax);
    expression();
    if (IsOneArgument(f)) {
        emit(Code::OneArgument, sub);
        expect(opClose);
        return true;
    }
    if (is(opComma)) {
        expression();
    } else if (IsStepped(f)) {
        emit(Code::Const, 0, 0, 1.0);  // the step when none is given
    } else {
        fail(ErrorKind::Syntax);
    }
    if (IsStepped(f)) {
        emit(Code::Stepped, sub);
    } else if (IsTwoArguments(f)) {
        emit(Code::TwoArguments, sub);
    } else {
        // min and max fold each further value into the running one.
        for (;;) {
            emit(Code::MinMax, sub);
            if (!is(opComma)) break;
            expression();
        }
    }
    expect(opClose);
    return true;
}

}  // namespace

void Engine::compile() {
    program.externals.clear();
    const std::size_t length = Compiler(*this, program).formula();
    tok.Forget();
    // The slots in memory: one for each push (the machine keeps the top
    // apart, and its first push writes a slot that nothing reads), two for
    // a matrix's provider and the index under it, and one where a call
    // writes the top beside the values under it.
    if (stack.size() < 2 * length + 1) stack.resize(2 * length + 1);
    program.valid = true;
}

double Engine::evaluate() {
    if (!program.valid) compile();
    return execute();
}

}  // namespace velmora::mathparse
