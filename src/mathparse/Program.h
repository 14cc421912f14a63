// The compiled form of a formula: a list of instructions for a small stack
// machine, in the order in which the grammar meets the operations. Running it
// does what reading the formula did, read for read and fault for fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "values/TData.h"

namespace velmora::mathparse {

enum class Code : std::uint8_t {
    Const,        // push x
    Result,       // push the current result (%0)
    Arg,          // push the value of argument n (read once per calculation)
    Negate,       // a leading "-": no fault
    Not,          // 1 when the top is 0, else 0
    Complement,   // "~"
    Add, Subtract, Multiply, Divide, IntegerDivide, IntegerModulo, Power,
    Bitwise,      // sub: the operator (Op)
    Logical,      // sub: opAnd, opOr or opXor; both operands already evaluated
    CompareFirst, // sub: the comparison; below the right operand the flag of the chain
    CompareNext,  // sub: the comparison; folds into the chain's flag
    CompareEnd,   // the chain's flag as 1 or 0 in place of its last operand
    OneArgument,  // sub: the function (Name)
    Stepped,      // sub: the function; x and the step on the stack
    TwoArguments, // sub: log or atan
    MinMax,       // sub: min or max; folds the top into the value below
    ArrayItem,    // the item of argument n's array at the top's index
    ArrayOnly,    // asks argument n for its array, then nothing (a syntax failure follows)
    MatrixAsk,    // asks argument n for its matrix; pushes the provider
    MatrixCell,   // the cell (i, j) of the provider between them
    Call,         // argument n called with the top n2 values
    External,     // the external function of externals[n] with its values
    Fail,         // sub: the error kind; fails at pos
    End,          // the value at the top is the result
};

// One instruction: 16 bytes, so that the common ones fit in a cache line by four.
struct Instr {
    Code code;
    std::uint8_t sub = 0;
    // The token start that a fault in this step reports: the token that was
    // current when the grammar reached this step.
    std::int16_t pos = 0;
    std::int32_t n = 0;
    double x = 0.0;
};
static_assert(sizeof(Instr) == 16);

// What an external function call needs besides its position.
struct ExternalCall {
    std::string name;       // the name as written
    std::int32_t link = 0;  // 0-based argument whose link answers it
    std::int32_t count = 0; // values on the stack
    std::int16_t namePos = 0;
};

// One slot of the machine's stack: a value, or the cell provider that a
// matrix item keeps while its second index is evaluated.
union Slot {
    double x;
    CellProvider* cells;
};

struct Program {
    std::vector<Instr> code;
    std::vector<ExternalCall> externals;
    // The deepest the stack gets while the program runs.
    std::size_t depth = 0;
    // Whether the program was compiled from the element's present formula,
    // argument count and FuncArg.
    bool valid = false;
};

}  // namespace velmora::mathparse
