// The transcendental building blocks of the portable backend: the correctly
// rounded steps that the x87 backend shares, so that both give the same bits.
#include "values/arithmetic/SoftExtended.h"

#include "values/arithmetic/Log2Exp2.h"
#include "values/arithmetic/Trigonometry.h"

namespace velmora {

SoftExtended Log2Times(SoftExtended y, SoftExtended x) { return CorrectLog2Times(y, x); }
SoftExtended Exp2Minus1(SoftExtended f) { return CorrectExp2Minus1(f); }

SoftExtended Atan2(SoftExtended y, SoftExtended x) { return CorrectAtan2(y, x); }
SoftExtended Sin(SoftExtended x) { return CorrectSin(x); }
SoftExtended Cos(SoftExtended x) { return CorrectCos(x); }
SoftExtended Tan(SoftExtended x) { return CorrectTan(x); }

}  // namespace velmora
