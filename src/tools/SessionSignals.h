// The interactive session's own handling of signals. The line editor's
// handling is not used: it passes SIGINT and SIGTERM on to the whole process
// group, so that a parent shell would get them too. Here a signal reaches
// no other process: SIGINT drops the line being typed, SIGTERM and SIGHUP
// end the session, SIGWINCH and SIGCONT redraw the line.
#pragma once

namespace velmora {

// Catches SIGINT, SIGTERM, SIGHUP, SIGWINCH and SIGCONT and holds them back
// except while WaitForInput waits; SIGPIPE is ignored, so that a failed
// write of an answer is reported rather than ending the session unsaid.
void CatchSessionSignals();

// Waits until `fd` can be read, at most `timeoutMs` milliseconds (-1: no
// limit), letting the caught signals in meanwhile. 1 when it can be read, 0
// when the time ran out or a signal came, -1 on an error.
int WaitForInput(int fd, int timeoutMs);

// Whether SIGINT came since the last ClearInterrupt.
bool Interrupted();
void ClearInterrupt();
// Whether the window size changed, or the session was continued, since the
// last look.
bool TakeRedraw();
// SIGTERM or SIGHUP once one came, else 0.
int SessionStopSignal();

}  // namespace velmora
