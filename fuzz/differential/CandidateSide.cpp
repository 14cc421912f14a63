// The candidate engine's side: compiled against the working tree's source.
#define EVAL_FUNCTION EvalCandidate
#include "EngineSide.h"
#include "values/NumberText.h"

// The candidate's number text, for comparing what a person reads.
std::string CandidateRealToText(double x) { return velmora::RealToText(x); }
