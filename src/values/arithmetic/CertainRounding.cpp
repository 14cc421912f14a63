#include "values/arithmetic/CertainRounding.h"

namespace velmora {

namespace {

using U128 = unsigned __int128;

// value = significand * 2^(field - kShift) for a normal number.
constexpr int kShift = SoftExtended::kBias + 63;

}  // namespace

bool RoundIfCertain(bool negative, int exponent, U128 m, std::uint64_t error, SoftExtended& out) {
    // The top 64 bits are the significand when the result is normal:
    // exponent + 64 + kShift is then its field (a carry of the rounding
    // only raises it). Below that the rounding position moves up.
    if (exponent + 64 + kShift < 1) return false;
    // The rounding decision turns only at the midpoint of the 64 bits kept,
    // where the 64 bits below them are 2^63.
    const auto rest = static_cast<std::uint64_t>(m);
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::uint64_t distance = rest > half ? rest - half : half - rest;
    if (distance <= error) return false;
    out = RoundScaled(negative, exponent, m, true);
    return true;
}

void SetMpfr(mpfr_ptr out, SoftExtended x) {
    const int field = x.exponentField();
    static_assert(sizeof(unsigned long) == 8, "a 64-bit significand needs a 64-bit unsigned long");
    mpfr_set_ui_2exp(out, x.significand(), (field == 0 ? 1 : field) - kShift, MPFR_RNDN);
    if (x.negative()) mpfr_neg(out, out, MPFR_RNDN);
}

bool RoundMpfrIfCertain(mpfr_srcptr approximation, mpfr_prec_t errorBits, SoftExtended& out) {
    // Rounding to 65 bits toward zero decides both the rounding to nearest
    // at 64 bits and its direction (MPFR's own recipe), which the rounding
    // into the subnormal range needs to avoid rounding twice.
    if (!mpfr_can_round(approximation, errorBits, MPFR_RNDN, MPFR_RNDZ, 65)) return false;
    MpfrNumber rounded(64);
    int direction = mpfr_set(rounded.get(), approximation, MPFR_RNDN);
    // The extended range in MPFR's terms (significands in [1/2, 1)): the
    // largest finite value is below 2^16384, the smallest subnormal 2^-16445.
    const mpfr_exp_t oldMin = mpfr_get_emin(), oldMax = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    direction = mpfr_check_range(rounded.get(), direction, MPFR_RNDN);
    mpfr_subnormalize(rounded.get(), direction, MPFR_RNDN);
    mpfr_set_emin(oldMin);
    mpfr_set_emax(oldMax);
    const bool negative = mpfr_signbit(rounded.get()) != 0;
    if (mpfr_inf_p(rounded.get())) {
        out = SoftExtended::FromBits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
    } else if (mpfr_zero_p(rounded.get())) {
        out = SoftExtended::FromBits(negative ? 0x8000 : 0, 0);
    } else {
        // The significand as a 64-bit integer, then packed exactly.
        const mpfr_exp_t e = mpfr_get_exp(rounded.get());
        mpfr_abs(rounded.get(), rounded.get(), MPFR_RNDN);
        mpfr_mul_2si(rounded.get(), rounded.get(), 64 - e, MPFR_RNDN);
        const unsigned long significand = mpfr_get_ui(rounded.get(), MPFR_RNDN);
        out = RoundScaled(negative, static_cast<int>(e) - 64, significand);
    }
    return true;
}

}  // namespace velmora
