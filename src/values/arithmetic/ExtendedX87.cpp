#if defined(__i386__) || defined(__x86_64__)
#include "values/arithmetic/ExtendedX87.h"
// Built on every x86 processor, so that the portable backend can be checked
// against it in one program.

#include <math.h>

#include "values/arithmetic/Log2Exp2.h"

#if defined(__clang__)
// glibc declares its binary128 functions for g++ only.
extern "C" __float128 tanf128(__float128);
#endif

namespace velmora {

// The correctly rounded steps shared with the portable backend, on the same
// 80 bits.
long double Log2Times(long double y, long double x) {
    return FromSoftExtended(CorrectLog2Times(ToSoftExtended(y), ToSoftExtended(x)));
}
long double Exp2Minus1(long double f) { return FromSoftExtended(CorrectExp2Minus1(ToSoftExtended(f))); }

// The processor instructions, kept out of line so that the x87 register
// stack is all but empty around them.
[[gnu::noinline]] long double Atan2(long double y, long double x) {
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// The C library reduces the argument by pi exactly; fsin, fcos and fptan
// reduce with a 66-bit pi and lose digits near multiples of pi and for large
// arguments. Its sinl and cosl are within one unit in the last place; its
// tanl is not everywhere (up to three units), so the tangent is the binary128
// one, rounded once, as in the portable backend.
long double Sin(long double x) { return sinl(x); }
long double Cos(long double x) { return cosl(x); }
long double Tan(long double x) { return static_cast<long double>(tanf128(static_cast<__float128>(x))); }

}  // namespace velmora

#endif
