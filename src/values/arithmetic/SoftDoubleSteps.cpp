/*
 * Last resort for operands the inline arithmetic leaves over: doubles are widened to SoftExtended,
 * computed there and rounded back. The four basic operations settle NaN operands on the raw bits
 * first. The out-of-line wrappers run the integer code, which falls back to the Slow functions.
 */
#include "values/arithmetic/SoftDoubleSteps.h"

namespace velmora::soft_double {

namespace {

// The shift drops the sign; infinity gives exactly the bound, so only a nonzero fraction exceeds
// it.
bool IsNaN(std::uint64_t bits) { return (bits << 1) > (std::uint64_t{0x7FF} << 53); }

// The NaN the x87 gives when an operand is one: loading quiets a
// signalling NaN, and of two NaNs the one with the larger significand
// comes out, of two equal ones the positive.
double NaNOperand(double a, double b) {
    const std::uint64_t quiet = std::uint64_t{1} << 51;
    const std::uint64_t x = Bits(a) | quiet;
    const std::uint64_t y = Bits(b) | quiet;
    // At least one operand must be a NaN, or this returns an altered number.
    if (!IsNaN(Bits(b))) return FromBits(x);
    if (!IsNaN(Bits(a))) return FromBits(y);
    const std::uint64_t magnitude = ~std::uint64_t{0} >> 1;
    if ((x & magnitude) != (y & magnitude)) return FromBits((x & magnitude) > (y & magnitude) ? x : y);
    // The AND keeps the sign bit only when both are negative.
    return FromBits(x & y);
}

bool EitherNaN(double a, double b) { return IsNaN(Bits(a)) || IsNaN(Bits(b)); }

}  // namespace

double SlowSum(double a, double b) {
    if (EitherNaN(a, b)) return NaNOperand(a, b);
    return ToDouble(SoftExtended(a) + SoftExtended(b));
}
double SlowDifference(double a, double minusB) {
    // Negating again restores the sign b had before the caller flipped it.
    if (EitherNaN(a, minusB)) return NaNOperand(a, -minusB);
    return ToDouble(SoftExtended(a) + SoftExtended(minusB));
}
double SlowProduct(double a, double b) {
    if (EitherNaN(a, b)) return NaNOperand(a, b);
    return ToDouble(SoftExtended(a) * SoftExtended(b));
}
double SlowQuotient(double a, double b) {
    if (EitherNaN(a, b)) return NaNOperand(a, b);
    return ToDouble(SoftExtended(a) / SoftExtended(b));
}

double SlowSumOfMultiple(double a, unsigned k, double b) {
    return ToDouble(SoftExtended(a) + SoftExtended(static_cast<double>(k)) * SoftExtended(b));
}

double SlowSquareRoot(double x) { return ToDouble(SquareRoot(SoftExtended(x))); }

#if FLT_EVAL_METHOD == 0
// `slow` is passed through so that a difference still reaches SlowDifference.
double ExactSumOutOfLine(double a, double b, double (*slow)(double, double)) { return ExactSum(a, b, slow); }
double ExactProductOutOfLine(double a, double b) { return ExactProduct(a, b); }
double ExactQuotientOutOfLine(double a, double b) { return ExactQuotient(a, b); }
#endif

}  // namespace velmora::soft_double
