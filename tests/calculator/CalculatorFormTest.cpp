// The calculator's network driven through real widgets: key events go to the
// focused field, and the label and field texts are read back from the widgets.
#include "calculator/CalculatorForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "calculator/platform/OutermostFailure.h"
#include "calculator/platform/QtMessageBox.h"
#include "calculator/platform/QtTimerFacility.h"
#include "values/NumberText.h"

namespace velmora {
namespace {

const QString kStartFigure = QStringLiteral("     0.183");
const QString kCalculationError = QString::fromUtf8(
    "Ошибка вычисления в элементе MathParser\nОбнаружена в строке:позиции - 1:36");

struct SeenBox {
    QString caption;
    QString text;
};

class CalculatorFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTimerFacility(&timers_);
        InstallMessageBoxService(&boxes_);
        form_ = std::make_unique<CalculatorForm>();
        boxes_.SetOwner(&form_->CalculatorWindow().Window());
        // Closes every modal box shortly after it opens, noting what it said.
        connectCloser();
    }

    void TearDown() override {
        closer_.stop();
        form_.reset();
        InstallMessageBoxService(nullptr);
        InstallTimerFacility(nullptr);
        EXPECT_FALSE(OutermostFailurePending());
    }

    void connectCloser() {
        closer_.setInterval(10);
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seenBoxes_.push_back({box->windowTitle(), box->text()});
                box->accept();
            }
        });
        closer_.start();
    }

    // Runs the window's start routine and waits for the start-up figure.
    void StartAndSettle() {
        form_->Start();
        QWidget& window = form_->CalculatorWindow().Window();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Result() == kStartFigure; }, 2000)) << Result().toStdString();
    }

    QString Result() { return form_->ResultLabel().Control().text(); }
    QString Text(Edit& edit) { return edit.Control().text(); }

    // Focuses the field and returns the widget that has the focus.
    QWidget* Focus(Edit& edit) {
        edit.Control().setFocus(Qt::TabFocusReason);
        return QApplication::focusWidget();
    }
    // Types into the focused field, one key event per character.
    void Type(const char* keys) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys)); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    void SelectAll() { Key(Qt::Key_A, Qt::ControlModifier); }
    // Replaces the field's whole text by typing.
    void Retype(Edit& edit, const char* keys) {
        ASSERT_EQ(Focus(edit), &edit.Control());
        SelectAll();
        Type(keys);
    }

    QtTimerFacility timers_;
    QtMessageBox boxes_;
    std::unique_ptr<CalculatorForm> form_;
    QTimer closer_;
    std::vector<SeenBox> seenBoxes_;
};

TEST_F(CalculatorFormTest, StartUpTickShowsTheFirstFigureOnce) {
    EXPECT_EQ(Result(), QStringLiteral("0"));
    form_->Start();
    EXPECT_EQ(Result(), QStringLiteral("0"));  // the tick comes through the event loop
    EXPECT_TRUE(form_->CalculatorWindow().Window().isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Result() == kStartFigure; }, 2000)) << Result().toStdString();
    EXPECT_FALSE(form_->StartTimer().Enable());
    EXPECT_TRUE(seenBoxes_.empty());
}

TEST_F(CalculatorFormTest, AcceptedKeystrokeRecalculatesAtOnce) {
    StartAndSettle();
    ASSERT_EQ(Focus(form_->PowerEdit()), &form_->PowerEdit().Control());
    Key(Qt::Key_End);
    Type("5");
    EXPECT_EQ(Text(form_->PowerEdit()), QStringLiteral("15"));
    EXPECT_EQ(Result(), QStringLiteral("     0.919"));
    // A text with the same number still recalculates: margin "20" to "20."
    // leaves the figure, so it is checked through the power field going
    // partial first (read as 0 by the next calculation).
    Retype(form_->PowerEdit(), "-");
    EXPECT_EQ(Result(), QStringLiteral("     0.919"));
    ASSERT_EQ(Focus(form_->MarginEdit()), &form_->MarginEdit().Control());
    Key(Qt::Key_End);
    Type(".");
    EXPECT_EQ(Text(form_->MarginEdit()), QStringLiteral("20."));
    EXPECT_EQ(Result(), QStringLiteral("     0.163"));
}

// A correction writes the field without an event: no calculation follows,
// so the label keeps its figure although any calculation would change it
// (the power field holds the partial "-" and would read as 0).
struct CorrectionCase {
    const char* name;
    Edit& (CalculatorForm::*field)();
    const char* keys;        // typed after selecting the whole text
    const char* paste;       // or pasted over it, when not null
    const char* corrected;   // text the field shows afterwards
    const char* accepted;    // the field's accepted text afterwards
};

void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class CorrectionTest : public CalculatorFormTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectionTest, FieldIsCorrectedWithoutCalculation) {
    const CorrectionCase& c = GetParam();
    StartAndSettle();
    ASSERT_EQ(Focus(form_->PowerEdit()), &form_->PowerEdit().Control());
    Key(Qt::Key_End);
    Type("5");
    ASSERT_EQ(Result(), QStringLiteral("     0.919"));
    Edit& edit = (form_.get()->*c.field)();
    if (&edit != &form_->PowerEdit()) {
        Retype(form_->PowerEdit(), "-");
        ASSERT_EQ(Text(form_->PowerEdit()), QStringLiteral("-"));
    }
    ASSERT_EQ(Focus(edit), &edit.Control());
    SelectAll();
    if (c.paste != nullptr) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.paste));
        Key(Qt::Key_V, Qt::ControlModifier);
    } else {
        Type(c.keys);
    }
    EXPECT_EQ(Text(edit), QString::fromLatin1(c.corrected));
    EXPECT_EQ(edit.AcceptedText(), c.accepted);
    EXPECT_EQ(Result(), QStringLiteral("     0.919"));
    EXPECT_TRUE(seenBoxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Fields, CorrectionTest, ::testing::Values(
    CorrectionCase{"PowerBelowZero", &CalculatorForm::PowerEdit, "-5", nullptr, "0", "-5"},
    CorrectionCase{"FrequencyZero", &CalculatorForm::FrequencyEdit, "0", nullptr, "433", "0"},
    CorrectionCase{"FrequencyDoubleZero", &CalculatorForm::FrequencyEdit, nullptr, "00", "433", "00"},
    CorrectionCase{"FrequencyNegativeZero", &CalculatorForm::FrequencyEdit, "-0", nullptr, "433", "-0"},
    CorrectionCase{"MarginBelowZero", &CalculatorForm::MarginEdit, "-3", nullptr, "0", "-3"},
    CorrectionCase{"FieldEmptied", &CalculatorForm::MarginEdit, "\b", nullptr, "0", "0"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& info) { return std::string(info.param.name); });

TEST_F(CalculatorFormTest, TypingAfterCorrectionRecalculates) {
    StartAndSettle();
    Retype(form_->PowerEdit(), "-5");
    ASSERT_EQ(Text(form_->PowerEdit()), QStringLiteral("0"));
    EXPECT_EQ(Result(), kStartFigure);
    Key(Qt::Key_End);
    Type("7");
    EXPECT_EQ(Text(form_->PowerEdit()), QStringLiteral("07"));
    EXPECT_EQ(Result(), QStringLiteral("     0.366"));
}

TEST_F(CalculatorFormTest, NegativeZeroIsAcceptedWhereBelowZeroIsReset) {
    StartAndSettle();
    Retype(form_->MarginEdit(), "-0");
    EXPECT_EQ(Text(form_->MarginEdit()), QStringLiteral("-0"));
    EXPECT_EQ(Result(), QStringLiteral("     1.834"));
}

// A rejected keystroke puts back the accepted text with its caret; nothing fires.
struct RejectCase {
    const char* name;
    const char* accepted;  // typed first, after selecting the whole text
    bool home;             // caret to the start before the rejected key
    const char* rejected;  // the key that is undone
    int caret;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class RejectTest : public CalculatorFormTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTest, AcceptedTextAndCaretComeBack) {
    const RejectCase& c = GetParam();
    StartAndSettle();
    Edit& edit = form_->SensitivityEdit();
    Retype(edit, c.accepted);
    ASSERT_EQ(Text(edit), QString::fromLatin1(c.accepted));
    const QString figure = Result();
    if (c.home) Key(Qt::Key_Home);
    Type(c.rejected);
    EXPECT_EQ(Text(edit), QString::fromLatin1(c.accepted));
    EXPECT_EQ(edit.Control().cursorPosition(), c.caret);
    EXPECT_FALSE(edit.Control().hasSelectedText());
    EXPECT_EQ(Result(), figure);
}

INSTANTIATE_TEST_SUITE_P(Keys, RejectTest, ::testing::Values(
    RejectCase{"Letter", "-12", false, "a", 3},
    RejectCase{"LetterAtStart", "-12", true, "a", 3},
    RejectCase{"CommaAfterPoint", "-1.5", false, ",", 4},
    RejectCase{"CommaAtStart", "-12", true, ",", 3},
    RejectCase{"SecondPoint", "-1.5", false, ".", 4},
    RejectCase{"LeadingSpace", "-12", true, " ", 3},
    RejectCase{"SpaceAfterExponent", "1e5", false, " ", 3}),
    [](const ::testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// The keypad's decimal key types the decimal point whatever character the
// keyboard layout gives it (a comma in the Russian and German layouts, which
// the filter would undo, turning 1,5 into 15), and so does a comma typed on
// the main keys; the point is then judged like a typed one.
TEST_F(CalculatorFormTest, DecimalKeyTypesThePoint) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* field;   // the power field after "1", the key and "5"
        const char* figure;  // the result label then
    };
    const Case cases[] = {
        {"keypad comma", Qt::Key_Comma, Qt::KeypadModifier, "1.5", "     0.194"},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, "1.5", "     0.194"},
        {"main comma", Qt::Key_Comma, Qt::NoModifier, "1.5", "     0.194"},
        {"main point", Qt::Key_Period, Qt::NoModifier, "1.5", "     0.194"},
        // Without Num Lock the key is the keypad's Delete, and deletes.
        {"keypad delete", Qt::Key_Delete, Qt::KeypadModifier, "15", "     0.919"},
    };
    StartAndSettle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Retype(form_->PowerEdit(), "1");
        Key(c.key, c.modifiers);
        Type("5");
        EXPECT_EQ(Text(form_->PowerEdit()), QString::fromLatin1(c.field));
        EXPECT_EQ(Result(), QString::fromLatin1(c.figure));
    }
    // A second decimal key is refused as a second point is.
    Retype(form_->PowerEdit(), "1.5");
    Key(Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(Text(form_->PowerEdit()), QStringLiteral("1.5"));
    EXPECT_TRUE(seenBoxes_.empty());
}

// A number text beyond the real range is undone like a rejected text,
// instead of failing inside the field's change notification.
TEST_F(CalculatorFormTest, TextBeyondRealRangeIsUndone) {
    StartAndSettle();
    Retype(form_->FrequencyEdit(), "1e30");
    ASSERT_EQ(Result(), QStringLiteral("     0.000"));
    Type("8");
    EXPECT_EQ(Text(form_->FrequencyEdit()), QStringLiteral("1e308"));
    Type("0");
    EXPECT_EQ(Text(form_->FrequencyEdit()), QStringLiteral("1e308"));
    EXPECT_EQ(form_->FrequencyEdit().Control().cursorPosition(), 5);
    EXPECT_FALSE(OutermostFailurePending());
    EXPECT_TRUE(seenBoxes_.empty());
}

TEST_F(CalculatorFormTest, RejectedKeyAfterPartialTextRestoresLastNumber) {
    StartAndSettle();
    Retype(form_->SensitivityEdit(), "-");
    ASSERT_EQ(Text(form_->SensitivityEdit()), QStringLiteral("-"));
    Type("a");
    EXPECT_EQ(Text(form_->SensitivityEdit()), QStringLiteral("-90"));
}

TEST_F(CalculatorFormTest, SensitivityHasNoCheck) {
    StartAndSettle();
    Retype(form_->SensitivityEdit(), "-1000");
    EXPECT_EQ(Text(form_->SensitivityEdit()), QStringLiteral("-1000"));
    EXPECT_EQ(Result(), QStringLiteral(" 5.8E+0044"));
    Retype(form_->SensitivityEdit(), "9");
    EXPECT_EQ(Text(form_->SensitivityEdit()), QStringLiteral("9"));
    EXPECT_EQ(Result(), QStringLiteral("     0.000"));
}

TEST_F(CalculatorFormTest, PartialMinusReadsAsZero) {
    StartAndSettle();
    Retype(form_->PowerEdit(), "-");
    EXPECT_EQ(Text(form_->PowerEdit()), QStringLiteral("-"));
    EXPECT_EQ(Result(), kStartFigure);  // a partial text fires nothing
    ASSERT_EQ(Focus(form_->MarginEdit()), &form_->MarginEdit().Control());
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(form_->MarginEdit()), QStringLiteral("2"));
    EXPECT_EQ(Result(), QStringLiteral("     1.299"));
    EXPECT_TRUE(seenBoxes_.empty());
}

// A frequency that reads as 0 makes the next calculation fail: the error box
// appears, owned by the window, and the label keeps its figure.
class CalculationErrorTest : public CalculatorFormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CalculationErrorTest, BoxShowsPositionAndLabelKeepsFigure) {
    StartAndSettle();
    Retype(form_->FrequencyEdit(), GetParam());
    EXPECT_TRUE(seenBoxes_.empty());  // the frequency change itself calculates nothing
    ASSERT_EQ(Focus(form_->MarginEdit()), &form_->MarginEdit().Control());
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&owner] {
        if (QWidget* box = QApplication::activeModalWidget()) owner = box->parentWidget();
    });
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    ASSERT_EQ(seenBoxes_.size(), 1u);
    EXPECT_EQ(seenBoxes_[0].caption, QStringLiteral("String-Debug"));
    EXPECT_EQ(seenBoxes_[0].text, kCalculationError);
    EXPECT_EQ(owner, &form_->CalculatorWindow().Window());
    EXPECT_EQ(Result(), kStartFigure);
    EXPECT_EQ(Text(form_->MarginEdit()), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Frequency, CalculationErrorTest, ::testing::Values("\b", "-"));

// The result label never shows a figure cut at its edge, which would read as
// another, plausible number: a figure too wide for the label takes the room
// to its left, short of the caption, and one wider still is shown in the
// scientific form, so that its magnitude stays in sight, whole in the tooltip
// and in the accessible name. A figure that
// fits leaves the label exactly as it was.
TEST_F(CalculatorFormTest, ResultLabelNeverShowsACutFigure) {
    enum Shown { Whole, Stretched, Cut };
    struct Case {
        const char* power;
        const char* sensitivity;
        const char* figure;  // the range text, padded as the formatter gives it
        Shown shown;
    };
    const Case cases[] = {
        {"1", "-90", "     0.183", Whole},
        {"1", "-1000", " 5.8E+0044", Whole},
        {"1", "-280", "580112339.841", Whole},
        {"1", "-300", "5801123398.406", Stretched},
        {"216", "-90", "10316018294.480", Stretched},
        {"1", "-400", "580112339840547.625", Cut},
        {"1", "-800", "58011233984054764200000000000000000.000", Cut},
        {"1", "-90", "     0.183", Whole},
    };
    StartAndSettle();
    QLabel& label = form_->ResultLabel().Control();
    const QRect box(200, 150, 133, 24);
    const int spareLeft = form_->RangeCaptionLabel().Control().geometry().right() + 1 + 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.power) + " dBm, " + c.sensitivity + " dBm");
        Retype(form_->PowerEdit(), c.power);
        Retype(form_->SensitivityEdit(), c.sensitivity);
        const QString figure = QString::fromLatin1(c.figure);
        EXPECT_EQ(form_->ResultLabel().Caption(), c.figure);
        EXPECT_EQ(label.accessibleName(), QStringLiteral("Расчетная дальность, км: ") + figure.trimmed());
        const int shownWidth = label.fontMetrics().horizontalAdvance(label.text());
        EXPECT_LE(shownWidth, label.width()) << label.text().toStdString();
        switch (c.shown) {
            case Whole:
                EXPECT_EQ(label.geometry(), box);
                EXPECT_EQ(label.text(), figure);
                EXPECT_TRUE(label.toolTip().isEmpty());
                break;
            case Stretched:
                EXPECT_EQ(label.text(), figure);
                EXPECT_TRUE(label.toolTip().isEmpty());
                EXPECT_LT(label.x(), box.x());
                EXPECT_GE(label.x(), spareLeft);
                EXPECT_EQ(label.width(), shownWidth);
                break;
            case Cut: {
                // The scientific form of the figure, with as many digits as
                // fit: one digit more would not.
                EXPECT_EQ(label.x(), spareLeft);
                const double value = TextToReal(c.figure);
                const QString shown = label.text();
                const int digits = static_cast<int>(shown.indexOf(QLatin1Char('E')) - shown.indexOf(QLatin1Char('.')));
                EXPECT_EQ(shown, QString::fromStdString(RealToFixedText(value, digits + 8, -1)));
                EXPECT_GE(digits, 6) << shown.toStdString();
                const QString longer = QString::fromStdString(RealToFixedText(value, digits + 9, -1));
                EXPECT_GT(label.fontMetrics().horizontalAdvance(longer), label.width()) << longer.toStdString();
                EXPECT_EQ(label.toolTip(), figure.trimmed());
                break;
            }
        }
        // Right edge, top and height stay, so the figure keeps its place
        // beside its unit.
        EXPECT_EQ(label.geometry().right(), box.right());
        EXPECT_EQ(label.y(), box.y());
        EXPECT_EQ(label.height(), box.height());
    }
    EXPECT_TRUE(seenBoxes_.empty());
}

// A number copied from a terminal or a spreadsheet comes with a line break,
// a tab or spaces around it; pasting it puts in the number alone, whichever
// way the user pastes, and the field then calculates as for a typed number.
TEST_F(CalculatorFormTest, PastedNumberLosesTheBlanksAroundIt) {
    enum Route { CtrlV, ShiftInsert, ContextMenu };
    struct Case {
        const char* pasted;
        const char* field;   // the sensitivity field afterwards
        const char* figure;  // the result label afterwards
    };
    const Case cases[] = {
        {"-100\n", "-100", "     0.580"},
        {"-110\r\n", "-110", "     1.834"},
        {"\t-120 ", "-120", "     5.801"},
        {"  -100\t\r\n", "-100", "     0.580"},
        {"-110\n-120\n", "-110", "     1.834"},
        // Two spreadsheet cells are no number: the field keeps its text.
        {"-100\t-110", "-90", "     0.183"},
    };
    StartAndSettle();
    Edit& edit = form_->SensitivityEdit();
    for (Route route : {CtrlV, ShiftInsert, ContextMenu}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "route " << route << ", pasted \"" << c.pasted << "\"");
            Retype(edit, "-90");
            ASSERT_EQ(Result(), kStartFigure);
            SelectAll();
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            if (route == CtrlV) Key(Qt::Key_V, Qt::ControlModifier);
            if (route == ShiftInsert) Key(Qt::Key_Insert, Qt::ShiftModifier);
            if (route == ContextMenu) {
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
                QApplication::sendEvent(&edit.Control(), &event);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
                ASSERT_NE(paste, nullptr);
                paste->trigger();
                menu->close();
            }
            EXPECT_EQ(Text(edit), QString::fromLatin1(c.field));
            EXPECT_EQ(Result(), QString::fromLatin1(c.figure));
        }
    }
    // Dropped text is pasted text too: here at the end of "-90".
    Retype(edit, "-9");
    QMimeData dragged;
    dragged.setText(QStringLiteral("5\r\n"));
    const QPoint end(edit.Control().width() - 4, edit.Control().height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit.Control(), &enter);
    QDragMoveEvent move(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit.Control(), &move);
    QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit.Control(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Text(edit), QStringLiteral("-95"));
    EXPECT_EQ(Result(), QStringLiteral("     0.326"));
    EXPECT_TRUE(seenBoxes_.empty());
}

// The figure can be selected with the mouse and copied from the label's
// Russian context menu: the whole figure without its padding, also when the
// label shows it in the scientific form. The label takes no focus, so the
// focus stays in the field being edited.
TEST_F(CalculatorFormTest, ResultFigureIsCopiedWhole) {
    struct Case {
        const char* sensitivity;
        const char* copied;
    };
    const Case cases[] = {
        {"-90", "0.183"},
        {"-1000", "5.8E+0044"},
        {"-800", "58011233984054764200000000000000000.000"},
    };
    StartAndSettle();
    QLabel& label = form_->ResultLabel().Control();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        Retype(form_->SensitivityEdit(), c.sensitivity);
        QGuiApplication::clipboard()->clear();
        // A drag over the figure selects (part of) it.
        const int middle = label.height() / 2;
        QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(label.width() - 2, middle));
        QTest::mouseMove(&label, QPoint(label.width() / 2, middle));
        QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(label.width() / 2, middle));
        EXPECT_TRUE(label.hasSelectedText());
        EXPECT_EQ(QApplication::focusWidget(), &form_->SensitivityEdit().Control());
        const QPoint at(label.width() / 2, middle);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, label.mapToGlobal(at));
        QApplication::sendEvent(&label, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), QString::fromUtf8("&Копировать"));
        copy->trigger();
        menu->close();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.copied));
    }
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
}

// Ctrl+C in a field copies the field's own selection when it has one, else
// the whole figure while part of it is selected in the label, else nothing;
// the label never takes the focus from the field.
TEST_F(CalculatorFormTest, CopyKeysCopyTheSelectedFigureWhenTheFieldHasNoSelection) {
    StartAndSettle();
    QLabel& label = form_->ResultLabel().Control();
    Edit& field = form_->FrequencyEdit();
    const QString before = QStringLiteral("before");
    const auto copyKeys = [&] {
        QGuiApplication::clipboard()->setText(before);
        Key(Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };
    ASSERT_EQ(Focus(field), &field.Control());
    field.Control().deselect();
    EXPECT_EQ(copyKeys(), before) << "nothing selected anywhere";
    Retype(form_->SensitivityEdit(), "-1000");
    ASSERT_EQ(Focus(field), &field.Control());
    field.Control().deselect();
    // A double click selects a word of the figure, as shown in its
    // scientific form; the keys copy the whole figure.
    QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(label.width() - 4, label.height() / 2));
    ASSERT_TRUE(label.hasSelectedText());
    EXPECT_EQ(QApplication::focusWidget(), &field.Control());
    EXPECT_EQ(copyKeys(), QStringLiteral("5.8E+0044"));
    field.Control().setSelection(0, 2);
    EXPECT_EQ(copyKeys(), QStringLiteral("43")) << "the field's own selection goes first";
    EXPECT_EQ(QApplication::focusWidget(), &field.Control());
}

TEST_F(CalculatorFormTest, TabCyclesOverTheFourFields) {
    StartAndSettle();
    Edit* const order[] = {&form_->PowerEdit(), &form_->SensitivityEdit(), &form_->FrequencyEdit(),
                           &form_->MarginEdit(), &form_->PowerEdit()};
    ASSERT_EQ(Focus(*order[0]), &order[0]->Control());
    for (int i = 1; i < 5; ++i) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &order[i]->Control()) << "after Tab " << i;
    }
    for (int i = 3; i >= 0; --i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), &order[i]->Control()) << "after Shift+Tab to " << i;
    }
}

TEST_F(CalculatorFormTest, EnterDoesNothing) {
    StartAndSettle();
    ASSERT_EQ(Focus(form_->FrequencyEdit()), &form_->FrequencyEdit().Control());
    Key(Qt::Key_Return);
    Key(Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), &form_->FrequencyEdit().Control());
    EXPECT_EQ(Text(form_->FrequencyEdit()), QStringLiteral("433"));
    EXPECT_EQ(Result(), kStartFigure);
    EXPECT_TRUE(form_->CalculatorWindow().Window().isVisible());
    EXPECT_TRUE(seenBoxes_.empty());
}

TEST_F(CalculatorFormTest, ElementsAreReleasedInReverseOrderOfCreation) {
    std::vector<std::string> released;
    form_->SetReleaseObserver([&released](const char* name) { released.emplace_back(name); });
    form_.reset();
    const std::vector<std::string> expected = {
        "RangeFormatter", "InfoBar", "CheckHub", "PowerReset", "PowerCheck", "FrequencyReset",
        "FrequencyCheck", "MarginReset", "MarginCheck", "ResultLabel", "RangeParser", "RangeUnitLabel",
        "MarginUnitLabel", "FrequencyUnitLabel", "SensitivityUnitLabel", "PowerUnitLabel",
        "MarginCaptionLabel", "FrequencyCaptionLabel", "SensitivityCaptionLabel", "PowerCaptionLabel",
        "StartTimer", "RecalcHub", "RangeCaptionLabel", "MarginEdit", "FrequencyEdit", "SensitivityEdit",
        "PowerEdit", "SizeLimit", "CalculatorWindow"};
    EXPECT_EQ(released, expected);
    EXPECT_FALSE(LinksActive());
}

}  // namespace
}  // namespace velmora
