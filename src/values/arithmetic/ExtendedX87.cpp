#if defined(__i386__) || defined(__x86_64__)
#include "values/arithmetic/ExtendedX87.h"
// Built on every x86 processor, so that the portable backend can be checked
// against it in one program.

#include "values/arithmetic/Trigonometry.h"

namespace velmora {

// The processor instructions, kept out of line so that the x87 register
// stack is all but empty around them.
[[gnu::noinline]] long double Log2Times(long double y, long double x) {
    long double r;
    __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

[[gnu::noinline]] long double Exp2Minus1(long double f) {
    long double r;
    __asm__("f2xm1" : "=t"(r) : "0"(f));
    return r;
}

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
