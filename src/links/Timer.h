// Timer: ticks through the timer facility (the window system's message loop).
#pragma once

#include <cstdint>

#include "links/EventLink.h"
#include "links/TimerFacility.h"

namespace velmora {

class Timer final : public TickReceiver {
public:
    // Uses the installed timer facility when none is given.
    explicit Timer(TimerFacility* facility = nullptr);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(std::int32_t ms);
    std::int32_t Interval() const { return interval_; }
    void SetEnable(bool on);
    bool Enable() const { return enabled_; }
    void SetAutoStop(std::int32_t ticks);
    std::int32_t AutoStop() const { return autoStop_; }
    std::uint8_t QueueTicks = 0;

    EventLink onTimer;
    EventLink onStop;

    // One tick from the facility.
    void Tick() override;

private:
    TimerFacility* facility_;
    std::int32_t interval_ = 1000;
    bool enabled_ = false;
    std::int32_t autoStop_ = 0;
    std::int32_t countdown_ = 0;
    std::int32_t pending_ = 0;
};

}  // namespace velmora
