// The certain last step of the correctly rounded trigonometric functions:
// MPFR, rounding its exact result once to the extended format (64-bit
// significand, ties to even, the format's exponent range with its subnormals).
// Called only where the fast first try cannot decide the rounding.
#pragma once

#include <cstdint>

#include <mpfr.h>

#include "values/arithmetic/SoftExtended.h"

namespace velmora::trig {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) or f(y, x) correctly rounded, for operands that are numbers (finite,
// zero or infinite; not NaN, not an encoding outside the arithmetic).
SoftExtended MpfrRounded(MpfrUnary f, SoftExtended x);
SoftExtended MpfrRounded(MpfrBinary f, SoftExtended y, SoftExtended x);

// How many times this thread has taken the certain step: the benchmarks and
// tests read it to measure how often the fast first try cannot decide.
std::uint64_t CertainStepCount();

}  // namespace velmora::trig
