// SIGINT and SIGTERM ask a running batch to stop after the line in hand, so
// that the answers written so far are whole lines.
#pragma once

namespace velmora {

// Catches SIGINT and SIGTERM from now on. Without this, StopSignal() stays 0
// and the signals keep their usual action.
void CatchStopSignals();

// The stop signal that arrived, or 0.
int StopSignal();

// Idle means every answer given so far is written and no line is in hand:
// a stop signal that arrives then ends the program at once with exit status
// 128 + its number, which also ends a wait for input.
void SetIdle(bool idle);

}  // namespace velmora
