// velmora-eval's interactive session: a prompt, one formula per line and the
// answer below it, with line editing and a history kept across sessions.
#pragma once

#include "tools/FormulaRunner.h"

namespace velmora {

// Runs the session on standard input and output until :quit or the end of
// input (Ctrl-D). `settings` hold the options of the command line; the
// session's commands change them for the lines that follow. Links must be
// active. Returns the exit status: 0, or 3 when writing the output failed.
int RunInteractive(const EvalSettings& settings);

}  // namespace velmora
