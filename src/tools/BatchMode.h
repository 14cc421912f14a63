// velmora-eval --batch: one case per input line, one answer line per case.
#pragma once

#include <string>

#include "tools/BatchAnswerer.h"
#include "tools/FormulaRunner.h"

namespace velmora {

// Reads cases from `inFd` until its end and writes one line for each to
// `outFd`:
//   ok <text>           the result, as in single mode
//   syntax <line:col>   a syntax error at that position
//   calc <line:col>     a calculation error at that position
//   usage <message>     a line that is no valid case (not UTF-8, a character
//                       cp1251 lacks, a bad escape, a formula or line too long)
// A CR right before the LF is part of the line end. Answers are written in
// blocks of whole lines, and before the tool waits for more input.
//
// Returns 0 when all input was read and all answers written. The first
// failed read or write ends the run at once with 3, and `failure` (when
// given) says which side failed and the system's reason. A stop signal
// (StopSignals.h) ends it after the line in hand with 128 + its number.
//
// With `helpers` above 0, that many more threads, each with an element of
// its own, answer shares of the lines that are read already, and the
// answers go out in the order of the lines, the same bytes as with none. A
// stop signal or a failed write then ends the run after the block of lines
// in hand (at most 32768).
int RunBatch(int inFd, int outFd, const EvalSettings& settings, bool reuse = true,
             std::string* failure = nullptr, unsigned helpers = 0);

}  // namespace velmora
