// The state of one MathParse element and the routines that work on it: the
// tokenizer, the compiler that turns the formula into a program, the machine
// that runs it, and the argument access. Internal to the engine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "links/EventLink.h"
#include "mathparse/EngineError.h"
#include "mathparse/Program.h"
#include "mathparse/Tokenizer.h"
#include "values/TData.h"

namespace velmora::mathparse {

// Brackets, indices and argument lists nested deeper than this are a syntax
// error at the token that opens the level too many, long before the stack
// could run out: the deepest allowed nesting needs well under 1 MiB even in
// an unoptimised AddressSanitizer build (a test runs it on a 1 MiB stack),
// against the 8 MiB of the main thread.
constexpr int kMaxNesting = 256;

// The text that marks an error value in TextValue of a dtNull value.
constexpr std::string_view kErrorValueText = "MathParse Exception";

class Engine {
public:
    // Runs one calculation: on return errorIndex is -1 and result holds the
    // value, or errorIndex is 0/1 and errorPosition the failing token's start.
    void run();

    // Settings. A new element has them zero (ResultType Integer), except the
    // angle factor, which starts in radians rather than at 0.
    std::int32_t argCount = 0;
    std::uint8_t resultType = 0;
    double defaultResult = 0.0;
    double angleFactor = 1.0;
    std::int32_t funcArg = 0;

    // State between calculations.
    Tokenizer tok;
    double result = 0.0;
    std::int16_t errorIndex = -1;
    std::int16_t errorPosition = -1;
    // The last calc value, taken from the arriving record when a read of an
    // unlinked argument first needs it in a calculation.
    TData lastCalc;
    const TData* arriving = nullptr;
    // The record that argument reads are answered in, kept so that a read
    // neither builds nor destroys one.
    TData answer;
    // The value of argument i + 1 once it was read in this calculation. The
    // machine knows from its program which read of an argument comes first
    // (Program.h), so it takes later ones from here without asking which
    // arguments were read.
    std::vector<double> cache;
    std::vector<EventLink> links;
    bool running = false;
    // calc arrived while a calculation ran (through an element that answers
    // one of its reads): the calculation fails once that read returns.
    bool reentered = false;

    // The formula compiled, and the stack its runs use. Compiled when a
    // calculation finds it out of date; SetFormula, SetArgCount and
    // SetFuncArg put it out of date.
    Program program;
    std::vector<Slot> stack;

    // Evaluates the formula once (Compiler.cpp, Machine.cpp): the value, with
    // the end of the formula checked and, for ResultType Integer, the value's
    // rounding to a 64-bit integer. Every failure leaves as an EngineError.
    double evaluate();
    // Compiles the formula into `program` (Compiler.cpp).
    void compile();
    // Runs `program` (Machine.cpp).
    double execute();

    // The first read of argument i + 1 in a calculation: reads it into its
    // cache entry and answers it. A failure is reported at `at`, a position
    // or a step whose token it is; the machine hands its step, so that the
    // position is fetched only when a read fails.
    template <class At>
    inline double readArgument(std::size_t i, const At& at);

    // After every call out of the engine (a read through a link, a provider):
    // a calculation whose element was entered again meanwhile fails at `pos`.
    void checkReentry(std::int16_t pos) const {
        if (reentered) Raise(ErrorKind::Calculation, pos);
    }

private:
    // The steps of `program` from `at` on (Machine.cpp). `at` is brought up
    // to date before every call that may raise something other than an
    // EngineError, for execute to report that at the step's token; between
    // such calls the machine keeps its place in a register.
    double steps(const Instr*& at);
    // The argument forms of the machine (Machine.cpp).
    double arrayItem(const Instr& step, double index);
    CellProvider* matrix(const Instr& step);
    double matrixCell(const Instr& step, CellProvider* cells, double i, double j);
    double call(const Instr& step, const Slot* values, std::int32_t count);
    double external(const Instr& step, const ExternalCall& c, const Slot* values);

    // The rest of a read that has no real answer from the link: the last
    // calc value when the link answered dtNoData or is unlinked, and the
    // conversion of whatever was answered.
    double readFallback(std::size_t i, std::int16_t pos);
    double convertAnswer(std::size_t i, std::int16_t pos);
    // Makes `answer` as a new record is; its text keeps its storage.
    void clearAnswer() {
        answer.Kind = dtNull;
        answer.IntValue = 0;
        if (!answer.TextValue.empty()) answer.TextValue.clear();
        answer.RealValue = 0.0;
        answer.ContinueWith = nullptr;
        answer.Next = nullptr;
        answer.Items = nullptr;
        answer.Cells = nullptr;
    }
};

// Where a read fails: at a position, or at a step's token.
inline std::int16_t PositionAt(std::int16_t pos) { return pos; }
inline std::int16_t PositionAt(const Instr& step) { return step.pos; }

// checkReentry's failure out of line, for a read that keeps its step rather
// than the step's position until it fails.
template <class At>
[[noreturn, gnu::cold, gnu::noinline]] void RaiseCalculationAt(const At& at) {
    Raise(ErrorKind::Calculation, PositionAt(at));
}

// What ReadValue answers for the argument's link with the last calc value
// and no default, read into the reused record: the linked answer unless it
// is dtNoData, else the head of the last calc value, which the read
// consumes. A real answer, the common one, is taken here, inlined into the
// steps that read, so that such a read costs little more than the link's
// call; every other answer goes out of line.
template <class At>
[[gnu::always_inline]] inline double Engine::readArgument(std::size_t i, const At& at) {
    const EventLink& link = links[i];
    if (link.Linked()) {
        clearAnswer();
        // AskLink, with the link known to be linked.
        if (LinksActive()) link.routine(link.Target, answer, link.Index);
        if (__builtin_expect(reentered, 0)) RaiseCalculationAt(at);
        if (__builtin_expect(answer.Kind == dtReal, 1)) {
            return cache[i] = answer.RealValue;
        }
        answer.Next = nullptr;
        if (answer.Kind != dtNoData) return convertAnswer(i, PositionAt(at));
    }
    return readFallback(i, PositionAt(at));
}

}  // namespace velmora::mathparse
