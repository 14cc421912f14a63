#include "values/arithmetic/CertainRounding.h"

namespace velmora {

namespace {

// value = significand * 2^(field - kShift) for a normal number.
constexpr int kShift = SoftExtended::kBias + 63;

}  // namespace

void SetMpfr(mpfr_ptr out, SoftExtended x) {
    const int field = x.exponentField();
    static_assert(sizeof(unsigned long) == 8, "a 64-bit significand needs a 64-bit unsigned long");
    if (field == 0x7FFF) mpfr_set_inf(out, 1);
    else mpfr_set_ui_2exp(out, x.significand(), (field == 0 ? 1 : field) - kShift, MPFR_RNDN);
    if (x.negative()) mpfr_neg(out, out, MPFR_RNDN);
}

SoftExtended ExtendedFromMpfr(mpfr_ptr rounded, int direction) {
    // The extended range in MPFR's terms (significands in [1/2, 1)): the
    // largest finite value is below 2^16384, the smallest subnormal 2^-16445.
    const mpfr_exp_t oldMin = mpfr_get_emin(), oldMax = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    direction = mpfr_check_range(rounded, direction, MPFR_RNDN);
    mpfr_subnormalize(rounded, direction, MPFR_RNDN);
    mpfr_set_emin(oldMin);
    mpfr_set_emax(oldMax);
    const bool negative = mpfr_signbit(rounded) != 0;
    if (mpfr_nan_p(rounded)) return SoftExtended::FromBits(0xFFFF, 0xC000000000000000ULL);
    if (mpfr_inf_p(rounded)) return SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
    if (mpfr_zero_p(rounded)) return SoftExtended::FromBits(negative ? 0x8000 : 0, 0);
    // The significand as a 64-bit integer, then packed exactly (a subnormal
    // result already has no more bits than it keeps).
    const mpfr_exp_t e = mpfr_get_exp(rounded);
    mpfr_abs(rounded, rounded, MPFR_RNDN);
    mpfr_mul_2si(rounded, rounded, 64 - e, MPFR_RNDN);
    const unsigned long significand = mpfr_get_ui(rounded, MPFR_RNDN);
    return RoundScaled(negative, static_cast<int>(e) - 64, significand);
}

bool RoundMpfrIfCertain(mpfr_srcptr approximation, mpfr_prec_t errorBits, SoftExtended& out) {
    // Rounding to 65 bits toward zero decides both the rounding to nearest
    // at 64 bits and its direction (MPFR's own recipe), which the rounding
    // into the subnormal range needs to avoid rounding twice.
    if (!mpfr_can_round(approximation, errorBits, MPFR_RNDN, MPFR_RNDZ, 65)) return false;
    MpfrNumber rounded(64);
    const int direction = mpfr_set(rounded.get(), approximation, MPFR_RNDN);
    out = ExtendedFromMpfr(rounded.get(), direction);
    return true;
}

namespace {
thread_local std::uint64_t certainSteps = 0;
}  // namespace

SoftExtended MpfrRounded(MpfrUnary f, SoftExtended x) {
    ++certainSteps;
    MpfrNumber a(64), r(64);
    SetMpfr(a.get(), x);
    return ExtendedFromMpfr(r.get(), f(r.get(), a.get(), MPFR_RNDN));
}

SoftExtended MpfrRounded(MpfrBinary f, SoftExtended y, SoftExtended x) {
    ++certainSteps;
    MpfrNumber a(64), b(64), r(64);
    SetMpfr(a.get(), y);
    SetMpfr(b.get(), x);
    return ExtendedFromMpfr(r.get(), f(r.get(), a.get(), b.get(), MPFR_RNDN));
}

std::uint64_t CertainStepCount() { return certainSteps; }

}  // namespace velmora
