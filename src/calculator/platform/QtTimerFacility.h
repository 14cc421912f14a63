// Timer facility on Qt's timers: ticks arrive as timer events through the
// event loop, on the window thread, like every other message.
#pragma once

#include <QObject>
#include <map>

#include "links/TimerFacility.h"

namespace velmora {

class QtTimerFacility final : public QObject, public TimerFacility {
public:
    explicit QtTimerFacility(QObject* parent = nullptr) : QObject(parent) {}
    ~QtTimerFacility() override;

    void Start(TickReceiver& receiver, std::int32_t intervalMs) override;
    void Stop(TickReceiver& receiver) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<int, TickReceiver*> byTimerId_;
    std::map<TickReceiver*, int> byReceiver_;
};

}  // namespace velmora
