// CalculatorForm: the program's form. It creates every element of the
// calculator, gives each its settings, links them, and destroys them in the
// reverse order of their creation.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "calculator/Edit.h"
#include "calculator/Label.h"
#include "calculator/MainForm.h"
#include "calculator/MinMaxSize.h"
#include "calculator/StatusBar.h"
#include "links/ConvertorEx.h"
#include "links/DoData.h"
#include "links/Hub.h"
#include "links/If_else.h"
#include "links/Timer.h"
#include "mathparse/MathParse.h"

namespace velmora {

class CalculatorForm {
public:
    // Builds the whole network; nothing fires until Start. StartTimer ticks
    // through the installed timer facility.
    CalculatorForm();
    // Makes the links inert, then destroys the elements newest first.
    ~CalculatorForm();
    CalculatorForm(const CalculatorForm&) = delete;
    CalculatorForm& operator=(const CalculatorForm&) = delete;

    // The main window's start routine: links become live, the window shows.
    void Start() { calculatorWindow_->Start(); }

    // Told the name of each element just before it is destroyed.
    void SetReleaseObserver(std::function<void(const char* name)> observer) { releaseObserver_ = std::move(observer); }

    MainForm& CalculatorWindow() { return *calculatorWindow_; }
    Edit& PowerEdit() { return *powerEdit_; }
    Edit& SensitivityEdit() { return *sensitivityEdit_; }
    Edit& FrequencyEdit() { return *frequencyEdit_; }
    Edit& MarginEdit() { return *marginEdit_; }
    Label& ResultLabel() { return *resultLabel_; }
    Label& RangeCaptionLabel() { return *rangeCaptionLabel_; }
    Label& PowerCaptionLabel() { return *powerCaptionLabel_; }
    Label& SensitivityCaptionLabel() { return *sensitivityCaptionLabel_; }
    Label& FrequencyCaptionLabel() { return *frequencyCaptionLabel_; }
    Label& MarginCaptionLabel() { return *marginCaptionLabel_; }
    Label& PowerUnitLabel() { return *powerUnitLabel_; }
    Label& SensitivityUnitLabel() { return *sensitivityUnitLabel_; }
    Label& FrequencyUnitLabel() { return *frequencyUnitLabel_; }
    Label& MarginUnitLabel() { return *marginUnitLabel_; }
    Label& RangeUnitLabel() { return *rangeUnitLabel_; }
    StatusBar& InfoBar() { return *infoBar_; }
    MathParse& RangeParser() { return *rangeParser_; }
    Timer& StartTimer() { return *startTimer_; }

private:
    template <class Element, class... Args>
    Element& Create(const char* name, std::unique_ptr<Element>& slot, Args&... args);

    void CreateElements();
    void LinkElements();

    struct Created {
        const char* name;
        std::function<void()> destroy;
    };
    std::vector<Created> created_;
    std::function<void(const char*)> releaseObserver_;

    std::unique_ptr<MainForm> calculatorWindow_;
    std::unique_ptr<MinMaxSize> sizeLimit_;
    std::unique_ptr<Edit> powerEdit_;
    std::unique_ptr<Edit> sensitivityEdit_;
    std::unique_ptr<Edit> frequencyEdit_;
    std::unique_ptr<Edit> marginEdit_;
    std::unique_ptr<Label> rangeCaptionLabel_;
    std::unique_ptr<Hub> recalcHub_;
    std::unique_ptr<Timer> startTimer_;
    std::unique_ptr<Label> powerCaptionLabel_;
    std::unique_ptr<Label> sensitivityCaptionLabel_;
    std::unique_ptr<Label> frequencyCaptionLabel_;
    std::unique_ptr<Label> marginCaptionLabel_;
    std::unique_ptr<Label> powerUnitLabel_;
    std::unique_ptr<Label> sensitivityUnitLabel_;
    std::unique_ptr<Label> frequencyUnitLabel_;
    std::unique_ptr<Label> marginUnitLabel_;
    std::unique_ptr<Label> rangeUnitLabel_;
    std::unique_ptr<MathParse> rangeParser_;
    std::unique_ptr<Label> resultLabel_;
    std::unique_ptr<If_else> marginCheck_;
    std::unique_ptr<DoData> marginReset_;
    std::unique_ptr<If_else> frequencyCheck_;
    std::unique_ptr<DoData> frequencyReset_;
    std::unique_ptr<If_else> powerCheck_;
    std::unique_ptr<DoData> powerReset_;
    std::unique_ptr<Hub> checkHub_;
    std::unique_ptr<StatusBar> infoBar_;
    std::unique_ptr<ConvertorEx> rangeFormatter_;
};

}  // namespace velmora
