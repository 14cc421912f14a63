#include "tools/StopSignals.h"

#include <csignal>

#include <unistd.h>

namespace velmora {

namespace detail {
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t idle = 0;
}  // namespace detail

namespace {
void OnStopSignal(int signal) {
    if (detail::idle) ::_exit(128 + signal);
    detail::stopSignal = signal;
}
}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = 0;  // no SA_RESTART: the handler decides, not a restarted call
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace velmora
