// The rounding test of the fast first tries of the trigonometric steps: a
// double-double approximation with a proven relative error bound is rounded
// to the extended format only where that bound cannot change the rounding.
#pragma once

#include <cstdint>

#include "values/arithmetic/DoubleDouble.h"
#include "values/arithmetic/SoftExtended.h"

namespace velmora::trig {

// 2^e as a 64-bit real, -1022 <= e <= 1023.
double PowerOfTwo(int e);

// |x| exactly as hi + lo, for a finite normal x (top significand bit set)
// whose exponent lies within -900 .. 900: hi the top 53 significand bits,
// lo the 11 below.
dd::Dd ExactMagnitude(SoftExtended x);

// Rounds v = hi + lo (hi a normal 64-bit real, |lo| at most about an ulp of
// hi) once to the extended format, ties to even, when every number within
// 2^-errorBits |v| of v rounds to the same extended value; otherwise answers
// false and leaves `out` alone. 67 <= errorBits <= 100.
bool RoundIfCertain(dd::Dd v, int errorBits, SoftExtended& out);

}  // namespace velmora::trig
