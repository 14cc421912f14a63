// SIGINT and SIGTERM ask a running batch to stop after the line in hand, so
// that the answers written so far are whole lines.
#pragma once

#include <csignal>

namespace velmora {

// Catches SIGINT and SIGTERM from now on. Without this, StopSignal() stays 0
// and the signals keep their usual action.
void CatchStopSignals();

namespace detail {
// Set by the handler; read, and idle set, once a line, so without a call.
extern volatile std::sig_atomic_t stopSignal;
extern volatile std::sig_atomic_t idle;
}  // namespace detail

// The stop signal that arrived, or 0.
inline int StopSignal() { return detail::stopSignal; }

// Idle means every answer given so far is written and no line is in hand:
// a stop signal that arrives then ends the program at once with exit status
// 128 + its number, which also ends a wait for input.
inline void SetIdle(bool idle) { detail::idle = idle; }

}  // namespace velmora
