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

// Whether a 64-bit real is finite, from its stored bits: the exponent field
// is not all ones. Read as an integer, the stored value needs no constant in
// a floating-point register and no mask of the sign; on a little-endian
// machine only its high half, where the field lies, is read, which the
// check can test against a 32-bit mask.
[[gnu::always_inline]] inline bool Finite(const double& stored) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t high;
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&stored) + 4, sizeof high);
    return (~high & 0x7FF00000u) != 0;
#else
    std::uint64_t bits;
    std::memcpy(&bits, &stored, sizeof bits);
    return (bits << 1) < 0xFFE0000000000000u;
#endif
}

// The result of + - * / rounded to a 64-bit real and written straight into
// its stack slot (by the arithmetic's Store steps, which take the two
// 64-bit reals as they are), from which the next step reads it, and only
// then checked, so that the check waits on nothing that the next step
// needs. An overflow or NaN faults as in StoreReal, reported at `step`.
using StoreStep = void (*)(double& out, double a, double b);
template <StoreStep store>
[[gnu::always_inline]] inline void Put(Slot& slot, double b, const Instr* step, const Instr*& at) {
    store(slot.x, slot.x, b);
    if (__builtin_expect(!Finite(slot.x), 0)) {
        at = step;
        RaiseNotFinite(slot.x);
    }
}

// The quotient, with the zero divisor's fault as in Quotient. The divisor
// is tested for either zero on its bits, as it lies in memory, so that the
// division can take it from there.
[[gnu::always_inline]] inline void PutQuotient(Slot& slot, const double& b, const Instr* step, const Instr*& at) {
    std::uint64_t bits;
    std::memcpy(&bits, &b, sizeof bits);
    if (__builtin_expect((bits << 1) == 0, 0)) {
        at = step;
        RaiseZeroDivisor(Extended(slot.x));
    }
    Put<StoreQuotient>(slot, b, step, at);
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
double Engine::steps(const Instr*& at) {
#define VELMORA_MATHPARSE_STEP_LABEL(name) &&step##name,
    static const void* const kSteps[] = {VELMORA_MATHPARSE_STEPS(VELMORA_MATHPARSE_STEP_LABEL)};
#undef VELMORA_MATHPARSE_STEP_LABEL
#define STEP(name) step##name:
#define NEXT goto* kSteps[static_cast<std::uint8_t>((++ip)->code)]
#define HERE at = ip
#define FIRST readArgument(static_cast<std::size_t>(ip->n), *ip)
#define CACHED cache[static_cast<std::size_t>(ip->n)]
    const Instr* ip = at;
    Slot* sp = stack.data();  // the next free slot; sp[-1] is the top
    goto* kSteps[static_cast<std::uint8_t>(ip->code)];

    STEP(Const) (sp++)->x = ip->x; NEXT;
    STEP(Result) (sp++)->x = result; NEXT;
    STEP(Arg) HERE; (sp++)->x = FIRST; NEXT;
    STEP(Cached) (sp++)->x = CACHED; NEXT;
    STEP(Negate) sp[-1].x = -sp[-1].x; NEXT;
    STEP(Not) sp[-1].x = True(sp[-1].x == 0); NEXT;
    STEP(Complement) HERE; sp[-1].x = Complement(sp[-1].x); NEXT;
    STEP(Add) --sp; Put<StoreSum>(sp[-1], sp[0].x, ip, at); NEXT;
    STEP(Subtract) --sp; Put<StoreDifference>(sp[-1], sp[0].x, ip, at); NEXT;
    STEP(Multiply) --sp; Put<StoreProduct>(sp[-1], sp[0].x, ip, at); NEXT;
    STEP(Divide) --sp; PutQuotient(sp[-1], sp[0].x, ip, at); NEXT;
    STEP(IntegerDivide) HERE; --sp; sp[-1].x = IntegerDivide(sp[-1].x, sp[0].x); NEXT;
    STEP(IntegerModulo) HERE; --sp; sp[-1].x = IntegerModulo(sp[-1].x, sp[0].x); NEXT;
    STEP(Power) HERE; --sp; sp[-1].x = Power(sp[-1].x, sp[0].x); NEXT;
    STEP(ConstPower) HERE; sp[-1].x = Power(sp[-1].x, ip->x); NEXT;
    STEP(ArgAdd) HERE; Put<StoreSum>(sp[-1], FIRST, ip, at); NEXT;
    STEP(ArgSubtract) HERE; Put<StoreDifference>(sp[-1], FIRST, ip, at); NEXT;
    STEP(ArgMultiply) HERE; Put<StoreProduct>(sp[-1], FIRST, ip, at); NEXT;
    STEP(ArgDivide) HERE; PutQuotient(sp[-1], FIRST, ip, at); NEXT;
    STEP(CachedAdd) Put<StoreSum>(sp[-1], CACHED, ip, at); NEXT;
    STEP(CachedSubtract) Put<StoreDifference>(sp[-1], CACHED, ip, at); NEXT;
    STEP(CachedMultiply) Put<StoreProduct>(sp[-1], CACHED, ip, at); NEXT;
    STEP(CachedDivide) PutQuotient(sp[-1], CACHED, ip, at); NEXT;
    STEP(ConstAdd) Put<StoreSum>(sp[-1], ip->x, ip, at); NEXT;
    STEP(ConstSubtract) Put<StoreDifference>(sp[-1], ip->x, ip, at); NEXT;
    STEP(ConstMultiply) Put<StoreProduct>(sp[-1], ip->x, ip, at); NEXT;
    // The constant is not zero: a zero is divided by in a Divide step.
    STEP(ConstDivide) Put<StoreQuotient>(sp[-1], ip->x, ip, at); NEXT;
    STEP(Bitwise) HERE; --sp; sp[-1].x = Bitwise(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x); NEXT;
    STEP(Logical) --sp; sp[-1].x = Logical(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x); NEXT;
    STEP(CompareFirst)
    HERE;
    sp[-2].x = True(Compare(static_cast<Op>(ip->sub), sp[-2].x, sp[-1].x));
    NEXT;
    STEP(CompareNext)
    HERE;
    --sp;
    if (!Compare(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x)) sp[-2].x = 0.0;
    sp[-1].x = sp[0].x;
    NEXT;
    STEP(CompareEnd) --sp; NEXT;
    STEP(OneArgument) HERE; sp[-1].x = OneArgument(static_cast<Name>(ip->sub), sp[-1].x, angleFactor); NEXT;
    STEP(Stepped) HERE; --sp; sp[-1].x = Stepped(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x); NEXT;
    STEP(TwoArguments)
    HERE;
    --sp;
    sp[-1].x = TwoArguments(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x, angleFactor);
    NEXT;
    STEP(MinMax) --sp; sp[-1].x = MinMax(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x); NEXT;
    STEP(ArrayItem) HERE; sp[-1].x = arrayItem(*ip, sp[-1].x); NEXT;
    STEP(ArrayOnly) HERE; arrayItem(*ip, 0.0); NEXT;
    STEP(MatrixAsk) HERE; (sp++)->cells = matrix(*ip); NEXT;
    STEP(MatrixCell)
    // i, provider, j -> the cell
    HERE;
    sp -= 2;
    sp[-1].x = matrixCell(*ip, sp[0].cells, sp[-1].x, sp[1].x);
    NEXT;
    STEP(Call) {
        HERE;
        const auto count = static_cast<std::int32_t>(ip->x);
        sp -= count;
        sp->x = call(*ip, sp, count);
        ++sp;
        NEXT;
    }
    STEP(External) {
        HERE;
        const ExternalCall& c = program.externals[static_cast<std::size_t>(ip->n)];
        sp -= c.count;
        sp->x = external(*ip, c, sp);
        ++sp;
        NEXT;
    }
    STEP(Fail) Raise(static_cast<ErrorKind>(ip->sub), ip->pos);
    STEP(End) {
        const double value = sp[-1].x;
        // An integer result must be representable; checked here, at
        // the end marker, so that it fails like any other calculation.
        if (resultType == MathParse::rtInteger) {
            HERE;
            RoundToInt64(Extended(value));
        }
        return value;
    }
#undef STEP
#undef NEXT
#undef HERE
#undef FIRST
#undef CACHED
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
