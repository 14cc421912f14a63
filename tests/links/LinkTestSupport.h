// Test doubles for element networks: a recording sink, a data source, a timer
// facility driven by explicit ticks, and a fixture that makes links live.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "links/EventLink.h"
#include "links/TimerFacility.h"
#include "../values/ValueTestSupport.h"

namespace velmora::testing {

// An input that records every value it receives (and its order in a shared
// log); `action` runs on the live record afterwards, e.g. to hand it on.
struct Sink {
    explicit Sink(std::string name = "sink", std::vector<std::string>* log = nullptr)
        : Name(std::move(name)), Log(log) {}

    void in(TData& v, std::uint16_t index) {
        Received.push_back(v);
        Indexes.push_back(index);
        if (Log != nullptr) Log->push_back(Name);
        if (action) action(v);
    }
    EventLink Link(std::uint16_t index = 0) { return MakeLink<&Sink::in>(index, *this); }

    std::string Name;
    std::vector<std::string>* Log;
    std::vector<TData> Received;
    std::vector<std::uint16_t> Indexes;
    std::function<void(TData&)> action;
};

// A data output that answers a fixed value (which may be the dtNoData marker).
struct Source {
    explicit Source(TData answer = TData{}, std::string name = "source",
                    std::vector<std::string>* log = nullptr)
        : Answer(std::move(answer)), Name(std::move(name)), Log(log) {}

    void Value(TData& answer, std::uint16_t /*index*/) {
        ++Calls;
        if (Log != nullptr) Log->push_back(Name);
        answer = Answer;
    }
    EventLink Link() { return MakeLink<&Source::Value>(0, *this); }

    TData Answer;
    std::string Name;
    std::vector<std::string>* Log;
    int Calls = 0;
};

// A timer facility whose ticks the test delivers by hand; it keeps a log of
// the start and stop requests it gets.
class ManualTimerFacility final : public TimerFacility {
public:
    void Start(TickReceiver& receiver, std::int32_t intervalMs) override {
        running_[&receiver] = intervalMs;
        Calls.push_back("start " + std::to_string(intervalMs));
    }
    void Stop(TickReceiver& receiver) override {
        running_.erase(&receiver);
        Calls.push_back("stop");
    }

    bool Running(const TickReceiver& receiver) const {
        return running_.count(const_cast<TickReceiver*>(&receiver)) != 0;
    }
    std::size_t RunningCount() const { return running_.size(); }

    // Delivers one tick to every running receiver, as the message loop would:
    // a receiver stopped meanwhile gets nothing.
    void TickAll() {
        std::vector<TickReceiver*> receivers;
        for (const auto& entry : running_) receivers.push_back(entry.first);
        for (TickReceiver* r : receivers)
            if (running_.count(r) != 0) r->Tick();
    }
    void TickAll(int times) {
        for (int i = 0; i < times; ++i) TickAll();
    }

    std::vector<std::string> Calls;

private:
    std::map<TickReceiver*, std::int32_t> running_;
};

// Links are live for the test's duration and inert again afterwards.
class LiveLinksTest : public ::testing::Test {
protected:
    void SetUp() override { ActivateLinks(); }
    void TearDown() override { DeactivateLinks(); }
};

}  // namespace velmora::testing
