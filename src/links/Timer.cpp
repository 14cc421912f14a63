#include "links/Timer.h"

namespace velmora {

Timer::Timer(TimerFacility* facility)
    : facility_(facility != nullptr ? facility : InstalledTimerFacility()) {}

Timer::~Timer() {
    // A running timer must not tick into a destroyed element.
    if (enabled_ && facility_ != nullptr) facility_->Stop(*this);
}

void Timer::SetInterval(std::int32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_ && facility_ != nullptr) {
        facility_->Stop(*this);
        facility_->Start(*this, interval_);
    }
}

void Timer::SetEnable(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // Without a facility the timer is switched on but never ticks.
    if (facility_ == nullptr) facility_ = InstalledTimerFacility();
    if (facility_ == nullptr) return;
    if (on) {
        facility_->Start(*this, interval_);
    } else {
        facility_->Stop(*this);
    }
}

void Timer::SetAutoStop(std::int32_t ticks) {
    autoStop_ = ticks;
    countdown_ = ticks;
}

void Timer::Tick() {
    // A tick that arrives through a nested message loop while an earlier tick is
    // still being handled is either left counted for the outer loop below, or lost.
    ++pending_;
    if (pending_ > 1) {
        if (QueueTicks == 0) --pending_;
        return;
    }
    // A fault that escapes a chain must not leave the timer counting a tick
    // that is no longer being handled: every later tick would look nested.
    struct PendingReset {
        std::int32_t& pending;
        ~PendingReset() { pending = 0; }
    } reset{pending_};
    do {
        bool runOut = false;
        if (countdown_ >= 0) {
            --countdown_;
            runOut = countdown_ == 0;
        }
        FireNull(onTimer);
        if (runOut) {
            pending_ = 0;
            SetEnable(false);
            FireNull(onStop);
        }
        if (pending_ > 0) --pending_;
    } while (pending_ != 0);
}

}  // namespace velmora
