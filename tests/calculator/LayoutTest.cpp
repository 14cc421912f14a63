// The window's layout at whatever size the desktop's fonts have: no two
// elements overlap, every text fits its element, and everything lies in the
// client area. At 96 dpi the elements keep their exact boxes (WindowTest);
// the suite runs this test again on screens of 120, 144 and 192 dpi that the
// toolkit does not scale for, where the whole layout scales with the fonts.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "calculator/Appearance.h"
#include "calculator/CalculatorForm.h"
#include "calculator/platform/QtTimerFacility.h"

namespace velmora {
namespace {

struct Element {
    std::string name;
    QWidget* widget;
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallTimerFacility(&timers_);
        form_ = std::make_unique<CalculatorForm>();
    }
    void TearDown() override {
        form_.reset();
        InstallTimerFacility(nullptr);
    }

    std::vector<Element> Elements() {
        CalculatorForm& f = *form_;
        return {
            {"PowerEdit", &f.PowerEdit().Control()},
            {"SensitivityEdit", &f.SensitivityEdit().Control()},
            {"FrequencyEdit", &f.FrequencyEdit().Control()},
            {"MarginEdit", &f.MarginEdit().Control()},
            {"RangeCaptionLabel", &f.RangeCaptionLabel().Control()},
            {"PowerCaptionLabel", &f.PowerCaptionLabel().Control()},
            {"SensitivityCaptionLabel", &f.SensitivityCaptionLabel().Control()},
            {"FrequencyCaptionLabel", &f.FrequencyCaptionLabel().Control()},
            {"MarginCaptionLabel", &f.MarginCaptionLabel().Control()},
            {"PowerUnitLabel", &f.PowerUnitLabel().Control()},
            {"SensitivityUnitLabel", &f.SensitivityUnitLabel().Control()},
            {"FrequencyUnitLabel", &f.FrequencyUnitLabel().Control()},
            {"MarginUnitLabel", &f.MarginUnitLabel().Control()},
            {"RangeUnitLabel", &f.RangeUnitLabel().Control()},
            {"ResultLabel", &f.ResultLabel().Control()},
            {"InfoBar", &f.InfoBar().Control()},
        };
    }

    QtTimerFacility timers_;
    std::unique_ptr<CalculatorForm> form_;
};

TEST_F(LayoutTest, NoElementOverlapsAnotherAndNoTextIsCut) {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    std::printf("logical dpi %.0f, device pixel ratio %.2f, layout scale %.3f\n", dpi,
                QGuiApplication::primaryScreen()->devicePixelRatio(), LayoutScale());
    QWidget& window = form_->CalculatorWindow().Window();
    form_->Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The widest figure that the label shows whole.
    form_->ResultLabel().SetCaption("99999999.999");
    const std::vector<Element> elements = Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        SCOPED_TRACE(a.name);
        const QRect box = a.widget->geometry();
        EXPECT_TRUE(window.rect().contains(box)) << "outside the client area";
        for (std::size_t j = i + 1; j < elements.size(); ++j) {
            EXPECT_FALSE(box.intersects(elements[j].widget->geometry())) << "overlaps " << elements[j].name;
        }
        const QFontMetrics metrics = a.widget->fontMetrics();
        if (const auto* label = qobject_cast<QLabel*>(a.widget)) {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), box.width()) << "text cut";
            EXPECT_LE(metrics.height(), box.height()) << "text cut";
        } else if (const auto* field = qobject_cast<QLineEdit*>(a.widget)) {
            EXPECT_LE(metrics.height(), field->contentsRect().height()) << "text cut";
            EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("-1000.5")), field->contentsRect().width());
        }
    }
    EXPECT_EQ(window.frameGeometry().size(), window.size().grownBy(window.windowHandle()->frameMargins()));
}

}  // namespace
}  // namespace velmora
