// Keystroke soak: the real calculator window, driven by a long run of seeded
// random keystrokes over its four fields. After every keystroke nothing has
// failed, every field holds a number text or one still being typed, exactly
// the keystrokes that leave a number passing its field's check calculate,
// and the result label equals what a separate MathParse element and
// RealToFixedText give for the fields as they stand (unchanged when nothing
// was calculated or the calculation failed, which shows the error box).
//
//   VELMORA_SOAK_KEYSTROKES  number of keystrokes (default 10000)
//   VELMORA_SOAK_SEED        seed of the keystroke sequence (default: fresh)
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/CalculatorForm.h"
#include "calculator/platform/OutermostFailure.h"
#include "calculator/platform/QtMessageBox.h"
#include "calculator/platform/QtTimerFacility.h"
#include "links/EventLink.h"
#include "mathparse/MathParse.h"
#include "values/Cp1251.h"
#include "values/NumberText.h"

namespace velmora {
namespace {

const char* const kFormula = "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )";

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

// ---------------------------------------------------------------------------
// The fields as the calculator reads them, worked out here on its own: a
// number text is read with TextToReal, a text still being typed reads as 0.

// An optional sign, a mantissa, blanks, and an exponent after which nothing
// may follow. Letters count folded, so "E" is an exponent too.
const std::regex& NumberPattern() {
    static const std::regex pattern(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)[ \t]*([eE][ \t]*[+-]?[ \t]*[0-9]+)?)");
    return pattern;
}

bool IsNumber(const std::string& text) { return std::regex_match(text, NumberPattern()); }
bool IsPartial(const std::string& text) { return !IsNumber(text) && IsNumber(text + "0"); }

// Whether field f (power, sensitivity, frequency, margin) holds a number that
// passes its check: power and margin not below 0, frequency above 0.
bool PassesCheck(int f, const std::string& text) {
    if (!IsNumber(text)) return false;
    const double number = TextToReal(text);
    return f == 1 || (f == 2 ? number > 0.0 : number >= 0.0);
}

// Whether the field writes this text itself: "0" into an emptied field, and
// the checks' "0" for power and margin and "433" for the frequency.
bool WrittenByField(int f, const std::string& text) { return text == "0" || (f == 2 && text == "433"); }

std::string FieldText(Edit& edit) {
    std::string cp1251;
    if (!Utf8ToCp1251(edit.Control().text().toStdString(), cp1251)) return "<outside cp1251>";
    return cp1251;
}

// A data output that answers what it was given.
struct FieldSource {
    TData value;
    void Data(TData& answer, std::uint16_t) { answer = value; }
};

// An input that takes whatever arrives.
struct Drain {
    void In(TData&, std::uint16_t) {}
};

// The range worked out by an element of its own, over the four field texts.
class ExpectedRange {
public:
    ExpectedRange() {
        parser_.SetArgCount(4);
        parser_.SetFormula(kFormula);
        parser_.SetResultType(MathParse::rtReal);
        parser_.SetDefault(0.0);
        parser_.SetAngleMode(false);
        parser_.SetFuncArg(0);
        for (int k = 0; k < 4; ++k) parser_.Arg(k + 1) = MakeLink<&FieldSource::Data>(0, sources_[k]);
        parser_.onResult = MakeLink<&Drain::In>(0, drain_);
        parser_.onError = MakeLink<&Drain::In>(0, drain_);
    }

    // Calculates over the texts; true with the label text on success, false
    // with the error message otherwise.
    bool Calculate(const std::array<std::string, 4>& texts, std::string& out) {
        for (int k = 0; k < 4; ++k) {
            if (IsNumber(texts[k])) {
                MakeReal(sources_[k].value, TextToReal(texts[k]));
            } else {
                MakeNull(sources_[k].value);
            }
        }
        FireNull(MakeLink<&MathParse::calc>(0, parser_));
        if (parser_.ErrorIndex() != -1) {
            out = parser_.ErrorMessage();
            return false;
        }
        out = RealToFixedText(parser_.CurrentResult(), 10, 3);
        return true;
    }

private:
    MathParse parser_;
    std::array<FieldSource, 4> sources_;
    Drain drain_;
};

// ---------------------------------------------------------------------------
// Watching the calculator.

// Sits in front of the calculator's first argument link and counts its reads:
// every calculation reads %1 exactly once, so the count is the number of
// calculations.
struct CalculationCounter {
    EventLink original;
    int count = 0;
    void Data(TData& answer, std::uint16_t) {
        ++count;
        AskLink(original, answer);
    }
};

// Closes every message box as a user would, with Enter, as soon as it shows
// (inside its own modal loop), noting what it said.
class BoxCloser : public QObject {
public:
    struct Seen {
        QString caption;
        QString text;
    };
    std::vector<Seen> seen;
    bool stuck = false;  // a box that Enter did not close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                seen.push_back({box->windowTitle(), box->text()});
                QPointer<QMessageBox> guarded(box);
                QTimer::singleShot(0, box, [this, guarded] {
                    if (!guarded) return;
                    QTest::keyClick(guarded.data(), Qt::Key_Enter);
                    if (guarded && guarded->isVisible()) {
                        stuck = true;
                        guarded->done(QMessageBox::Ok);
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// ---------------------------------------------------------------------------
// Keystrokes.

struct Keystroke {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    char character = 0;  // typed character, when not 0
    QString paste;       // Ctrl+V (Key_V) puts this text in the clipboard first

    std::string Describe() const {
        if (character != 0) return std::string("'") + character + "'";
        switch (key) {
            case Qt::Key_Backspace: return "Backspace";
            case Qt::Key_Delete: return "Delete";
            case Qt::Key_Home: return "Home";
            case Qt::Key_End: return "End";
            case Qt::Key_Left: return "Left";
            case Qt::Key_Right: return "Right";
            case Qt::Key_Tab: return "Tab";
            case Qt::Key_Backtab: return "Shift+Tab";
            case Qt::Key_V: return "Ctrl+V \"" + paste.toStdString() + "\"";
            default: return "key " + std::to_string(key);
        }
    }
};

class KeystrokeSource {
public:
    explicit KeystrokeSource(std::uint64_t seed) : random_(seed) {}

    Keystroke Next() {
        // Weighted kinds: mostly digits and editing, some of everything else.
        enum Kind { Digit, Point, Minus, Plus, SmallE, BigE, Letter, Space, Backspace, Delete, Home, End,
                    Left, Right, Tab, BackTab, Paste };
        Keystroke k;
        switch (kind_(random_)) {
            case Digit: k.character = static_cast<char>('0' + Pick(10)); break;
            case Point: k.character = '.'; break;
            case Minus: k.character = '-'; break;
            case Plus: k.character = '+'; break;
            case SmallE: k.character = 'e'; break;
            case BigE: k.character = 'E'; break;
            case Letter: {
                const char* const letters = "abcdfxzABCDFXZ";
                k.character = letters[Pick(14)];
                break;
            }
            case Space: k.character = ' '; break;
            case Backspace: k.key = Qt::Key_Backspace; break;
            case Delete: k.key = Qt::Key_Delete; break;
            case Home: k.key = Qt::Key_Home; break;
            case End: k.key = Qt::Key_End; break;
            case Left: k.key = Qt::Key_Left; break;
            case Right: k.key = Qt::Key_Right; break;
            case Tab: k.key = Qt::Key_Tab; break;
            case BackTab:
                k.key = Qt::Key_Backtab;
                k.modifiers = Qt::ShiftModifier;
                break;
            case Paste:
                k.key = Qt::Key_V;
                k.modifiers = Qt::ControlModifier;
                k.paste = PasteText();
                break;
        }
        return k;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // A short text, mostly of number characters, now and then one of the
    // texts that a field must not take or must take with care.
    QString PasteText() {
        static const char* const oddTexts[] = {"", "-", "1e400", "-1e308", "1e-400", "0", "00", "-0", "1 e 5", "+.5e-2",
                                              "12\t", "1,5", "\xC2\xA0" "1", "\xD0\xB6", "\xE4\xB8\xAD", "1e5 "};
        if (Pick(5) == 0) return QString::fromUtf8(oddTexts[Pick(static_cast<int>(std::size(oddTexts)))]);
        const char* const alphabet = "0123456789012345.-+eE \t,a";
        std::string text;
        for (int n = Pick(7); n > 0; --n) text += alphabet[Pick(25)];
        return QString::fromLatin1(text.c_str());
    }

    std::mt19937_64 random_;
    std::discrete_distribution<int> kind_{20, 4, 4, 2, 2, 2, 3, 3, 16, 6, 3, 3, 3, 3, 6, 4, 4};
};

// The offscreen platform warns on every message box that it cannot pass
// size hints to a window manager; a soak opens thousands of boxes.
QtMessageHandler quietedHandler = nullptr;

void QuietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
    quietedHandler(type, context, message);
}

void Press(const Keystroke& k) {
    QWidget* target = QApplication::focusWidget();
    if (k.key == Qt::Key_V) QGuiApplication::clipboard()->setText(k.paste);
    if (k.character != 0) {
        QTest::keyClick(target, k.character);
    } else {
        QTest::keyClick(target, k.key, k.modifiers);
    }
}

// ---------------------------------------------------------------------------

class KeystrokeSoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTimerFacility(&timers_);
        InstallMessageBoxService(&boxes_);
        form_ = std::make_unique<CalculatorForm>();
        boxes_.SetOwner(&form_->CalculatorWindow().Window());
        fields_ = {&form_->PowerEdit(), &form_->SensitivityEdit(), &form_->FrequencyEdit(), &form_->MarginEdit()};
        counter_.original = form_->RangeParser().Arg(1);
        form_->RangeParser().Arg(1) = MakeLink<&CalculationCounter::Data>(0, counter_);
        qApp->installEventFilter(&closer_);
        quietedHandler = qInstallMessageHandler(QuietSizeHints);
    }

    void TearDown() override {
        qApp->removeEventFilter(&closer_);
        form_.reset();
        InstallMessageBoxService(nullptr);
        InstallTimerFacility(nullptr);
        qInstallMessageHandler(quietedHandler);
        EXPECT_FALSE(OutermostFailurePending());
    }

    std::array<std::string, 4> Texts() {
        std::array<std::string, 4> texts;
        for (int k = 0; k < 4; ++k) texts[k] = FieldText(*fields_[k]);
        return texts;
    }
    // The figure the label was given; ShowsWholeOrMarked checks what it shows.
    QString Label() { return WindowText(form_->ResultLabel().Caption()); }
    // The label shows its figure whole, or in the scientific form (of the
    // same number, to the digits shown) with the whole figure in the
    // tooltip; either way within its box.
    bool ShowsWholeOrMarked() {
        const QLabel& label = form_->ResultLabel().Control();
        if (label.fontMetrics().horizontalAdvance(label.text()) > label.width()) return false;
        if (label.text() == Label()) return label.toolTip().isEmpty();
        const QString figure = Label().trimmed();
        const QString shown = label.text();
        const qsizetype point = shown.indexOf(QLatin1Char('.'));
        const qsizetype exponent = shown.indexOf(QLatin1Char('E'));
        if (point < 0 || exponent < point) return false;
        const double value = TextToReal(figure.toStdString());
        const int digits = static_cast<int>(exponent - point);
        return shown == QString::fromStdString(RealToFixedText(value, digits + 8, -1)) && label.toolTip() == figure;
    }

    // Index of the field with the focus, -1 when none has it.
    int FocusedField() {
        for (int f = 0; f < 4; ++f) {
            if (QApplication::focusWidget() == &fields_[f]->Control()) return f;
        }
        return -1;
    }
    bool FieldHasFocus() { return FocusedField() >= 0; }

    QtTimerFacility timers_;
    QtMessageBox boxes_;
    std::unique_ptr<CalculatorForm> form_;
    std::array<Edit*, 4> fields_{};
    CalculationCounter counter_;
    BoxCloser closer_;
};

TEST_F(KeystrokeSoakTest, LabelFollowsTheFieldsThroughRandomKeystrokes) {
    const std::uint64_t count = EnvNumber("VELMORA_SOAK_KEYSTROKES", 10000);
    const std::uint64_t seed = EnvNumber("VELMORA_SOAK_SEED", std::random_device{}());
    const std::string replay = "seed " + std::to_string(seed) + " (repeat with VELMORA_SOAK_SEED=" +
                               std::to_string(seed) + " VELMORA_SOAK_KEYSTROKES=" + std::to_string(count) + ")";
    SCOPED_TRACE(replay);
    std::printf("keystroke soak: %llu keystrokes, %s\n", static_cast<unsigned long long>(count), replay.c_str());

    ASSERT_EQ(form_->RangeParser().Formula(), kFormula);

    // Start-up: the window shows and its single tick calculates once.
    form_->Start();
    QWidget& window = form_->CalculatorWindow().Window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return counter_.count > 0; }, 2000));
    ASSERT_EQ(counter_.count, 1);
    ExpectedRange expected;
    std::string expectedLabel;
    ASSERT_TRUE(expected.Calculate(Texts(), expectedLabel)) << expectedLabel;
    ASSERT_EQ(Label().toStdString(), expectedLabel);
    fields_[0]->Control().setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FieldHasFocus());

    // The last keystrokes with the field texts they left, shown on a failure.
    std::deque<std::string> recent;
    auto history = [&recent] {
        std::string text = "\nlast keystrokes (power | sensitivity | frequency | margin -> label):";
        for (const std::string& line : recent) text += "\n  " + line;
        return text;
    };

    KeystrokeSource keys(seed);
    std::uint64_t calculations = 0;
    std::uint64_t failures = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Keystroke k = keys.Next();
        const int f = FocusedField();
        const std::string before = FieldText(*fields_[f]);
        const int calculationsBefore = counter_.count;
        const std::size_t boxesBefore = closer_.seen.size();
        Press(k);
        // Let the window repaint and deliver what the keystroke posted.
        QCoreApplication::processEvents();

        const std::array<std::string, 4> texts = Texts();
        std::ostringstream line;
        line << "#" << i << " " << k.Describe() << ": " << texts[0] << " | " << texts[1] << " | " << texts[2] << " | "
             << texts[3] << " -> \"" << Label().toStdString() << "\"";
        recent.push_back(line.str());
        if (recent.size() > 20) recent.pop_front();

        ASSERT_FALSE(OutermostFailurePending()) << history();
        ASSERT_FALSE(closer_.stuck) << "a message box did not close on Enter" << history();
        // The offscreen platform, having no window manager, activates no
        // window when a box closes; a window manager gives the activation
        // back to the box's owner, and with it the focus to its field.
        if (closer_.seen.size() > boxesBefore && QApplication::activeWindow() == nullptr) {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << history();
        }
        ASSERT_TRUE(FieldHasFocus()) << "the focus left the fields" << history();
        // A field at rest holds a number text or a text still being typed,
        // never one that its filter should have undone.
        for (int g = 0; g < 4; ++g) {
            ASSERT_TRUE(IsNumber(texts[g]) || (IsPartial(texts[g]) && !texts[g].empty()))
                << "field " << g << " holds \"" << texts[g] << "\"" << history();
        }

        const int ran = counter_.count - calculationsBefore;
        ASSERT_LE(ran, 1) << "one keystroke, one calculation at most" << history();
        // Only a keystroke that leaves a number passing its field's check
        // calculates. The other way round: a keystroke that takes a field
        // from one such number to another calculates, unless the new text is
        // one the field writes itself (the typed text may have been emptied
        // or failed the check). A field text that differs from the field's
        // accepted text is either partial or written by the field after its
        // accepted text failed the check, so an accepted text put back after
        // a rejected keystroke never passes here.
        if (ran == 1) {
            ASSERT_TRUE(PassesCheck(f, texts[f])) << "field " << f << " calculated" << history();
        } else if (texts[f] != before && PassesCheck(f, before) && PassesCheck(f, texts[f]) &&
                   !WrittenByField(f, texts[f])) {
            FAIL() << "field " << f << " went from \"" << before << "\" to \"" << texts[f]
                   << "\" without a calculation" << history();
        }
        // A calculation that succeeds shows its figure; one that fails shows
        // the error box and leaves the label as it was.
        std::string error;
        if (ran == 1) {
            ++calculations;
            std::string out;
            if (expected.Calculate(texts, out)) {
                expectedLabel = out;
            } else {
                ++failures;
                error = out;
            }
        }
        ASSERT_EQ(closer_.seen.size() - boxesBefore, error.empty() ? 0u : 1u) << history();
        if (!error.empty()) {
            EXPECT_EQ(closer_.seen.back().caption, WindowText(MathParse::kMessageCaption));
            ASSERT_EQ(closer_.seen.back().text.toStdString(), WindowText(error).toStdString()) << history();
        }
        ASSERT_EQ(Label().toStdString(), expectedLabel) << history();
        ASSERT_TRUE(ShowsWholeOrMarked()) << "the label shows \"" << form_->ResultLabel().Control().text().toStdString()
                                          << "\"" << history();
    }
    std::printf("keystroke soak: %llu calculations, %llu of them failed\n",
                static_cast<unsigned long long>(calculations), static_cast<unsigned long long>(failures));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace velmora
