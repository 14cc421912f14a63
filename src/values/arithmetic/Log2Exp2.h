// y * log2(x) and 2^f - 1 of extended operands, each the exact value rounded
// once to the extended format (to nearest, ties to even, subnormal below the
// normal range, infinite above it). Both backends compute these two steps
// with this code, so that their figures cannot differ.
//
// Special operands give what the x87 instructions fyl2x and f2xm1 give: a
// NaN operand a NaN, y * log2(x) as y times -infinity for a zero x, NaN for a
// negative x, infinity for an infinite x, +0 for x = 1 (0 times infinity and
// infinity times 0 are NaN); 2^f - 1 is +-0 for +-0, infinity for infinity
// and -1 for -infinity. An encoding the x87 does not support (an exponent
// field that is not 0 with the integer bit clear) gives NaN, as there.
#pragma once

#include <cstdint>

#include "values/arithmetic/SoftExtended.h"

namespace velmora {

// log2 e, the extended value nearest to the true one: this significand
// times 2^-63.
constexpr std::uint64_t kLog2ESignificand = 0xB8AA3B295C17F0BCULL;

SoftExtended CorrectLog2Times(SoftExtended y, SoftExtended x);
SoftExtended CorrectExp2Minus1(SoftExtended f);

// e^(y l) for a 64-bit real y and an extended l (a logarithm), as the
// extended steps of an exponential give it, rounded to a 64-bit real:
// t = y l, u = t log2 e, n the whole number nearest u (ties to even),
// f = u - n, 2^f - 1 by CorrectExp2Minus1, then ((2^f - 1) + 1) 2^n, each
// step rounded to the extended format and the last to a 64-bit real.
// Answers false, with out untouched, for what it leaves to those steps
// themselves: a u that is zero, subnormal or not finite, |u| >= 2^10, a
// 2^f - 1 that needs MPFR, and results outside the normal 64-bit reals.
bool ExpOfProduct(double y, SoftExtended l, double& out);

// How often each step could not decide its rounding from its fast first
// approximation and called MPFR, over the whole process.
std::uint64_t Log2TimesFallbacks();
std::uint64_t Exp2Minus1Fallbacks();

}  // namespace velmora
