#include "mathparse/ExtendedMath.h"

#include "values/FloatFault.h"

namespace velmora::mathparse {

namespace {

// ln 2 and log2 e, each the extended value nearest to the true one.
constexpr Extended kLn2 = MakeExtended(0xB17217F7D1CF79ACULL, -64);
constexpr Extended kLog2E = MakeExtended(0xB8AA3B295C17F0BCULL, -63);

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

Extended Exp(Extended t) {
    const Extended u = t * kLog2E;
    if (IsNaN(u)) RaiseFloatFault(FloatFault::InvalidOperation);
    const Extended n = RoundToWhole(u);
    const Extended f = u - n;
    const Extended twoF = Exp2Minus1(f) + kOne;
    // Beyond these the scaled value is infinite or zero anyway.
    const Extended limit = MakeExtended(20000, 0);
    const Extended scale = n < -limit ? -limit : n > limit ? limit : n;
    return ScaleByTwo(twoF, static_cast<int>(WholeToInt64(scale)));
}

Extended CheckedSquareRoot(Extended x) {
    if (x < Extended(0.0)) RaiseFloatFault(FloatFault::InvalidOperation);
    return SquareRoot(x);
}

void RaiseZeroDivisor(Extended dividend) {
    RaiseFloatFault(dividend == Extended(0.0) ? FloatFault::InvalidOperation : FloatFault::DivisionByZero);
}

}  // namespace velmora::mathparse
