// The machine that runs a compiled formula: a loop over its steps with a
// stack of values. Every fault of a step is reported at the step's token.
#include <cstdint>
#include <cstring>

#include "mathparse/Builtins.h"
#include "mathparse/Engine.h"
#include "mathparse/ExtendedMath.h"
#include "mathparse/MathParse.h"
#include "mathparse/Operators.h"
#include "mathparse/ValueList.h"

namespace velmora::mathparse {

namespace {

double True(bool holds) { return holds ? 1.0 : 0.0; }

double Logical(Op op, double left, double right) {
    const bool a = left != 0;
    const bool b = right != 0;
    return True(op == opAnd ? (a && b) : op == opOr ? (a || b) : (a != b));
}

double MinMax(Name f, double value, double s) {
    // The earlier of equal values stays.
    if (f == Name::Min ? value > s : value < s) return s;
    return value;
}

// The index of a matrix item: nearest integer, ties to even, low 32 bits.
std::int32_t CellIndex(double x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(RoundToInt64(x))); }

// Whether a 64-bit real is finite, from its bits: the exponent field is
// not all ones. Written as the quick steps of the arithmetic test their
// result's field, so that after one that has tested it the compiler drops
// this test as already made.
[[gnu::always_inline]] inline bool Finite(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (static_cast<unsigned>(bits >> 52) & 0x7FF) != 0x7FF;
}

// The result of + - * / rounded to a 64-bit real (by the arithmetic's
// Store steps, which take the two 64-bit reals as they are) into the top of
// the stack, and only then checked, so that the check waits on nothing that
// the next step needs. An overflow or NaN faults as in StoreReal, reported
// at `step`. The store goes to a scratch value first: the x87's rounding
// store needs memory, and the top itself is to stay in a register.
using StoreStep = void (*)(double& out, double a, double b);
template <StoreStep store>
[[gnu::always_inline]] inline void Put(double& top, double a, double b, const Instr* step, const Instr*& at) {
    double stored;
    store(stored, a, b);
    top = stored;
    if (__builtin_expect(!Finite(top), 0)) {
        at = step;
        RaiseNotFinite(top);
    }
}

// The quotient, with the zero divisor's fault as in Quotient. The divisor
// is tested for either zero on its bits.
[[gnu::always_inline]] inline void PutQuotient(double& top, double a, double b, const Instr* step,
                                               const Instr*& at) {
    std::uint64_t bits;
    std::memcpy(&bits, &b, sizeof bits);
    if (__builtin_expect((bits << 1) == 0, 0)) {
        at = step;
        RaiseZeroDivisor(Extended(a));
    }
    Put<StoreQuotient>(top, a, b, step, at);
}

}  // namespace

double Engine::execute() {
    const Instr* at = program.code.data();
    try {
        return steps(at);
    } catch (const EngineError&) {
        throw;
    } catch (...) {
        // Floating-point faults, and whatever an element answering a read
        // raised, are calculation errors at the step's token.
        Raise(ErrorKind::Calculation, at->pos);
    }
}

// Each step jumps straight to the next one's code through a table of labels
// (a GNU extension that GCC and Clang offer), so that no loop and no range
// check of a switch stand between two steps. No handler is in this function:
// one would make the compiler keep ip in memory, to have it when a fault
// arrives; instead `at` is set to ip before each call that may raise one.
//
// The top of the stack is kept in a local, which the compiler holds in a
// register, so that a chain of operations does not go through memory from
// one step to the next. The slots below sp hold the values under it; a push
// writes the old top to *sp (the first push writes a value that nothing
// reads), so sp - stack is always the depth.
double Engine::steps(const Instr*& at) {
#define VELMORA_MATHPARSE_STEP_LABEL(name) &&step##name,
    static const void* const kSteps[] = {VELMORA_MATHPARSE_STEPS(VELMORA_MATHPARSE_STEP_LABEL)};
#undef VELMORA_MATHPARSE_STEP_LABEL
#define STEP(name) step##name:
#define NEXT goto* kSteps[static_cast<std::uint8_t>((++ip)->code)]
#define HERE at = ip
#define FIRST readArgument(static_cast<std::size_t>(ip->n), *ip)
#define CACHED cache[static_cast<std::size_t>(ip->n)]
#define PUSH (sp++)->x = top
#define POP ((--sp)->x)
    const Instr* ip = at;
    Slot* sp = stack.data();
    double top = 0.0;
    goto* kSteps[static_cast<std::uint8_t>(ip->code)];

    STEP(Const) PUSH; top = ip->x; NEXT;
    STEP(Result) PUSH; top = result; NEXT;
    STEP(Arg) {
        HERE;
        PUSH;
        top = FIRST;
        NEXT;
    }
    STEP(Cached) PUSH; top = CACHED; NEXT;
    STEP(Negate) top = -top; NEXT;
    STEP(Not) top = True(top == 0); NEXT;
    STEP(Complement) HERE; top = Complement(top); NEXT;
    STEP(Add) Put<StoreSum>(top, POP, top, ip, at); NEXT;
    STEP(Subtract) Put<StoreDifference>(top, POP, top, ip, at); NEXT;
    STEP(Multiply) Put<StoreProduct>(top, POP, top, ip, at); NEXT;
    STEP(Divide) PutQuotient(top, POP, top, ip, at); NEXT;
    STEP(IntegerDivide) HERE; top = IntegerDivide(POP, top); NEXT;
    STEP(IntegerModulo) HERE; top = IntegerModulo(POP, top); NEXT;
    STEP(Power) HERE; top = Power(POP, top); NEXT;
    STEP(ConstPower) HERE; top = Power(top, ip->x); NEXT;
    STEP(ArgAdd) HERE; Put<StoreSum>(top, top, FIRST, ip, at); NEXT;
    STEP(ArgSubtract) HERE; Put<StoreDifference>(top, top, FIRST, ip, at); NEXT;
    STEP(ArgMultiply) HERE; Put<StoreProduct>(top, top, FIRST, ip, at); NEXT;
    STEP(ArgDivide) HERE; PutQuotient(top, top, FIRST, ip, at); NEXT;
    STEP(CachedAdd) Put<StoreSum>(top, top, CACHED, ip, at); NEXT;
    STEP(CachedSubtract) Put<StoreDifference>(top, top, CACHED, ip, at); NEXT;
    STEP(CachedMultiply) Put<StoreProduct>(top, top, CACHED, ip, at); NEXT;
    STEP(CachedDivide) PutQuotient(top, top, CACHED, ip, at); NEXT;
    STEP(ConstAdd) Put<StoreSum>(top, top, ip->x, ip, at); NEXT;
    STEP(ConstSubtract) Put<StoreDifference>(top, top, ip->x, ip, at); NEXT;
    STEP(ConstMultiply) Put<StoreProduct>(top, top, ip->x, ip, at); NEXT;
    // The constant is not zero: a zero is divided by in a Divide step.
    STEP(ConstDivide) Put<StoreQuotient>(top, top, ip->x, ip, at); NEXT;
    STEP(Bitwise) HERE; top = Bitwise(static_cast<Op>(ip->sub), POP, top); NEXT;
    STEP(Logical) top = Logical(static_cast<Op>(ip->sub), POP, top); NEXT;
    // left, right -> the chain's flag, right
    STEP(CompareFirst) HERE; sp[-1].x = True(Compare(static_cast<Op>(ip->sub), sp[-1].x, top)); NEXT;
    // flag, left, right -> flag, right
    STEP(CompareNext)
    HERE;
    if (!Compare(static_cast<Op>(ip->sub), POP, top)) sp[-1].x = 0.0;
    NEXT;
    // flag, right -> the flag as 1 or 0
    STEP(CompareEnd) top = POP; NEXT;
    STEP(OneArgument) HERE; top = OneArgument(static_cast<Name>(ip->sub), top, angleFactor); NEXT;
    STEP(Stepped) HERE; top = Stepped(static_cast<Name>(ip->sub), POP, top); NEXT;
    STEP(TwoArguments) HERE; top = TwoArguments(static_cast<Name>(ip->sub), POP, top, angleFactor); NEXT;
    STEP(MinMax) top = MinMax(static_cast<Name>(ip->sub), POP, top); NEXT;
    STEP(ArrayItem) HERE; top = arrayItem(*ip, top); NEXT;
    STEP(ArrayOnly) HERE; arrayItem(*ip, 0.0); NEXT;
    // i -> i, provider, and a top that stands for the provider's slot; the
    // provider itself is kept in memory, as no value can hold it.
    STEP(MatrixAsk) {
        HERE;
        CellProvider* const cells = matrix(*ip);
        PUSH;
        (sp++)->cells = cells;
        top = 0.0;
        NEXT;
    }
    // i, provider, (its top), j -> the cell
    STEP(MatrixCell) {
        HERE;
        sp -= 3;
        top = matrixCell(*ip, sp[1].cells, sp[0].x, top);
        NEXT;
    }
    // The call's values lie in memory together, the top written after the
    // others (a call of no values pushes its result).
    STEP(Call) {
        HERE;
        const auto count = static_cast<std::int32_t>(ip->x);
        sp->x = top;
        sp -= count - 1;
        top = call(*ip, sp, count);
        NEXT;
    }
    STEP(External) {
        HERE;
        const ExternalCall& c = program.externals[static_cast<std::size_t>(ip->n)];
        sp->x = top;
        sp -= c.count - 1;
        top = external(*ip, c, sp);
        NEXT;
    }
    STEP(Fail) Raise(static_cast<ErrorKind>(ip->sub), ip->pos);
    STEP(End) {
        // An integer result must be representable; checked here, at
        // the end marker, so that it fails like any other calculation.
        if (resultType == MathParse::rtInteger) {
            HERE;
            RoundToInt64(Extended(top));
        }
        return top;
    }
#undef STEP
#undef NEXT
#undef HERE
#undef FIRST
#undef CACHED
#undef PUSH
#undef POP
}

// The item of argument n + 1's array at `index`; for ArrayOnly only the array.
double Engine::arrayItem(const Instr& step, double index) {
    ItemProvider* items = ReadArray(links[static_cast<std::size_t>(step.n)]);
    checkReentry(step.pos);
    if (items == nullptr) Raise(ErrorKind::Calculation, step.pos);
    if (step.code == Code::ArrayOnly) return 0.0;
    TData at;
    MakeReal(at, index);
    TData item;
    const bool found = items->Item(at, item);
    checkReentry(step.pos);
    if (!found) Raise(ErrorKind::Calculation, step.pos);
    return AsReal(item);
}

CellProvider* Engine::matrix(const Instr& step) {
    CellProvider* cells = ReadMatrix(links[static_cast<std::size_t>(step.n)]);
    checkReentry(step.pos);
    if (cells == nullptr) Raise(ErrorKind::Calculation, step.pos);
    return cells;
}

double Engine::matrixCell(const Instr& step, CellProvider* cells, double i, double j) {
    const std::int32_t row = CellIndex(i);
    const std::int32_t column = CellIndex(j);
    TData cell;
    cells->Cell(row, column, cell);
    checkReentry(step.pos);
    if (cell.Kind == dtNull) Raise(ErrorKind::Calculation, step.pos);
    return AsReal(cell);
}

double Engine::call(const Instr& step, const Slot* values, std::int32_t count) {
    ValueList list;
    for (std::int32_t i = 0; i < count; ++i) list.Append(values[i].x);
    list.Ask(links[static_cast<std::size_t>(step.n)]);
    checkReentry(step.pos);
    if (IsNullOrNoData(list.head)) Raise(ErrorKind::Calculation, step.pos);
    return AsReal(list.head);
}

double Engine::external(const Instr& step, const ExternalCall& c, const Slot* values) {
    ValueList list;
    list.AppendName(c.name);
    for (std::int32_t i = 0; i < c.count; ++i) list.Append(values[i].x);
    list.Ask(links[static_cast<std::size_t>(c.link)]);
    checkReentry(step.pos);
    // No answer: a syntax error at the name.
    if (IsNullOrNoData(list.head)) Raise(ErrorKind::Syntax, c.namePos);
    return AsReal(list.head);
}

}  // namespace velmora::mathparse
