// The two ways a correctly rounded step ends: a first approximation rounded
// once when its error bound shows that the exact value rounds alike, and
// otherwise MPFR, with the extended format's precision, exponent range and
// subnormals.
#pragma once

#include <cstdint>

#include <mpfr.h>

#include "values/arithmetic/SoftExtended.h"

namespace velmora {

// The approximation m * 2^exponent (m with its top bit, bit 127, set) of a
// value within `error` units of m: rounds it into `out` and answers true
// when every value within that distance rounds to the same normal result
// (no rounding midpoint of the 64-bit significand is that close); answers
// false otherwise, and for results in the subnormal range.
inline bool RoundIfCertain(bool negative, int exponent, unsigned __int128 m, std::uint64_t error, SoftExtended& out) {
    // The top 64 bits are the significand when the result is normal: its
    // field is exponent + 127 + the bias (a carry of the rounding only
    // raises it). Below that the rounding position moves up.
    int field = exponent + 127 + SoftExtended::kBias;
    if (field < 1) return false;
    // The rounding decision turns only at the midpoint of the 64 bits kept,
    // where the 64 bits below them are 2^63.
    const auto rest = static_cast<std::uint64_t>(m);
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::uint64_t distance = rest > half ? rest - half : half - rest;
    if (distance <= error) return false;
    std::uint64_t kept = static_cast<std::uint64_t>(m >> 64);
    if (rest > half && ++kept == 0) {  // carried out of the top bit
        kept = half;
        ++field;
    }
    const std::uint16_t sign = negative ? 0x8000 : 0;
    out = field >= 0x7FFF ? SoftExtended::FromBits(sign | 0x7FFF, half)
                          : SoftExtended::FromBits(static_cast<std::uint16_t>(sign | field), kept);
    return true;
}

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

// An extended number (finite or infinite, not NaN) into `out` (precision
// at least 64): exact.
void SetMpfr(mpfr_ptr out, SoftExtended x);

// `rounded`, an MPFR number of 64 bits that is the exact value rounded to
// nearest, with `direction` the sign of rounded - exact (MPFR's ternary
// value), into the extended format: infinite above its range, rounded to the
// bits a subnormal keeps below the normal range without rounding twice.
// Changes `rounded`.
SoftExtended ExtendedFromMpfr(mpfr_ptr rounded, int direction);

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// The certain step of a function that MPFR rounds correctly itself: f(x) or
// f(y, x) correctly rounded to the extended format, for operands that are
// numbers (finite, zero or infinite; not NaN, not an encoding outside the
// arithmetic).
SoftExtended MpfrRounded(MpfrUnary f, SoftExtended x);
SoftExtended MpfrRounded(MpfrBinary f, SoftExtended y, SoftExtended x);

// How many times this thread has taken MpfrRounded: the benchmarks and tests
// read it to measure how often the fast first try cannot decide.
std::uint64_t CertainStepCount();

// `approximation`, within 2^(EXP(approximation) - errorBits) of an exact
// value that no 64-bit significand represents, rounded to the extended format
// like that exact value (to nearest, subnormal below the normal range,
// infinite above it) into `out`: true, or false when the approximation is
// too coarse to decide.
bool RoundMpfrIfCertain(mpfr_srcptr approximation, mpfr_prec_t errorBits, SoftExtended& out);

}  // namespace velmora
