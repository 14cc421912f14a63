// The machine that runs a compiled formula: a loop over its steps with a
// stack of values. Every fault of a step is reported at the step's token.
#include <cstdint>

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

}  // namespace

double Engine::execute() {
    const Instr* ip = program.code.data();
    Slot* sp = stack.data();  // the next free slot; sp[-1] is the top
    try {
        for (;; ++ip) {
            switch (ip->code) {
            case Code::Const: (sp++)->x = ip->x; break;
            case Code::Result: (sp++)->x = result; break;
            case Code::Arg: {
                const std::size_t i = static_cast<std::size_t>(ip->n) - 1;
                (sp++)->x = marks[i] != 0 ? cache[i] : argumentValue(ip->n, ip->pos);
                break;
            }
            case Code::Negate: sp[-1].x = -sp[-1].x; break;
            case Code::Not: sp[-1].x = True(sp[-1].x == 0); break;
            case Code::Complement: sp[-1].x = Complement(sp[-1].x); break;
            case Code::Add: --sp; sp[-1].x = Add(sp[-1].x, sp[0].x); break;
            case Code::Subtract: --sp; sp[-1].x = Subtract(sp[-1].x, sp[0].x); break;
            case Code::Multiply: --sp; sp[-1].x = Multiply(sp[-1].x, sp[0].x); break;
            case Code::Divide: --sp; sp[-1].x = Divide(sp[-1].x, sp[0].x); break;
            case Code::IntegerDivide: --sp; sp[-1].x = IntegerDivide(sp[-1].x, sp[0].x); break;
            case Code::IntegerModulo: --sp; sp[-1].x = IntegerModulo(sp[-1].x, sp[0].x); break;
            case Code::Power: --sp; sp[-1].x = Power(sp[-1].x, sp[0].x); break;
            case Code::Bitwise: --sp; sp[-1].x = Bitwise(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x); break;
            case Code::Logical: --sp; sp[-1].x = Logical(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x); break;
            case Code::CompareFirst:
                // left, right -> the chain's flag, right
                sp[-2].x = True(Compare(static_cast<Op>(ip->sub), sp[-2].x, sp[-1].x));
                break;
            case Code::CompareNext:
                // flag, left, right -> flag, right
                --sp;
                if (!Compare(static_cast<Op>(ip->sub), sp[-1].x, sp[0].x)) sp[-2].x = 0.0;
                sp[-1].x = sp[0].x;
                break;
            case Code::CompareEnd: --sp; break;
            case Code::OneArgument:
                sp[-1].x = OneArgument(static_cast<Name>(ip->sub), sp[-1].x, angleFactor);
                break;
            case Code::Stepped: --sp; sp[-1].x = Stepped(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x); break;
            case Code::TwoArguments:
                --sp;
                sp[-1].x = TwoArguments(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x, angleFactor);
                break;
            case Code::MinMax: --sp; sp[-1].x = MinMax(static_cast<Name>(ip->sub), sp[-1].x, sp[0].x); break;
            case Code::ArrayItem:
            case Code::ArrayOnly: {
                ItemProvider* items = ReadArray(links[static_cast<std::size_t>(ip->n)]);
                checkReentry(ip->pos);
                if (items == nullptr) Raise(ErrorKind::Calculation, ip->pos);
                if (ip->code == Code::ArrayOnly) break;
                TData index;
                MakeReal(index, sp[-1].x);
                TData item;
                const bool found = items->Item(index, item);
                checkReentry(ip->pos);
                if (!found) Raise(ErrorKind::Calculation, ip->pos);
                sp[-1].x = AsReal(item);
                break;
            }
            case Code::MatrixAsk: {
                CellProvider* cells = ReadMatrix(links[static_cast<std::size_t>(ip->n)]);
                checkReentry(ip->pos);
                if (cells == nullptr) Raise(ErrorKind::Calculation, ip->pos);
                (sp++)->cells = cells;
                break;
            }
            case Code::MatrixCell: {
                // i, provider, j -> the cell
                sp -= 2;
                const std::int32_t row = CellIndex(sp[-1].x);
                const std::int32_t column = CellIndex(sp[1].x);
                TData cell;
                sp[0].cells->Cell(row, column, cell);
                checkReentry(ip->pos);
                if (cell.Kind == dtNull) Raise(ErrorKind::Calculation, ip->pos);
                sp[-1].x = AsReal(cell);
                break;
            }
            case Code::Call: {
                const auto count = static_cast<std::int32_t>(ip->x);
                sp -= count;
                ValueList list;
                for (std::int32_t i = 0; i < count; ++i) list.Append(sp[i].x);
                list.Ask(links[static_cast<std::size_t>(ip->n)]);
                checkReentry(ip->pos);
                if (IsNullOrNoData(list.head)) Raise(ErrorKind::Calculation, ip->pos);
                (sp++)->x = AsReal(list.head);
                break;
            }
            case Code::External: {
                const ExternalCall& call = program.externals[static_cast<std::size_t>(ip->n)];
                sp -= call.count;
                ValueList list;
                list.AppendName(call.name);
                for (std::int32_t i = 0; i < call.count; ++i) list.Append(sp[i].x);
                list.Ask(links[static_cast<std::size_t>(call.link)]);
                checkReentry(ip->pos);
                // No answer: a syntax error at the name.
                if (IsNullOrNoData(list.head)) Raise(ErrorKind::Syntax, call.namePos);
                (sp++)->x = AsReal(list.head);
                break;
            }
            case Code::Fail: Raise(static_cast<ErrorKind>(ip->sub), ip->pos);
            case Code::End: {
                const double value = sp[-1].x;
                // An integer result must be representable; checked here, at
                // the end marker, so that it fails like any other calculation.
                if (resultType == MathParse::rtInteger) RoundToInt64(Extended(value));
                return value;
            }
            }
        }
    } catch (const EngineError&) {
        throw;
    } catch (...) {
        // Floating-point faults, and whatever an element answering a read
        // raised, are calculation errors at the step's token.
        Raise(ErrorKind::Calculation, ip->pos);
    }
}

}  // namespace velmora::mathparse
