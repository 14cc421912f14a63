#include "mathparse/ExtendedMath.h"

#include "values/FloatFault.h"

namespace velmora::mathparse {

namespace {

// ln 2, the extended value nearest to the true one.
constexpr Extended kLn2 = MakeExtended(0xB17217F7D1CF79ACULL, -64);

// Faults of a logarithm of x: of zero, and of a negative number or NaN.
void CheckLogarithm(Extended x) {
    if (x == Extended(0.0)) RaiseFloatFault(FloatFault::DivisionByZero);
    if (!(x > Extended(0.0))) RaiseFloatFault(FloatFault::InvalidOperation);
}

// log2 x, with the faults of a logarithm.
Extended Log2(Extended x) {
    CheckLogarithm(x);
    return Log2Times(kOne, x);
}

}  // namespace

void RaiseNotFinite(double stored) {
    RaiseFloatFault(std::isnan(stored) ? FloatFault::InvalidOperation : FloatFault::Overflow);
}

Extended LogBase(Extended b, Extended y) {
    const Extended numerator = Log2(y);
    return Quotient(numerator, Log2(b));
}

// log2 of a fixed base is the same value whenever it is computed, so the
// first computation serves every later one.
Extended LogBaseTen(Extended y) {
    static const Extended log2Ten = Log2(MakeExtended(10, 0));
    return Quotient(Log2(y), log2Ten);
}

Extended LogBaseE80(Extended y) {
    static const Extended log2E80 = Log2(kE80);
    return Quotient(Log2(y), log2E80);
}

Extended NaturalLog(Extended x) {
    CheckLogarithm(x);
    return Log2Times(kLn2, x);
}

Extended CheckedSquareRoot(Extended x) {
    if (x < Extended(0.0)) RaiseFloatFault(FloatFault::InvalidOperation);
    return SquareRoot(x);
}

void RaiseZeroDivisor(Extended dividend) {
    RaiseFloatFault(dividend == Extended(0.0) ? FloatFault::InvalidOperation : FloatFault::DivisionByZero);
}

}  // namespace velmora::mathparse
