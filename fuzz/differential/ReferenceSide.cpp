// The reference engine's side: compiled with -Dvelmora=velmora_ref against
// the source exported from the reference revision, so that none of its names
// meet the candidate's in the one program.
#define EVAL_FUNCTION EvalReference
#include "EngineSide.h"
