// The window as the calculator builds it: caption, fixed size, buttons,
// geometry, texts, fonts and alignment of its elements, and the status line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <memory>

#include "calculator/CalculatorForm.h"
#include "calculator/WindowFrame.h"
#include "calculator/platform/QtTimerFacility.h"

namespace velmora {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTimerFacility(&timers_);
        form_ = std::make_unique<CalculatorForm>();
    }
    void TearDown() override {
        form_.reset();
        InstallTimerFacility(nullptr);
    }

    QtTimerFacility timers_;
    std::unique_ptr<CalculatorForm> form_;
};

TEST_F(WindowTest, FixedWindowWithMinimiseAndCloseOnly) {
    QWidget& window = form_->CalculatorWindow().Window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmora"));
    // Before it is shown, the client area is sized for a standard frame.
    const QSize client = QSize(405, 240).shrunkBy(kStandardFrame);
    EXPECT_EQ(window.size(), client);
    EXPECT_EQ(window.minimumSize(), client);
    EXPECT_EQ(window.maximumSize(), client);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(128, 128));
    // The icon resource is one 128 x 128 image with 32 bits per pixel.
    const QImage icon(QStringLiteral(":/ICON0"));
    EXPECT_EQ(icon.size(), QSize(128, 128));
    EXPECT_EQ(icon.depth(), 32);
    EXPECT_TRUE(icon.hasAlphaChannel());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.pos(), CentredPosition(screen, QSize(405, 240)));
}

// Once shown, the window's client area is sized for the frame it really got,
// so that its outer size is 405 x 240 and it stands centred by that size;
// the size limits and the status line follow the new client area.
TEST_F(WindowTest, ShownWindowHasItsOuterSizeWhateverTheFrame) {
    QWidget& window = form_->CalculatorWindow().Window();
    form_->Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QMargins frame = window.windowHandle()->frameMargins();
    EXPECT_EQ(form_->CalculatorWindow().Frame(), frame);
    EXPECT_EQ(window.frameGeometry().size(), QSize(405, 240)) << "frame " << frame.left() << " " << frame.top();
    EXPECT_EQ(window.size(), QSize(405, 240).shrunkBy(frame));
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.frameGeometry().topLeft(), CentredPosition(screen, QSize(405, 240)));
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    const QStatusBar& bar = form_->InfoBar().Control();
    EXPECT_EQ(bar.geometry().bottom(), window.height() - 1);
    EXPECT_EQ(bar.width(), window.width());
}

// A frame so large that the outer size leaves too little room: the client
// area keeps what the elements need, to the right and down with the status
// line below them.
TEST_F(WindowTest, ClientAreaNeverSmallerThanTheElementsNeed) {
    const MainForm& window = form_->CalculatorWindow();
    const QSize least = window.ClientSizeFor(0, 0);
    EXPECT_GE(least.width(), form_->PowerUnitLabel().Control().geometry().right() + 1);
    EXPECT_EQ(least.height(),
              form_->ResultLabel().Control().geometry().bottom() + 1 + form_->InfoBar().Control().height());
    EXPECT_EQ(window.ClientSizeFor(405, 240), QSize(405, 240).shrunkBy(kStandardFrame));
}

TEST_F(WindowTest, SizeLimitDetachesWhenReleased) {
    std::vector<std::string> released;
    QWidget& window = form_->CalculatorWindow().Window();
    QSize maximumAfterSizeLimit;
    form_->SetReleaseObserver([&](const char* name) {
        if (std::string(name) == "CalculatorWindow") maximumAfterSizeLimit = window.maximumSize();
    });
    form_.reset();
    EXPECT_EQ(maximumAfterSizeLimit, QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

struct LabelCase {
    Label& (CalculatorForm::*label)();
    int left;
    int top;
    const char* caption;
};

TEST_F(WindowTest, LabelsStandWhereTheyBelongAndFitTheirCaptions) {
    const LabelCase cases[] = {
        {&CalculatorForm::RangeCaptionLabel, 20, 152, "Расчетная дальность"},
        {&CalculatorForm::PowerCaptionLabel, 20, 17, "Мощность передатчика"},
        {&CalculatorForm::SensitivityCaptionLabel, 20, 47, "Чувствительность приемника"},
        {&CalculatorForm::FrequencyCaptionLabel, 20, 77, "Рабочая частота"},
        {&CalculatorForm::MarginCaptionLabel, 20, 107, "Запас по энергетике канала"},
        {&CalculatorForm::PowerUnitLabel, 345, 17, "dBm"},
        {&CalculatorForm::SensitivityUnitLabel, 345, 47, "dBm"},
        {&CalculatorForm::FrequencyUnitLabel, 345, 77, "MHz"},
        {&CalculatorForm::MarginUnitLabel, 345, 107, "dB"},
        {&CalculatorForm::RangeUnitLabel, 345, 152, "км"},
    };
    for (const LabelCase& c : cases) {
        QLabel& label = (form_.get()->*c.label)().Control();
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(label.text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(label.pos(), QPoint(c.left, c.top));
        // Automatic size: the label is exactly as large as its caption needs.
        EXPECT_EQ(label.size(), label.sizeHint());
        EXPECT_GE(label.width(), label.fontMetrics().horizontalAdvance(label.text()));
        EXPECT_EQ(label.font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(label.font().pointSize(), 10);
        EXPECT_TRUE(label.alignment().testFlag(Qt::AlignLeft));
        EXPECT_TRUE(label.autoFillBackground());
        EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(WindowTest, ResultLabelKeepsItsSizeAndAlignsRight) {
    QLabel& result = form_->ResultLabel().Control();
    EXPECT_EQ(result.geometry(), QRect(200, 150, 133, 24));
    EXPECT_EQ(result.text(), QStringLiteral("0"));
    EXPECT_TRUE(result.alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(result.font().pointSize(), 12);
    // The widest figures the label shows fit in it whole.
    for (const char* figure : {" 5.8E+0044", "99999999.999"}) {
        form_->ResultLabel().SetCaption(figure);
        EXPECT_EQ(result.size(), QSize(133, 24));
        EXPECT_LE(result.fontMetrics().horizontalAdvance(result.text()), result.width()) << figure;
        EXPECT_LE(result.fontMetrics().height(), result.height()) << figure;
    }
}

TEST_F(WindowTest, FieldsStandWhereTheyBelong) {
    struct FieldCase {
        Edit& (CalculatorForm::*field)();
        int top;
        const char* text;
    };
    const FieldCase cases[] = {{&CalculatorForm::PowerEdit, 15, "1"},
                               {&CalculatorForm::SensitivityEdit, 45, "-90"},
                               {&CalculatorForm::FrequencyEdit, 75, "433"},
                               {&CalculatorForm::MarginEdit, 105, "20"}};
    for (const FieldCase& c : cases) {
        QLineEdit& field = (form_.get()->*c.field)().Control();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(field.geometry(), QRect(255, c.top, 80, 20));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(field.alignment().testFlag(Qt::AlignRight));
        EXPECT_TRUE(field.hasFrame());
        EXPECT_FALSE(field.isReadOnly());
        EXPECT_EQ(field.echoMode(), QLineEdit::Normal);
        EXPECT_EQ(field.font().pointSize(), 10);
    }
}

// The names a screen reader reads out, in the language of the captions, and
// a description for each element that has a name.
TEST_F(WindowTest, ElementsHaveAccessibleNamesAndDescriptions) {
    struct SpokenCase {
        QWidget& widget;
        const char* name;
    };
    const SpokenCase cases[] = {
        {form_->PowerEdit().Control(), "Мощность передатчика, dBm"},
        {form_->SensitivityEdit().Control(), "Чувствительность приемника, dBm"},
        {form_->FrequencyEdit().Control(), "Рабочая частота, MHz"},
        {form_->MarginEdit().Control(), "Запас по энергетике канала, dB"},
        {form_->ResultLabel().Control(), "Расчетная дальность, км: 0"},
        {form_->InfoBar().Control(), "Status line"},
    };
    for (const SpokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget.accessibleName(), QString::fromUtf8(c.name));
        EXPECT_FALSE(c.widget.accessibleDescription().isEmpty());
    }
}

// The result label's accessible name carries the figure without its padding,
// so that a screen reader hears each new range as a change of name (the
// accessibility test sees the change arrive on the AT-SPI bus).
TEST_F(WindowTest, ResultLabelNameCarriesTheFigure) {
    Label& result = form_->ResultLabel();
    for (const char* figure : {"     0.183", " 5.8E+0044", "99999999.999"}) {
        result.SetCaption(figure);
        EXPECT_EQ(result.Control().accessibleName(),
                  QStringLiteral("Расчетная дальность, км: ") + QString::fromLatin1(figure).trimmed());
        EXPECT_EQ(result.Control().text(), QString::fromLatin1(figure)) << "the window shows the padded figure";
    }
}

TEST_F(WindowTest, StatusLineShowsOneCentredPartAtTheBottom) {
    StatusBar& bar = form_->InfoBar();
    EXPECT_FALSE(bar.Control().isSizeGripEnabled());
    EXPECT_EQ(bar.SimpleText().front(), '\t');
    EXPECT_TRUE(bar.Part().alignment().testFlag(Qt::AlignHCenter));
    EXPECT_FALSE(bar.Part().text().isEmpty());
    EXPECT_FALSE(bar.Part().text().startsWith(QLatin1Char('\t')));
    const QWidget& window = form_->CalculatorWindow().Window();
    EXPECT_EQ(bar.Control().geometry().bottom(), window.height() - 1);
    EXPECT_EQ(bar.Control().width(), window.width());
    // Nothing of the result row is hidden under the status line.
    EXPECT_GE(bar.Control().geometry().top(), form_->ResultLabel().Control().geometry().bottom());
}

}  // namespace
}  // namespace velmora
