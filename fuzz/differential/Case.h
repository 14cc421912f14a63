// What the driver hands to each engine and what it gets back. Plain data
// only: this header is shared by the driver and both engine wrappers, so it
// names nothing of the engine's own namespace.
#pragma once

#include <cstdint>
#include <string>

namespace diffcase {

// What the data output behind one argument link answers.
enum ArgKind : std::uint8_t {
    akUnlinked,  // the link is not set: the read takes the calc value
    akReal,      // a real
    akInteger,   // an integer
    akText,      // a text (read as a real by the lenient scanner)
    akError,     // the error value of another element: null kind, IntValue, the marker text
    akNoData,    // answers "no data": the read falls back to the calc value
    akNull,      // a null value
    akArray,     // an array whose items 0..3 are real + index
    akMatrix,    // a matrix whose cells (0..2, 0..2) are real + 10 i + j
    akFunction,  // answers calls and external names from the value chain it is handed
    akThrow,     // raises an exception that is no engine error
    akReenter,   // fires calc of the same element again from inside the read
    akKindCount
};

// How an akFunction source answers a call.
enum FunctionMode : std::uint8_t {
    fmSum,        // a real: the sum of the values, plus the length of a name
    fmNull,       // null: an unknown external function
    fmNoData,     // no data
    fmOddName,    // null when the name's first byte is odd, else as fmSum
    fmText,       // the text "12.5e1x"
    fmFirstKind,  // an integer: the kind of the head it was handed, times 100, plus the chain length
    fmModeCount
};

// The source behind one argument in one calculation.
struct ArgSetup {
    std::uint8_t kind = akUnlinked;
    std::uint8_t mode = fmSum;  // for akFunction
    double real = 0.0;
    std::int32_t integer = 0;
    std::string text;
};

// The value fired into calc, and up to two more behind it in its chain.
struct CalcValue {
    std::uint8_t count = 0;  // 0: a null value
    std::uint8_t kinds[3] = {0, 0, 0};  // 0 real, 1 integer, 2 text
    double reals[3] = {0, 0, 0};
    std::int32_t ints[3] = {0, 0, 0};
    std::string texts[3];
};

constexpr int kMaxArgs = 6;
constexpr int kCalcs = 2;

// Settings applied to the element between its two calculations (in the
// creator's order), and a second element calculated in between.
struct Between {
    bool setArgCount = false;
    std::int32_t argCount = 0;
    bool setFormula = false;
    std::string formula;
    bool setResultType = false;
    std::uint8_t resultType = 1;
    bool setDefault = false;
    double defaultResult = 0.0;
    bool setAngleMode = false;
    bool degrees = false;
    bool setFuncArg = false;
    std::int32_t funcArg = 0;
    // A second element with the settings of the first calculation and this
    // formula, calculated once between the two calculations of the first.
    bool sibling = false;
    std::string siblingFormula;
};

struct Case {
    std::string formula;
    std::int32_t argCount = 0;           // 0..6
    ArgSetup args[kCalcs][kMaxArgs];      // per calculation, per argument
    std::uint8_t resultType = 1;         // 0 integer, 1 real
    double defaultResult = 0.0;
    bool degrees = false;
    std::int32_t funcArg = 0;            // 0..3
    bool errorLinked = true;
    CalcValue incoming[kCalcs];
    Between between;
};

struct CalcOutcome {
    std::int16_t errorIndex = -2;
    std::int16_t errorPosition = -2;
    std::uint64_t resultBits = 0;  // CurrentResult() as raw bits
    // What the calc handed on: counts of onResult and onError events and boxes.
    int results = 0;
    int errors = 0;
    int boxes = 0;
    std::uint8_t firedKind = 0;
    std::int32_t firedInt = 0;
    std::uint64_t firedRealBits = 0;
    std::string boxText;   // caption, '|', text of the last box shown
    std::string message;   // ErrorMessage()
    // What the Result data output answers afterwards.
    std::uint8_t answerKind = 0;
    std::int32_t answerInt = 0;
    std::uint64_t answerRealBits = 0;
    std::string answerText;
    // Every read of an argument link and every call of a source, in order.
    std::string log;
    // Text of an exception that escaped calc (there should be none).
    std::string escaped;
};

struct Outcome {
    std::string setFormulaError;  // what SetFormula threw, if it did
    std::string betweenError;     // what a setting between the calculations threw
    CalcOutcome calcs[kCalcs];
    CalcOutcome sibling;          // the second element's calculation
    CalcOutcome beforeSecond;     // the state after the settings between, before the second calculation
};

}  // namespace diffcase
