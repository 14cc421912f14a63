// The MathParse element: its settings, one calculation over the formula, the
// argument cache, the result and the reporting of syntax and calculation errors.
#include "mathparse/MathParse.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "links/MessageBox.h"
#include "mathparse/Builtins.h"
#include "mathparse/Engine.h"
#include "mathparse/ExtendedMath.h"

namespace velmora {

static_assert(MathParse::kMaxFormulaLength == mathparse::Tokenizer::kMaxLength);

using mathparse::Engine;
using mathparse::EngineError;
using mathparse::ErrorKind;

namespace {

// "Ошибка синтаксиса в элементе MathParser\r\nОбнаружена в строке:позиции - "
constexpr std::string_view kSyntaxHead =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF1\xE8\xED\xF2\xE0\xEA\xF1\xE8\xF1\xE0 \xE2 "
    "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE5 MathParser\r\n"
    "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5:"
    "\xEF\xEE\xE7\xE8\xF6\xE8\xE8 - ";
// "Ошибка вычисления в элементе MathParser\r\nОбнаружена в строке:позиции - "
constexpr std::string_view kCalculationHead =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2\xFB\xF7\xE8\xF1\xEB\xE5\xED\xE8\xFF \xE2 "
    "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE5 MathParser\r\n"
    "\xCE\xE1\xED\xE0\xF0\xF3\xE6\xE5\xED\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5:"
    "\xEF\xEE\xE7\xE8\xF6\xE8\xE8 - ";

// The integer that ResultType Integer hands on: nearest, ties to even, low 32 bits.
std::int32_t LowBits(std::int64_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n)); }

bool FitsInt64(double x) { return RoundsIntoInt64(Extended(x)); }

// Out of line, so that setting a formula does not make room for the message.
[[noreturn, gnu::noinline, gnu::cold]] void RefuseLength(std::size_t length) {
    throw std::length_error("MathParse: the formula is " + std::to_string(length) + " bytes long; at most " +
                            std::to_string(MathParse::kMaxFormulaLength) + " bytes are allowed");
}

}  // namespace

namespace mathparse {

void Engine::run() {
    if (errorIndex != -1) result = defaultResult;
    errorIndex = -1;
    running = true;
    reentered = false;
    try {
        const double value = evaluate();
        result = value;
        errorPosition = -1;
    } catch (const EngineError& e) {
        errorIndex = static_cast<std::int16_t>(e.kind());
        errorPosition = e.position();
    } catch (...) {
        // Only a failure of the compiler itself, such as memory running out.
        errorIndex = static_cast<std::int16_t>(ErrorKind::Calculation);
        errorPosition = tok.start();
    }
    running = false;
}

[[gnu::noinline]] double Engine::readFallback(std::size_t i, std::int16_t pos) {
    // The arriving value is copied when a read first needs it.
    if (arriving != nullptr) {
        lastCalc = *arriving;
        arriving = nullptr;
    }
    answer = ReadValue(lastCalc, EventLink{});
    return convertAnswer(i, pos);
}

[[gnu::noinline]] double Engine::convertAnswer(std::size_t i, std::int16_t pos) {
    if (answer.Kind == dtReal) {
        cache[i] = answer.RealValue;
    } else {
        // An error value from another MathParse keeps its kind.
        if (answer.Kind == dtNull && answer.TextValue == kErrorValueText) {
            Raise(answer.IntValue <= 0 ? ErrorKind::Syntax : ErrorKind::Calculation, pos);
        }
        cache[i] = AsReal(answer);
    }
    return cache[i];
}

}  // namespace mathparse

MathParse::MathParse() : engine_(std::make_unique<Engine>()) {}

MathParse::~MathParse() = default;

void MathParse::SetArgCount(std::int32_t n) {
    Engine& e = *engine_;
    if (e.running) throw std::logic_error("MathParse: argument count changed during a calculation");
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (static_cast<std::int32_t>(size) == e.argCount) return;
    e.cache.resize(size, 0.0);
    e.links.resize(size);
    e.argCount = static_cast<std::int32_t>(size);
    e.program.valid = false;
}

void MathParse::SetFormula(std::string_view text) {
    Engine& e = *engine_;
    if (text.size() > kMaxFormulaLength) RefuseLength(text.size());
    if (e.running) throw std::logic_error("MathParse: formula changed during a calculation");
    e.tok.SetFormula(text);
    e.program.valid = false;
}

void MathParse::SetResultType(std::uint8_t type) { engine_->resultType = type; }

void MathParse::SetDefault(double value) {
    Engine& e = *engine_;
    e.defaultResult = value;
    e.result = value;
    e.errorIndex = -1;
    e.errorPosition = -1;
    e.tok.Forget();
}

void MathParse::SetAngleMode(bool degrees) { engine_->angleFactor = degrees ? mathparse::kDegree : 1.0; }

void MathParse::SetFuncArg(std::int32_t k) {
    Engine& e = *engine_;
    if (e.running) throw std::logic_error("MathParse: FuncArg changed during a calculation");
    if (e.funcArg != k) e.program.valid = false;
    e.funcArg = k;
}

void MathParse::calc(TData& v, std::uint16_t /*index*/) {
    Engine& e = *engine_;
    // Entered again from inside its own calculation (through elements that
    // answer an argument read): the event ends here, and the calculation
    // under way fails when that read returns, rather than having its state
    // overwritten. The elements in between go on undisturbed.
    if (e.running) {
        e.reentered = true;
        return;
    }
    e.arriving = &v;
    e.run();
    e.arriving = nullptr;
    if (e.errorIndex == -1) {
        if (e.resultType == rtInteger) {
            PassOnInteger(v, onResult, LowBits(RoundToInt64(Extended(e.result))));
        } else {
            PassOnReal(v, onResult, e.result);
        }
    } else if (onError.Linked()) {
        PassOnInteger(v, onError, e.errorIndex);
    } else {
        ShowMessageBox(kMessageCaption, ErrorMessage());
    }
}

void MathParse::Result(TData& answer, std::uint16_t /*index*/) {
    const Engine& e = *engine_;
    std::int16_t error = e.errorIndex;
    // A default that no 64-bit integer can hold answers as a calculation error.
    if (error == -1 && e.resultType == rtInteger && !FitsInt64(e.result)) error = 1;
    if (error != -1) {
        MakeNull(answer);
        answer.IntValue = error;
        answer.TextValue.assign(mathparse::kErrorValueText.data(), mathparse::kErrorValueText.size());
    } else if (e.resultType == rtInteger) {
        MakeInteger(answer, LowBits(RoundToInt64(Extended(e.result))));
    } else {
        MakeReal(answer, e.result);
    }
}

EventLink& MathParse::Arg(std::int32_t k) {
    if (k < 1 || k > engine_->argCount) throw std::out_of_range("MathParse: no argument " + std::to_string(k));
    return engine_->links[static_cast<std::size_t>(k) - 1];
}

std::int32_t MathParse::ArgCount() const { return engine_->argCount; }
std::string_view MathParse::Formula() const { return engine_->tok.Formula(); }
std::int16_t MathParse::ErrorIndex() const { return engine_->errorIndex; }
std::int16_t MathParse::ErrorPosition() const { return engine_->errorPosition; }
double MathParse::CurrentResult() const { return engine_->result; }

std::string MathParse::ErrorMessage() const {
    const Engine& e = *engine_;
    if (e.errorIndex == -1) return std::string();
    std::string message(ErrorHead(e.errorIndex));
    message += e.tok.lineColumn(e.errorPosition);
    return message;
}

std::string_view MathParse::ErrorHead(int errorIndex) {
    return errorIndex == 0 ? kSyntaxHead : kCalculationHead;
}

}  // namespace velmora
