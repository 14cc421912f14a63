// The x87 backend of Extended: the processor's 80-bit long double and its
// instructions for the basic operations; the transcendental steps are the
// portable backend's correctly rounded code on the same 80 bits.
// Included by Extended.h, and by the checks that compare the two backends.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "values/arithmetic/SoftExtended.h"

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the x87 backend needs the processor's 80-bit extended format");

namespace velmora {

constexpr long double MakeX87(std::uint64_t significand, int exponent) {
#if defined(__clang__)
    // clang folds no ldexpl; multiplications by powers of two are exact.
    long double value = static_cast<long double>(significand);
    long double step = exponent < 0 ? 0.5L : 2.0L;
    for (unsigned n = static_cast<unsigned>(exponent < 0 ? -exponent : exponent); n != 0; n >>= 1) {
        if (n & 1) value *= step;
        step *= step;
    }
    return value;
#else
    return __builtin_ldexpl(static_cast<long double>(significand), exponent);
#endif
}

inline double ToDouble(long double x) { return static_cast<double>(x); }
// The store that rounds, aimed at out: left to itself the compiler stores to
// a scratch slot and copies through a register, two more trips through
// memory on a chain of steps that each read the last one's result.
inline void StoreDouble(double& out, long double x) { __asm__("fstpl %0" : "=m"(out) : "t"(x) : "st"); }
// The basic operations on two 64-bit reals with the result stored so: the
// loads, the instruction on 80 bits, the store that rounds (StoreSum and
// the others of this backend).
inline void X87Sum(double& out, double a, double b) { StoreDouble(out, static_cast<long double>(a) + b); }
inline void X87Difference(double& out, double a, double b) { StoreDouble(out, static_cast<long double>(a) - b); }
inline void X87Product(double& out, double a, double b) { StoreDouble(out, static_cast<long double>(a) * b); }
inline void X87Quotient(double& out, double a, double b) { StoreDouble(out, static_cast<long double>(a) / b); }
inline void X87SumOfMultiple(double& out, double a, unsigned k, double b) {
    StoreDouble(out, static_cast<long double>(a) + static_cast<long double>(k) * static_cast<long double>(b));
}
inline long double Abs(long double x) { return __builtin_fabsl(x); }
inline bool IsNaN(long double x) { return x != x; }

// frndint rounds in the processor's rounding mode, to nearest with ties to even.
inline long double RoundToWhole(long double x) {
    long double r;
    __asm__("frndint" : "=t"(r) : "0"(x));
    return r;
}

inline long double TruncToWhole(long double x) { return __builtin_truncl(x); }

// fistp converts in the processor's rounding mode, which leaves a whole
// number as it is; a C++ cast would truncate, which needs two switches of
// the control word.
inline std::int64_t WholeToInt64(long double whole) {
    std::int64_t n;
    __asm__("fistpll %0" : "=m"(n) : "t"(whole) : "st");
    return n;
}

// fscale multiplies by 2 to the whole number in st(1), rounding once (to
// nearest, into the subnormal range and to infinity as every operation
// does): what the C library's scalbnl gives, without the call.
inline long double ScaleByTwo(long double x, int n) {
    long double r;
    __asm__("fscale" : "=t"(r) : "0"(x), "u"(static_cast<long double>(n)));
    return r;
}

// Read from the exponent field (bytes 8 and 9 of the format).
inline int BinaryExponent(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof bytes);
    return ((bytes[9] & 0x7F) << 8 | bytes[8]) - 16383;
}

inline std::uint64_t Significand(long double x) {
    std::uint64_t s;
    std::memcpy(&s, &x, sizeof s);
    return s;
}

// fsqrt itself: the built-in calls the C library's sqrtl for a negative x.
inline long double SquareRoot(long double x) {
    long double r;
    __asm__("fsqrt" : "=t"(r) : "0"(x));
    return r;
}

inline void X87SquareRoot(double& out, double x) { StoreDouble(out, SquareRoot(static_cast<long double>(x))); }

// The same 80 bits in the portable type, and back: exact both ways, so that
// both backends can share code written for the portable type.
inline SoftExtended ToSoftExtended(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof bytes);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, sizeof significand);
    return SoftExtended::FromBits(static_cast<std::uint16_t>(bytes[9] << 8 | bytes[8]), significand);
}
inline long double FromSoftExtended(SoftExtended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    const std::uint16_t signExponent = x.signExponent();
    std::memcpy(bytes, &significand, sizeof significand);
    bytes[8] = static_cast<unsigned char>(signExponent & 0xFF);
    bytes[9] = static_cast<unsigned char>(signExponent >> 8);
    long double result;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

long double Log2Times(long double y, long double x);
long double Exp2Minus1(long double f);
long double Atan2(long double y, long double x);
long double Sin(long double x);
long double Cos(long double x);
long double Tan(long double x);

}  // namespace velmora
