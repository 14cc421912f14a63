/*
 * Turns signals into flags that the session looks at when it is ready. Once CatchSessionSignals
 * has run, the caught signals stay blocked and get in only while WaitForInput sleeps, so the flags
 * do not change under the code that reads and clears them.
 */
#include "tools/SessionSignals.h"

#include <cerrno>
#include <csignal>

#include <poll.h>

namespace velmora {

namespace {

volatile std::sig_atomic_t interrupt = 0;
volatile std::sig_atomic_t redraw = 0;
volatile std::sig_atomic_t stop = 0;
sigset_t waiting;  // the mask while waiting: the caught signals let in

void OnSignal(int signal) {
    switch (signal) {
    case SIGINT: interrupt = 1; break;
    case SIGWINCH:
    case SIGCONT: redraw = 1; break;
    default:
        // The first stop signal is kept: SIGTERM after SIGHUP still reports SIGHUP.
        if (stop == 0) stop = signal;
    }
}

}  // namespace

void CatchSessionSignals() {
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};
    sigset_t caught;
    sigemptyset(&caught);
    for (const int s : kSignals) sigaddset(&caught, s);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_mask = caught;
    action.sa_flags = 0;
    for (const int s : kSignals) sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    sigprocmask(SIG_BLOCK, &caught, &waiting);
    // The mask from before may already have blocked some of these; they must be open during the
    // wait.
    for (const int s : kSignals) sigdelset(&waiting, s);
}

int WaitForInput(int fd, int timeoutMs) {
    // A signal arriving after this check stays pending until ppoll swaps the mask in one step with
    // going to sleep, so it cuts the wait short instead of being missed.
    if (interrupt || redraw || stop) return 0;
    pollfd p{fd, POLLIN, 0};
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    const int n = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &waiting);
    if (n < 0) return errno == EINTR ? 0 : -1;
    return n > 0 ? 1 : 0;
}

bool Interrupted() { return interrupt != 0; }

void ClearInterrupt() { interrupt = 0; }

bool TakeRedraw() {
    const bool was = redraw;
    redraw = 0;
    return was;
}

int SessionStopSignal() { return stop; }

}  // namespace velmora
