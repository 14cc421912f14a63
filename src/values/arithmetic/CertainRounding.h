// The two ways a correctly rounded step ends: a first approximation rounded
// once when its error bound shows that the exact value rounds alike, and
// otherwise MPFR, with the extended format's precision, exponent range and
// subnormals.
#pragma once

#include <mpfr.h>

#include "values/arithmetic/SoftExtended.h"

namespace velmora {

// The approximation m * 2^exponent (m with its top bit, bit 127, set) of a
// value within `error` units of m: rounds it into `out` and answers true
// when every value within that distance rounds to the same normal result
// (no rounding midpoint of the 64-bit significand is that close); answers
// false otherwise, and for results in the subnormal range.
bool RoundIfCertain(bool negative, int exponent, unsigned __int128 m, std::uint64_t error, SoftExtended& out);

// An MPFR number of `precision` bits, cleared on leaving the scope.
class MpfrNumber {
public:
    explicit MpfrNumber(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~MpfrNumber() { mpfr_clear(value_); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// A finite extended value into `out` (precision at least 64): exact.
void SetMpfr(mpfr_ptr out, SoftExtended x);

// `approximation`, within 2^(EXP(approximation) - errorBits) of an exact
// value that no 64-bit significand represents, rounded to the extended format
// like that exact value (to nearest, subnormal below the normal range,
// infinite above it) into `out`: true, or false when the approximation is
// too coarse to decide.
bool RoundMpfrIfCertain(mpfr_srcptr approximation, mpfr_prec_t errorBits, SoftExtended& out);

}  // namespace velmora
