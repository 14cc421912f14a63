// The candidate engine's side: compiled against the working tree's source.
#define EVAL_FUNCTION EvalCandidate
#include "EngineSide.h"
