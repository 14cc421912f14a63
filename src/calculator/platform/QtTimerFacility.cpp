#include "calculator/platform/QtTimerFacility.h"

#include <QTimerEvent>
#include <algorithm>

namespace velmora {

QtTimerFacility::~QtTimerFacility() {
    for (const auto& entry : byTimerId_) killTimer(entry.first);
}

void QtTimerFacility::Start(TickReceiver& receiver, std::int32_t intervalMs) {
    Stop(receiver);
    // A precise timer keeps the period close to the one asked for; a period
    // below zero makes no sense for a window timer and runs as fast as it can.
    const int id = startTimer(std::max<std::int32_t>(intervalMs, 0), Qt::PreciseTimer);
    if (id == 0) return;
    byTimerId_[id] = &receiver;
    byReceiver_[&receiver] = id;
}

void QtTimerFacility::Stop(TickReceiver& receiver) {
    const auto found = byReceiver_.find(&receiver);
    if (found == byReceiver_.end()) return;
    killTimer(found->second);
    byTimerId_.erase(found->second);
    byReceiver_.erase(found);
}

void QtTimerFacility::timerEvent(QTimerEvent* event) {
    const auto found = byTimerId_.find(event->timerId());
    if (found == byTimerId_.end()) return;
    // The tick may stop or restart this very timer; nothing here is touched afterwards.
    found->second->Tick();
}

}  // namespace velmora
