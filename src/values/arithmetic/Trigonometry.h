// The correctly rounded trigonometric steps of the extended arithmetic, for
// both backends: the exact value of the operands rounded once to the
// extended format. Sine, cosine and tangent reduce their argument by pi
// exactly, however large; the angle of a point covers every quadrant.
//
// Each first tries double-double arithmetic with a proven error bound and
// rounds where that bound cannot change the rounding; elsewhere (a few times
// in a million) MPFR decides.
#pragma once

#include "values/arithmetic/SoftExtended.h"

namespace velmora {

SoftExtended CorrectSin(SoftExtended x);
SoftExtended CorrectCos(SoftExtended x);
SoftExtended CorrectTan(SoftExtended x);
// The angle of the point (x, y) in (-pi, pi], with the signs of zeros and
// the infinities as the x87 instruction fpatan (and C's atan2) treat them.
SoftExtended CorrectAtan2(SoftExtended y, SoftExtended x);

}  // namespace velmora
