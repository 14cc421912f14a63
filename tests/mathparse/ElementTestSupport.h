// Small elements around a MathParse under test: argument sources, sinks for
// its outputs and a message box that records what it was asked to show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "links/EventLink.h"
#include "links/MessageBox.h"
#include "mathparse/MathParse.h"
#include "values/TData.h"
#include "../values/ValueTestSupport.h"

namespace velmora::testing {

// A data output that answers a fixed value and counts how often it was asked;
// `onRead` runs before it answers.
struct Source {
    TData value;
    int reads = 0;
    std::vector<int>* order = nullptr;  // records `id` on every read
    int id = 0;
    std::function<void()> onRead;

    void Data(TData& answer, std::uint16_t /*index*/) {
        ++reads;
        if (order != nullptr) order->push_back(id);
        if (onRead) onRead();
        answer = value;
    }
    EventLink Link() { return MakeLink<&Source::Data>(0, *this); }
};

// An input that keeps what it received.
struct Sink {
    TData last;
    int count = 0;
    void In(TData& v, std::uint16_t /*index*/) {
        last = v;
        ++count;
    }
    EventLink Link() { return MakeLink<&Sink::In>(0, *this); }
};

class RecordingBox : public MessageBoxService {
public:
    void Show(std::string_view caption, std::string_view text) override {
        shown.emplace_back(std::string(caption), std::string(text));
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Live links and a recording message box for the duration of a test.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxService(&box);
        ActivateLinks();
    }
    void TearDown() override {
        DeactivateLinks();
        InstallMessageBoxService(nullptr);
    }

    // Applies the settings in the creator's order.
    static void Configure(MathParse& p, std::int32_t args, std::string_view formula,
                          std::uint8_t type = MathParse::rtReal, double deflt = 0.0, std::int32_t funcArg = 0) {
        p.SetArgCount(args);
        p.SetFormula(formula);
        p.SetResultType(type);
        p.SetDefault(deflt);
        p.SetAngleMode(false);
        p.SetFuncArg(funcArg);
    }

    // Fires calc of `p` with `v` the way a linked output would.
    static void Calc(MathParse& p, TData v = TData()) { Fire(MakeLink<&MathParse::calc>(0, p), v); }

    static TData ReadResult(MathParse& p) {
        TData answer;
        p.Result(answer, 0);
        return answer;
    }

    RecordingBox box;
};

}  // namespace velmora::testing
