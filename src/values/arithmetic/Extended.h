// The extended type of the whole core: 64-bit significand with an explicit
// integer bit, 15-bit exponent, subnormals, every operation rounded to
// nearest with ties to even. Two backends give the same figures: x87 (the
// processor's own long double and instructions, x86 only) and portable
// (integer arithmetic on the significand, any processor). The build chooses
// one by VELMORA_EXTENDED_X87 or VELMORA_EXTENDED_PORTABLE; without either,
// x86 gets x87 and every other processor the portable one.
//
// Besides the arithmetic operators and comparisons, both backends give:
//   MakeExtended(s, e)   the value s * 2^e, exact (a constant expression)
//   ToDouble(x)          rounded to a 64-bit real, ties to even
//   StoreDouble(out, x)  the same, written straight into out
//   StoreSum(out, a, b), StoreDifference, StoreProduct, StoreQuotient
//                        a + b, a - b, a * b, a / b of two 64-bit reals in
//                        the extended format, written into out as
//                        StoreDouble writes it (a zero divisor gives
//                        infinity, or NaN for 0/0: the caller checks first)
//   StoreSquareRoot(out, x)  the square root of a 64-bit real so
//   StoreSumOfMultiple(out, a, k, b)  a + k b of two 64-bit reals and a
//                        whole number 0 <= k < 16 (k b is exact in the
//                        extended format, so this is one rounded sum) so
//   Abs(x), IsNaN(x)
//   RoundToWhole(x)      the nearest whole number, ties to even
//   TruncToWhole(x)      rounded toward zero to a whole number
//   WholeToInt64(w)      a whole number within the 64-bit range as an integer
//   ScaleByTwo(x, n)     x * 2^n, rounded once
//   BinaryExponent(x)    e with 2^e <= x < 2^(e+1), for a positive normal x
//   Significand(x)       the 64 significand bits, integer bit included
//   SquareRoot(x)        correctly rounded; negative x gives NaN
//   Log2Times(y, x)      y * log2(x), for x > 0
//   Exp2Minus1(f)        2^f - 1, for |f| <= 1
//   Atan2(y, x)          the angle of the point (x, y)
//   Sin(x), Cos(x), Tan(x)  with the argument reduced by pi exactly
// The transcendental steps (Log2Times to Tan) are correctly rounded, by one
// code for both backends (Log2Exp2.h, Trigonometry.h).
#pragma once

#include <cstdint>

#if !defined(VELMORA_EXTENDED_X87) && !defined(VELMORA_EXTENDED_PORTABLE)
#if defined(__i386__) || defined(__x86_64__)
#define VELMORA_EXTENDED_X87 1
#else
#define VELMORA_EXTENDED_PORTABLE 1
#endif
#endif

#if defined(VELMORA_EXTENDED_PORTABLE)
#include "values/arithmetic/SoftDoubleSteps.h"
#include "values/arithmetic/SoftExtended.h"
namespace velmora {
using Extended = SoftExtended;
constexpr Extended MakeExtended(std::uint64_t significand, int exponent) {
    return SoftExtended::Make(significand, exponent);
}
inline void StoreSum(double& out, double a, double b) { out = SoftSum(a, b); }
inline void StoreDifference(double& out, double a, double b) { out = SoftDifference(a, b); }
inline void StoreProduct(double& out, double a, double b) { out = SoftProduct(a, b); }
inline void StoreQuotient(double& out, double a, double b) { out = SoftQuotient(a, b); }
inline void StoreSquareRoot(double& out, double x) { out = SoftSquareRoot(x); }
inline void StoreSumOfMultiple(double& out, double a, unsigned k, double b) { out = SoftSumOfMultiple(a, k, b); }
}  // namespace velmora
#else
#include "values/arithmetic/ExtendedX87.h"
#include "values/arithmetic/SoftDoubleSteps.h"
namespace velmora {
using Extended = long double;
constexpr Extended MakeExtended(std::uint64_t significand, int exponent) { return MakeX87(significand, exponent); }
#if FLT_EVAL_METHOD == 0
// Where the processor computes on 64-bit reals in its own registers
// (x86-64): its operations, corrected in the rare cases where rounding twice
// differs, give the bits of the x87's load, operation and rounding store
// (both are held to each other in the tests), and their results stay in
// registers, where the x87's rounding store needs a trip through memory for
// each one.
inline void StoreSum(double& out, double a, double b) { out = SoftSum(a, b); }
inline void StoreDifference(double& out, double a, double b) { out = SoftDifference(a, b); }
inline void StoreProduct(double& out, double a, double b) { out = SoftProduct(a, b); }
inline void StoreQuotient(double& out, double a, double b) { out = SoftQuotient(a, b); }
#else
inline void StoreSum(double& out, double a, double b) { X87Sum(out, a, b); }
inline void StoreDifference(double& out, double a, double b) { X87Difference(out, a, b); }
inline void StoreProduct(double& out, double a, double b) { X87Product(out, a, b); }
inline void StoreQuotient(double& out, double a, double b) { X87Quotient(out, a, b); }
#endif
inline void StoreSquareRoot(double& out, double x) { X87SquareRoot(out, x); }
inline void StoreSumOfMultiple(double& out, double a, unsigned k, double b) { X87SumOfMultiple(out, a, k, b); }
}  // namespace velmora
#endif

namespace velmora {

// The name of the backend this build computes with: "x87" or "portable".
#if defined(VELMORA_EXTENDED_PORTABLE)
constexpr const char* kExtendedBackend = "portable";
#else
constexpr const char* kExtendedBackend = "x87";
#endif

// Constants the core computes with.
constexpr Extended kOne = MakeExtended(1, 0);
constexpr Extended kTwo63 = MakeExtended(1, 63);  // the end of the 64-bit integer range

// Nearest 64-bit signed integer, ties to even; outside that range an invalid operation.
std::int64_t RoundToInt64(Extended x);
// Rounded toward zero to a 64-bit signed integer; outside that range an invalid operation.
std::int64_t TruncToInt64(Extended x);
// Whether x rounds (ties to even) to a 64-bit signed integer.
bool RoundsIntoInt64(Extended x);

// Sine, cosine and tangent of a 64-bit real in radians, rounded to the
// extended format and then to a 64-bit real, written into out: what
// StoreDouble(out, Sin(Extended(x))) and the others give, computed on the
// portable type from end to end on either backend, so that on x87 neither
// the operand nor the result goes through the processor's registers.
void StoreSine(double& out, double x);
void StoreCosine(double& out, double x);
void StoreTangent(double& out, double x);

}  // namespace velmora
