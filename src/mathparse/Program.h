// The compiled form of a formula: a list of instructions for a small stack
// machine, in the order in which the grammar meets the operations. Running it
// does what reading the formula did, read for read and fault for fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mathparse/ReadMarks.h"
#include "values/TData.h"

namespace velmora::mathparse {

// The steps, listed once for the enumeration and for the machine's table.
#define VELMORA_MATHPARSE_STEPS(X)                                                     \
    X(Const)          /* push x */                                                     \
    X(Result)         /* push the current result (%0) */                               \
    X(Arg)            /* push the value of argument n + 1, its first read */           \
    X(Cached)         /* push argument n + 1's value, read earlier in the program */   \
    X(Negate)         /* a leading "-": no fault */                                    \
    X(Not)            /* 1 when the top is 0, else 0 */                                \
    X(Complement)     /* "~" */                                                        \
    X(Add) X(Subtract) X(Multiply) X(Divide)                                           \
    X(IntegerDivide) X(IntegerModulo) X(Power)                                         \
    X(ConstPower)     /* "^" with the constant x for exponent: one step for two */     \
    /* An operator whose right operand is argument n + 1 (read at the */               \
    /* operator's token), or the constant x: one step instead of two. */               \
    X(ArgAdd) X(ArgSubtract) X(ArgMultiply) X(ArgDivide)                               \
    X(CachedAdd) X(CachedSubtract) X(CachedMultiply) X(CachedDivide)                   \
    X(ConstAdd) X(ConstSubtract) X(ConstMultiply)                                      \
    X(ConstDivide)    /* x is not zero (a zero divisor stays Const, Divide) */         \
    X(Bitwise)        /* sub: the operator (Op) */                                     \
    X(Logical)        /* sub: and, or, xor; both operands already evaluated */         \
    X(CompareFirst)   /* left, right -> the chain's flag, right */                     \
    X(CompareNext)    /* flag, left, right -> flag, right */                           \
    X(CompareEnd)     /* flag, right -> the flag as 1 or 0 */                          \
    X(OneArgument)    /* sub: the function (Name) */                                   \
    X(Stepped)        /* sub: the function; x and the step on the stack */             \
    X(TwoArguments)   /* sub: log or atan */                                           \
    X(MinMax)         /* sub: min or max; folds the top into the value below */        \
    X(ArrayItem)      /* the item of argument n + 1's array at the top's index */      \
    X(ArrayOnly)      /* asks argument n + 1 for its array; a syntax failure next */   \
    X(MatrixAsk)      /* asks argument n + 1 for its matrix; pushes the provider */    \
    X(MatrixCell)     /* i, provider, j -> the cell */                                 \
    X(Call)           /* argument n + 1 called with the top x values */                \
    X(External)       /* the external function externals[n] with its values */         \
    X(Fail)           /* sub: the error kind; fails at pos */                          \
    X(End)            /* the value at the top is the result */

enum class Code : std::uint8_t {
#define VELMORA_MATHPARSE_STEP_NAME(name) name,
    VELMORA_MATHPARSE_STEPS(VELMORA_MATHPARSE_STEP_NAME)
#undef VELMORA_MATHPARSE_STEP_NAME
};

// One instruction: 16 bytes, so that the common ones fit in a cache line by four.
struct Instr {
    Code code;
    std::uint8_t sub = 0;
    // The token start that a fault in this step reports: the token that was
    // current when the grammar reached this step.
    std::int16_t pos = 0;
    // The steps of an argument: its index, n + 1 being its number. External:
    // its entry in externals.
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
    // The steps up to the first End or Fail; what follows is room kept for
    // the next formula. They run one after the other, each exactly once,
    // until the end or the first failure: the program has no jumps. So the
    // first step that reads an argument is its first read in every
    // calculation (Arg and ArgAdd...), and every later one finds the value
    // that read left in the cache (Cached and CachedAdd...).
    std::vector<Instr> code;
    std::vector<ExternalCall> externals;
    // While compiling: the arguments that the steps so far read.
    ReadMarks read;
    // Whether the program was compiled from the element's present formula,
    // argument count and FuncArg.
    bool valid = false;
};

}  // namespace velmora::mathparse
