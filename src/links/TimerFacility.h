// The timer facility that Timer elements tick through. The window system
// provides it (ticks arrive through its message loop, on the window thread);
// tests provide a manual one.
#pragma once

#include <cstdint>

namespace velmora {

class TickReceiver {
public:
    virtual void Tick() = 0;

protected:
    ~TickReceiver() = default;
};

class TimerFacility {
public:
    virtual ~TimerFacility() = default;
    // Starts (or restarts) periodic ticks to `receiver` every `intervalMs`.
    virtual void Start(TickReceiver& receiver, std::int32_t intervalMs) = 0;
    // Stops the ticks to `receiver`; stopping a stopped receiver does nothing.
    virtual void Stop(TickReceiver& receiver) = 0;
};

// The facility that new Timer elements use; none until the platform installs one.
void InstallTimerFacility(TimerFacility* facility);
TimerFacility* InstalledTimerFacility();

}  // namespace velmora
