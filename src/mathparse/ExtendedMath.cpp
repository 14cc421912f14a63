#include "mathparse/ExtendedMath.h"

#include <cmath>

#include "values/FloatFault.h"

namespace velmora::mathparse {

namespace {

constexpr Extended kTwo63 = 0x1p63L;
constexpr Extended kLn2 = 0.693147180559945309417232121458176568L;
constexpr Extended kLog2E = 1.44269504088896340735992468100189214L;

// The processor instructions, kept out of line so that the x87 register stack
// is all but empty around them.
[[gnu::noinline]] Extended Fyl2x(Extended y, Extended x) {
    Extended r;
    __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

[[gnu::noinline]] Extended Fpatan(Extended y, Extended x) {
    Extended r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

[[gnu::noinline]] Extended F2xm1(Extended x) {
    Extended r;
    __asm__("f2xm1" : "=t"(r) : "0"(x));
    return r;
}

// The nearest whole number, ties to even (the processor's rounding mode).
inline Extended RoundToWhole(Extended x) {
    Extended r;
    __asm__("frndint" : "=t"(r) : "0"(x));
    return r;
}

// A whole number within the 64-bit range as an integer. fistp converts in
// the processor's rounding mode, which leaves a whole number as it is; a C++
// cast would truncate, which needs two switches of the control word.
inline std::int64_t WholeToInt64(Extended whole) {
    std::int64_t n;
    __asm__("fistpll %0" : "=m"(n) : "t"(whole) : "st");
    return n;
}

// log2 x, with the faults of a logarithm.
Extended Log2(Extended x) {
    if (x == 0) RaiseFloatFault(FloatFault::DivisionByZero);
    if (!(x > 0)) RaiseFloatFault(FloatFault::InvalidOperation);
    return Fyl2x(1.0L, x);
}

}  // namespace

void RaiseNotFinite(double stored) {
    RaiseFloatFault(std::isnan(stored) ? FloatFault::InvalidOperation : FloatFault::Overflow);
}

std::int64_t RoundToInt64(Extended x) {
    const Extended r = RoundToWhole(x);
    if (!(r >= -kTwo63 && r < kTwo63)) RaiseFloatFault(FloatFault::InvalidOperation);
    return WholeToInt64(r);
}

std::int64_t TruncToInt64(Extended x) {
    const Extended r = std::truncl(x);
    if (!(r >= -kTwo63 && r < kTwo63)) RaiseFloatFault(FloatFault::InvalidOperation);
    return WholeToInt64(r);
}

Extended LogBase(Extended b, Extended y) {
    const Extended numerator = Log2(y);
    return Quotient(numerator, Log2(b));
}

// log2 of a fixed base is the same value whenever the processor computes
// it, so the first computation serves every later one.
Extended LogBaseTen(Extended y) {
    static const Extended log2Ten = Log2(10.0L);
    return Quotient(Log2(y), log2Ten);
}

Extended LogBaseE80(Extended y) {
    static const Extended log2E80 = Log2(E80());
    return Quotient(Log2(y), log2E80);
}

Extended NaturalLog(Extended x) {
    if (x == 0) RaiseFloatFault(FloatFault::DivisionByZero);
    if (!(x > 0)) RaiseFloatFault(FloatFault::InvalidOperation);
    return Fyl2x(kLn2, x);
}

Extended Exp(Extended t) {
    const Extended u = t * kLog2E;
    if (std::isnan(u)) RaiseFloatFault(FloatFault::InvalidOperation);
    const Extended n = RoundToWhole(u);
    const Extended f = u - n;
    const Extended twoF = F2xm1(f) + 1.0L;
    // Beyond these the scaled value is infinite or zero anyway.
    const Extended scale = n < -20000 ? -20000.0L : n > 20000 ? 20000.0L : n;
    return std::scalbnl(twoF, static_cast<int>(WholeToInt64(scale)));
}

Extended Angle2(Extended y, Extended x) { return Fpatan(y, x); }

// The C library reduces the argument by pi exactly; fsin, fcos and fptan
// reduce with a 66-bit pi and lose digits near multiples of pi and for large
// arguments.
Extended Sine(Extended x) { return sinl(x); }
Extended Cosine(Extended x) { return cosl(x); }
Extended Tangent(Extended x) { return tanl(x); }

Extended SquareRoot(Extended x) {
    if (x < 0) RaiseFloatFault(FloatFault::InvalidOperation);
    return std::sqrt(x);
}

void RaiseZeroDivisor(Extended dividend) {
    RaiseFloatFault(dividend == 0 ? FloatFault::InvalidOperation : FloatFault::DivisionByZero);
}

Extended E80() {
    // Sign and exponent 0x4000, mantissa 0xADF85458A2BB465D.
    return std::ldexp(static_cast<Extended>(0xADF85458A2BB465DULL), -62);
}

}  // namespace velmora::mathparse
