#if defined(__i386__) || defined(__x86_64__)
#include "values/arithmetic/ExtendedX87.h"
// Built on every x86 processor, so that the portable backend can be checked
// against it in one program.

#include "values/arithmetic/Log2Exp2.h"
#include "values/arithmetic/Trigonometry.h"

namespace velmora {

// The correctly rounded steps shared with the portable backend, on the same
// 80 bits.
long double Log2Times(long double y, long double x) {
    return FromSoftExtended(CorrectLog2Times(ToSoftExtended(y), ToSoftExtended(x)));
}
long double Exp2Minus1(long double f) { return FromSoftExtended(CorrectExp2Minus1(ToSoftExtended(f))); }

// The same correctly rounded code as the portable backend, on the exact
// same 80 bits: fsin, fcos, fptan and fpatan round differently (and reduce
// by a 66-bit pi).
long double Atan2(long double y, long double x) {
    return FromSoftExtended(CorrectAtan2(ToSoftExtended(y), ToSoftExtended(x)));
}
long double Sin(long double x) { return FromSoftExtended(CorrectSin(ToSoftExtended(x))); }
long double Cos(long double x) { return FromSoftExtended(CorrectCos(ToSoftExtended(x))); }
long double Tan(long double x) { return FromSoftExtended(CorrectTan(ToSoftExtended(x))); }

}  // namespace velmora

#endif
