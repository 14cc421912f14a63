/*
 * Rounds an extended value to a whole number first, then checks that result against the 64-bit
 * range before converting.
 */
#include "values/arithmetic/Extended.h"
#include "values/FloatFault.h"

namespace velmora {

namespace {
// The upper end is exclusive because 2^63 itself does not fit; NaN fails both comparisons.
bool WithinInt64(Extended whole) { return whole >= -kTwo63 && whole < kTwo63; }
}  // namespace

std::int64_t RoundToInt64(Extended x) {
    const Extended r = RoundToWhole(x);
    if (!WithinInt64(r)) RaiseFloatFault(FloatFault::InvalidOperation);
    return WholeToInt64(r);
}

std::int64_t TruncToInt64(Extended x) {
    const Extended r = TruncToWhole(x);
    if (!WithinInt64(r)) RaiseFloatFault(FloatFault::InvalidOperation);
    return WholeToInt64(r);
}

// 2^63 - 0.5 ties to even at 2^63 and gives false, though TruncToInt64 takes it to 2^63 - 1.
bool RoundsIntoInt64(Extended x) { return WithinInt64(RoundToWhole(x)); }

}  // namespace velmora
