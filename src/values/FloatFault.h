// The floating-point faults that number conversions and the formula engine detect.
#pragma once

#include <stdexcept>

namespace velmora {

// Raised where the arithmetic hits an invalid operation, a division by zero or
// an overflow. Faults are found by explicit checks on the results, never by traps.
class FloatFault : public std::runtime_error {
public:
    enum Kind { InvalidOperation, DivisionByZero, Overflow };

    explicit FloatFault(Kind kind);

    Kind kind() const { return kind_; }
    // A short name of the kind, such as "FloatOverflow".
    const char* kindName() const;

private:
    Kind kind_;
};

[[noreturn]] void RaiseFloatFault(FloatFault::Kind kind);

}  // namespace velmora
