/*
 * Builds the window of a radio range calculator from separate elements and joins them with links.
 * A change in the power, frequency or margin field goes through a check, which either writes a
 * replacement into the field or passes the event through checkHub_ to recalcHub_; the sensitivity
 * field goes to recalcHub_ directly. That hub starts the formula, which reads the four fields, and
 * its result passes through the formatter to the result label. Elements must be created before
 * they are linked, and the links are cut before the elements are destroyed.
 */
#include "calculator/CalculatorForm.h"

#include <QIcon>
#include <QPixmap>
#include <stdexcept>
#include <string>

#include "values/Cp1251.h"

namespace velmora {

namespace {

constexpr FontSetting kWindowFont{"MS Sans Serif", 8, kDefaultCharset};
constexpr FontSetting kFieldFont{"MS Sans Serif", 10, kCyrillicCharset};
constexpr FontSetting kLabelFont{"MS Sans Serif", 10, kCyrillicCharset};
constexpr FontSetting kResultFont{"MS Sans Serif", 12, kCyrillicCharset};

constexpr int kWindowWidth = 405;
constexpr int kWindowHeight = 240;
// Between the result figure and its unit: 345 - (200 + 133).
constexpr int kFigureGap = 12;

// The arguments are power, sensitivity, frequency and margin, as LinkElements assigns them. The
// starting values 1, -90, 433 and 20 give (1 + 90 - 20 - 33)/20 = 1.9, and 10^(1.9 - lg 433) is
// about 0.183 km.
const char* const kRangeFormula = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )";
const char* const kStatusText = "© 2026 Velmora authors";

// The program's own texts are kept in cp1251, as every text of the network.
std::string Cp(const char* utf8) {
    std::string cp1251;
    // A character that cp1251 lacks stops the form's construction with an exception, so new
    // captions must stay within that set.
    if (!Utf8ToCp1251(utf8, cp1251)) throw std::logic_error("text outside cp1251");
    return cp1251;
}

TData Real(double x) {
    TData v;
    MakeReal(v, x);
    return v;
}

// What a screen reader says for an element: its name (the caption with the
// unit, in the language of the caption) and a description after it.
struct Spoken {
    const char* name;
    const char* description;
};

// Runs before the links exist, so the text set here starts no check and no calculation. That text
// is plain ASCII and needs no Cp.
void SetUpField(Edit& edit, int top, const char* text, const Spoken& spoken) {
    edit.SetBounds(255, top, 80, 20);
    edit.SetAccessibleName(Cp(spoken.name));
    edit.SetAccessibleDescription(Cp(spoken.description));
    edit.SetColour(SystemColour::Window);
    edit.SetFont(kFieldFont);
    edit.SetInitialText(text);
}

void SetUpLabel(Label& label, int left, int top, int width, int height, const char* utf8) {
    label.SetBounds(left, top, width, height);
    label.SetColour(SystemColour::ButtonFace);
    label.SetFont(kLabelFont);
    label.SetAlignment(Qt::AlignLeft);
    label.SetAutoSize(true);
    label.SetCaption(Cp(utf8));
}

// No link supplies a second operand, so Op2Default makes each check a comparison with zero: with
// opLess, -5 takes onTrue and 0 takes onFalse.
void SetUpCheck(If_else& check, std::uint8_t type) {
    check.Type = type;
    check.Op2Default = Real(0.0);
}

}  // namespace

// An element is recorded once it has been built, so created_ holds the order of creation. The
// stored function refers to the slot itself, so the slot must keep its address while created_ is
// in use.
template <class Element, class... Args>
Element& CalculatorForm::Create(const char* name, std::unique_ptr<Element>& slot, Args&... args) {
    slot = std::make_unique<Element>(args...);
    created_.push_back({name, [&slot] { slot.reset(); }});
    return *slot;
}

CalculatorForm::CalculatorForm() {
    CreateElements();
    LinkElements();
}

CalculatorForm::~CalculatorForm() {
    // Links are cut while both ends still exist; an element being destroyed could otherwise call
    // one that is already gone.
    DeactivateLinks();
    // The window is created first and handed to the elements placed on it, so it must go last.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
        if (releaseObserver_) releaseObserver_(it->name);
        it->destroy();
    }
}

void CalculatorForm::CreateElements() {
    MainForm& window = Create("CalculatorWindow", calculatorWindow_);
    window.SetCaption("Velmora");
    window.SetBounds(0, 0, kWindowWidth, kWindowHeight);
    window.SetColour(SystemColour::ButtonFace);
    window.SetFont(kWindowFont);
    // The resource name has no suffix: naming the format spares a look-up of
    // its type in the MIME database at start-up.
    window.SetIcon(QIcon(QPixmap(QStringLiteral(":/ICON0"), "PNG")));
    window.Initialise();

    MinMaxSize& sizeLimit = Create("SizeLimit", sizeLimit_, window);
    sizeLimit.SetMinSize(kWindowWidth, kWindowHeight);
    sizeLimit.SetMaxSize(kWindowWidth, kWindowHeight);
    sizeLimit.SetActive(true);

    SetUpField(Create("PowerEdit", powerEdit_, window), 15, "1",
               {"Мощность передатчика, dBm", "Число; отрицательная мощность заменяется на 0"});
    SetUpField(Create("SensitivityEdit", sensitivityEdit_, window), 45, "-90",
               {"Чувствительность приемника, dBm", "Число, обычно отрицательное"});
    SetUpField(Create("FrequencyEdit", frequencyEdit_, window), 75, "433",
               {"Рабочая частота, MHz", "Число; частота 0 и меньше заменяется на 433"});
    SetUpField(Create("MarginEdit", marginEdit_, window), 105, "20",
               {"Запас по энергетике канала, dB", "Число; отрицательный запас заменяется на 0"});

    SetUpLabel(Create("RangeCaptionLabel", rangeCaptionLabel_, window), 20, 152, 145, 20, "Расчетная дальность");

    // Three causes lead to one recalculation: input 0 is a passed check, 1 a change of
    // sensitivity, 2 the stop of the start timer.
    Hub& recalcHub = Create("RecalcHub", recalcHub_);
    recalcHub.SetInCount(3);
    recalcHub.SetOutCount(1);

    // Gives the first result without any edit: LinkElements ties the timer's onStop, not its
    // ticks, to recalcHub_.
    Timer& startTimer = Create("StartTimer", startTimer_);
    startTimer.SetInterval(100);
    startTimer.SetEnable(true);
    startTimer.SetAutoStop(1);
    startTimer.QueueTicks = 0;

    SetUpLabel(Create("PowerCaptionLabel", powerCaptionLabel_, window), 20, 17, 158, 20, "Мощность передатчика");
    SetUpLabel(Create("SensitivityCaptionLabel", sensitivityCaptionLabel_, window), 20, 47, 201, 20,
               "Чувствительность приемника");
    SetUpLabel(Create("FrequencyCaptionLabel", frequencyCaptionLabel_, window), 20, 77, 116, 20, "Рабочая частота");
    SetUpLabel(Create("MarginCaptionLabel", marginCaptionLabel_, window), 20, 107, 192, 20,
               "Запас по энергетике канала");
    SetUpLabel(Create("PowerUnitLabel", powerUnitLabel_, window), 345, 17, 32, 20, "dBm");
    SetUpLabel(Create("SensitivityUnitLabel", sensitivityUnitLabel_, window), 345, 47, 32, 20, "dBm");
    SetUpLabel(Create("FrequencyUnitLabel", frequencyUnitLabel_, window), 345, 77, 31, 20, "MHz");
    SetUpLabel(Create("MarginUnitLabel", marginUnitLabel_, window), 345, 107, 21, 20, "dB");
    SetUpLabel(Create("RangeUnitLabel", rangeUnitLabel_, window), 345, 152, 20, 20, "км");

    // The count must cover %1 to %4 in the formula and the Arg links; the one-pass evaluator
    // refuses a higher number as a syntax error.
    MathParse& rangeParser = Create("RangeParser", rangeParser_);
    rangeParser.SetArgCount(4);
    rangeParser.SetFormula(kRangeFormula);
    rangeParser.SetResultType(MathParse::rtReal);
    rangeParser.SetDefault(0.0);
    rangeParser.SetAngleMode(false);
    rangeParser.SetFuncArg(0);

    Label& resultLabel = Create("ResultLabel", resultLabel_, window);
    resultLabel.SetBounds(200, 150, 133, 24);
    resultLabel.SetColour(SystemColour::ButtonFace);
    resultLabel.SetFont(kResultFont);
    resultLabel.SetAlignment(Qt::AlignRight);
    resultLabel.SetAutoSize(false);
    resultLabel.SetCopyable(true);
    // A figure too long for the label takes the room to its left, up to the
    // gap that separates it from its unit, short of the caption.
    resultLabel.SetSpareLeft(rangeCaptionLabel_->Control().geometry().right() + 1 + Scaled(kFigureGap));
    resultLabel.SetCaption("0");
    resultLabel.SetAccessibleName(Cp("Расчетная дальность, км"));
    resultLabel.SetAccessibleNameShowsCaption(true);
    resultLabel.SetAccessibleDescription(Cp("Пересчитывается при каждом изменении полей"));

    SetUpCheck(Create("MarginCheck", marginCheck_), If_else::opLess);
    Create("MarginReset", marginReset_).StoredData = Real(0.0);
    // Zero is replaced here as well, since the formula takes the logarithm of the frequency; a
    // power or margin of zero is usable and passes.
    SetUpCheck(Create("FrequencyCheck", frequencyCheck_), If_else::opLessEqual);
    Create("FrequencyReset", frequencyReset_).StoredData = Real(433.0);
    SetUpCheck(Create("PowerCheck", powerCheck_), If_else::opLess);
    Create("PowerReset", powerReset_).StoredData = Real(0.0);

    Hub& checkHub = Create("CheckHub", checkHub_);
    checkHub.SetInCount(3);
    checkHub.SetOutCount(1);

    StatusBar& infoBar = Create("InfoBar", infoBar_, window);
    infoBar.SetSimpleText(Cp(kStatusText));
    infoBar.SetAccessibleName(Cp("Status line"));
    infoBar.SetAccessibleDescription(Cp("Authors and year of Velmora"));

    ConvertorEx& rangeFormatter = Create("RangeFormatter", rangeFormatter_);
    rangeFormatter.Mode = 15;
    rangeFormatter.Width = 10;
    rangeFormatter.Decimals = 3;
    rangeFormatter.Digits = 2;
    rangeFormatter.FillChar.clear();
    rangeFormatter.CurrencyWords[0] = Cp("рубль");
    rangeFormatter.CurrencyWords[1] = Cp("рубля");
    rangeFormatter.CurrencyWords[2] = Cp("рублей");
}

// Two kinds of link are made: the event links and hub outputs push a change onward, while Arg,
// Text and Data let an element fetch a value from another. Hub and argument numbers must lie
// within the counts set in CreateElements.
void CalculatorForm::LinkElements() {
    powerEdit_->onChange = MakeLink<&If_else::compare>(0, *powerCheck_);
    sensitivityEdit_->onChange = MakeLink<&Hub::in>(1, *recalcHub_);
    frequencyEdit_->onChange = MakeLink<&If_else::compare>(0, *frequencyCheck_);
    marginEdit_->onChange = MakeLink<&If_else::compare>(0, *marginCheck_);
    recalcHub_->out(0) = MakeLink<&MathParse::calc>(0, *rangeParser_);
    startTimer_->onStop = MakeLink<&Hub::in>(2, *recalcHub_);
    rangeParser_->onResult = MakeLink<&ConvertorEx::convert>(0, *rangeFormatter_);
    rangeParser_->Arg(1) = MakeLink<&Edit::Value>(0, *powerEdit_);
    rangeParser_->Arg(2) = MakeLink<&Edit::Value>(0, *sensitivityEdit_);
    rangeParser_->Arg(3) = MakeLink<&Edit::Value>(0, *frequencyEdit_);
    rangeParser_->Arg(4) = MakeLink<&Edit::Value>(0, *marginEdit_);
    resultLabel_->Text = MakeLink<&ConvertorEx::Value>(0, *rangeFormatter_);
    // onTrue leads only to the field, so the recalculation after a replacement depends on the
    // field's own onChange. Each replacement must fail its own test, or the field would be reset
    // again and again: 0 is not less than 0, and 433 is not at or below 0.
    marginCheck_->onTrue = MakeLink<&DoData::emit>(0, *marginReset_);
    marginCheck_->onFalse = MakeLink<&Hub::in>(2, *checkHub_);
    marginReset_->onData = MakeLink<&Edit::setText>(0, *marginEdit_);
    frequencyCheck_->onTrue = MakeLink<&DoData::emit>(0, *frequencyReset_);
    frequencyCheck_->onFalse = MakeLink<&Hub::in>(1, *checkHub_);
    frequencyReset_->onData = MakeLink<&Edit::setText>(0, *frequencyEdit_);
    powerCheck_->onTrue = MakeLink<&DoData::emit>(0, *powerReset_);
    powerCheck_->onFalse = MakeLink<&Hub::in>(0, *checkHub_);
    powerReset_->onData = MakeLink<&Edit::setText>(0, *powerEdit_);
    checkHub_->out(0) = MakeLink<&Hub::in>(0, *recalcHub_);
    rangeFormatter_->onResult = MakeLink<&Label::setText>(0, *resultLabel_);
    rangeFormatter_->Data = MakeLink<&MathParse::Result>(0, *rangeParser_);

    // Keyboard navigation: Tab and Shift+Tab go round the four fields in
    // creation order; labels and the status line take no focus.
    QWidget::setTabOrder(&powerEdit_->Control(), &sensitivityEdit_->Control());
    // Each call puts its second widget right after its first, so the pairs must follow the order
    // of the chain.
    QWidget::setTabOrder(&sensitivityEdit_->Control(), &frequencyEdit_->Control());
    QWidget::setTabOrder(&frequencyEdit_->Control(), &marginEdit_->Control());
}

}  // namespace velmora
