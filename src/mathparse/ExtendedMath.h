// Arithmetic in the extended format on which the operators and built-in
// functions rest, and the checks that turn invalid operations, divisions by
// zero and overflows into FloatFault.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "values/FloatFault.h"
#include "values/arithmetic/Extended.h"
#include "values/arithmetic/Log2Exp2.h"

namespace velmora::mathparse {

// Raises the fault of a stored value that is not finite: overflow, or
// invalid operation for a NaN.
[[noreturn]] void RaiseNotFinite(double stored);

// Rounds to a 64-bit real; a value beyond its range is an overflow.
inline double StoreReal(Extended x) {
    const double r = ToDouble(x);
    if (__builtin_expect(!std::isfinite(r), 0)) RaiseNotFinite(r);
    return r;
}

// log2(y) / log2(b); y <= 0, b <= 0 and b = 1 are faults.
Extended LogBase(Extended b, Extended y);
// LogBase(10, y) and LogBase(E80(), y): the same values, with log2 of the
// base computed once.
Extended LogBaseTen(Extended y);
Extended LogBaseE80(Extended y);
// The natural logarithm as ln 2 * log2 x; x <= 0 is a fault.
Extended NaturalLog(Extended x);
// e^t as 2^(t log2 e), split into 2^n * 2^f with n the nearest integer.
// Inline, so that t and the result stay in registers on the x87 build.
inline Extended Exp(Extended t) {
    constexpr Extended kLog2E = MakeExtended(kLog2ESignificand, -63);
    const Extended u = t * kLog2E;
    if (IsNaN(u)) RaiseFloatFault(FloatFault::InvalidOperation);
    const Extended n = RoundToWhole(u);
    const Extended f = u - n;
    const Extended twoF = Exp2Minus1(f) + kOne;
    // twoF, within [1/2, 2], times 2^n of a normal 64-bit real is exact, as
    // the general scaling is.
    if (Abs(n) <= MakeExtended(1022, 0)) {
        const auto bits = static_cast<std::uint64_t>(WholeToInt64(n) + 1023) << 52;
        double power;
        std::memcpy(&power, &bits, sizeof power);
        return twoF * Extended(power);
    }
    // Beyond these the scaled value is infinite or zero anyway.
    const Extended limit = MakeExtended(20000, 0);
    const Extended scale = n < -limit ? -limit : n > limit ? limit : n;
    return ScaleByTwo(twoF, static_cast<int>(WholeToInt64(scale)));
}
// Square root; a negative x is an invalid operation.
Extended CheckedSquareRoot(Extended x);
// Raises the fault of a zero divisor: invalid operation for 0/0, else
// division by zero.
[[noreturn]] void RaiseZeroDivisor(Extended dividend);

// x / y; a zero divisor is a division by zero.
inline Extended Quotient(Extended x, Extended y) {
    if (__builtin_expect(y == Extended(0.0), 0)) RaiseZeroDivisor(x);
    return x / y;
}

// The 80-bit value nearest to 2.718281828459045, the base of ln and of the
// inverse hyperbolic functions (not the 80-bit value nearest to e):
// sign and exponent 0x4000, significand 0xADF85458A2BB465D.
constexpr Extended kE80 = MakeExtended(0xADF85458A2BB465DULL, -62);
constexpr Extended kTwo = MakeExtended(2, 0);

}  // namespace velmora::mathparse
