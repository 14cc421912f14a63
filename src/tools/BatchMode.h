// velmora-eval --batch: one case per input line, one answer line per case.
#pragma once

#include <string>

#include "tools/FormulaRunner.h"

namespace velmora {

// The longest input line taken, not counting its line end; a longer one is
// answered with a usage line.
constexpr std::size_t kMaxBatchLine = 1024 * 1024;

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
int RunBatch(int inFd, int outFd, const EvalSettings& settings, bool reuse = true,
             std::string* failure = nullptr);

}  // namespace velmora
