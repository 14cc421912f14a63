#include "values/arithmetic/MpfrStep.h"

static_assert(sizeof(unsigned long) == 8, "the significand passes through MPFR's unsigned long");

namespace velmora::trig {

namespace {

thread_local std::uint64_t certainSteps = 0;

// The extended format in MPFR's terms (a value is m 2^e with 1/2 <= m < 1):
// the largest finite value has e = 16384; the smallest subnormal, 2^-16445,
// has e = -16444; a result below 2^-16382 keeps only the bits a subnormal has.
constexpr int kPrecision = 64;
constexpr mpfr_exp_t kEmin = -16444;
constexpr mpfr_exp_t kEmax = 16384;

// Exact: a 64-bit significand fits the 64-bit precision.
void Load(mpfr_ptr v, SoftExtended x) {
    const int field = x.exponentField();
    if (field == 0x7FFF) {
        mpfr_set_inf(v, x.negative() ? -1 : 1);
    } else if (x.significand() == 0) {
        mpfr_set_zero(v, x.negative() ? -1 : 1);
    } else {
        mpfr_set_ui(v, x.significand(), MPFR_RNDN);
        mpfr_mul_2si(v, v, (field == 0 ? 1 : field) - SoftExtended::kBias - 63, MPFR_RNDN);
        if (x.negative()) mpfr_neg(v, v, MPFR_RNDN);
    }
}

SoftExtended Store(mpfr_srcptr v) {
    const bool negative = mpfr_signbit(v) != 0;
    if (mpfr_nan_p(v)) return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    if (mpfr_inf_p(v)) return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
    if (mpfr_zero_p(v)) return SoftExtended::FromBits(negative ? 0x8000 : 0, 0);
    const mpfr_exp_t e = mpfr_get_exp(v);
    mpfr_t m;
    mpfr_init2(m, kPrecision);
    mpfr_mul_2si(m, v, kPrecision - e, MPFR_RNDN);  // exact: the significand as a whole number
    mpfr_abs(m, m, MPFR_RNDN);
    const unsigned long significand = mpfr_get_ui(m, MPFR_RNDN);
    mpfr_clear(m);
    // Exact too: a subnormal result already has no more bits than it keeps.
    return RoundScaled(negative, static_cast<int>(e) - kPrecision, significand);
}

// Runs `compute` (which fills its result at the working precision) in the
// extended format's exponent range, then restores MPFR's range.
template <class Compute>
SoftExtended InExtendedRange(Compute compute) {
    ++certainSteps;
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_t r;
    mpfr_init2(r, kPrecision);
    mpfr_set_emin(kEmin);
    mpfr_set_emax(kEmax);
    int inexact = compute(r);
    inexact = mpfr_check_range(r, inexact, MPFR_RNDN);
    mpfr_subnormalize(r, inexact, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    const SoftExtended result = Store(r);
    mpfr_clear(r);
    return result;
}

}  // namespace

SoftExtended MpfrRounded(MpfrUnary f, SoftExtended x) {
    mpfr_t a;
    mpfr_init2(a, kPrecision);
    Load(a, x);
    const SoftExtended result = InExtendedRange([&](mpfr_ptr r) { return f(r, a, MPFR_RNDN); });
    mpfr_clear(a);
    return result;
}

SoftExtended MpfrRounded(MpfrBinary f, SoftExtended y, SoftExtended x) {
    mpfr_t a, b;
    mpfr_init2(a, kPrecision);
    mpfr_init2(b, kPrecision);
    Load(a, y);
    Load(b, x);
    const SoftExtended result = InExtendedRange([&](mpfr_ptr r) { return f(r, a, b, MPFR_RNDN); });
    mpfr_clear(a);
    mpfr_clear(b);
    return result;
}

std::uint64_t CertainStepCount() { return certainSteps; }

}  // namespace velmora::trig
