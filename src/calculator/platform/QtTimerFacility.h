// Timer facility on Qt's timers: ticks arrive through the event loop, on the
// window thread, like every other message, and also through a nested event
// loop that runs while an earlier tick is being handled (a modal message box
// in the tick's chain), so that the Timer element's re-entry guard sees them.
#pragma once

#include <QObject>
#include <map>
#include <set>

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
    void customEvent(QEvent* event) override;

private:
    std::map<int, TickReceiver*> byTimerId_;
    std::map<TickReceiver*, int> byReceiver_;
    std::set<int> tickPosted_;  // timers whose tick waits in the event queue
};

}  // namespace velmora
