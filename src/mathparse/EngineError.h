// The failures of the formula engine. They are raised at the token that is
// current when a check fails and are caught only by MathParse::calc.
#pragma once

#include <cstdint>
#include <exception>

namespace velmora::mathparse {

enum class ErrorKind : std::uint8_t { Syntax = 0, Calculation = 1 };

class EngineError : public std::exception {
public:
    EngineError(ErrorKind kind, std::int16_t position) : kind_(kind), position_(position) {}

    ErrorKind kind() const { return kind_; }
    // Token start (0-based byte offset into the formula) of the failing token.
    std::int16_t position() const { return position_; }
    const char* what() const noexcept override;

private:
    ErrorKind kind_;
    std::int16_t position_;
};

// A check of the formula's syntax failed.
class SyntaxError : public EngineError {
public:
    explicit SyntaxError(std::int16_t position) : EngineError(ErrorKind::Syntax, position) {}
};

// A check of a computed value or of an argument's answer failed.
class CalcError : public EngineError {
public:
    explicit CalcError(std::int16_t position) : EngineError(ErrorKind::Calculation, position) {}
};

// The one way out of the engine on a failure: throws SyntaxError or CalcError
// positioned at `tokenStart`.
[[noreturn]] void Raise(ErrorKind kind, std::int16_t tokenStart);

}  // namespace velmora::mathparse
