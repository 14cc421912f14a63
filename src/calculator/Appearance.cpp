/*
 * Turns a font setting into a QFont with a Cyrillic fallback, scales the layout's lengths and
 * boxes by the primary screen's dpi, and takes system colours from the application palette. Both
 * forms of Scaled rest on LayoutScale. Fonts, screen and palette come from Qt, so the application
 * object must exist first.
 */
#include "calculator/Appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Takes the first Cyrillic family with Sans but not Mono in its name, else the first Cyrillic
// family, else an empty name, which leaves MakeFont without a fallback.
QString CyrillicSansFace() {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families(QFontDatabase::Cyrillic);
        for (const QString& family : families) {
            if (family.contains(QLatin1String("Sans")) && !family.contains(QLatin1String("Mono"))) return family;
        }
        return families.isEmpty() ? QString() : families.front();
    }();
    return face;
}

}  // namespace

QFont MakeFont(const FontSetting& setting) {
    const QString face = QString::fromLatin1(setting.face);
    QFont font(face, setting.points);
    font.setStyleHint(QFont::SansSerif);
    if (setting.charset == kCyrillicCharset &&
        !QFontDatabase::writingSystems(face).contains(QFontDatabase::Cyrillic)) {
        const QString fallback = CyrillicSansFace();
        if (!fallback.isEmpty()) font.setFamilies({face, fallback});
    }
    return font;
}

double LayoutScale() {
    constexpr double kDesignDpi = 96.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1.0;
    // Where the toolkit scales, the logical dpi it reports is the design's.
    return std::max(1.0, screen->logicalDotsPerInchY() / kDesignDpi);
}

int Scaled(int pixels) { return static_cast<int>(std::lround(pixels * LayoutScale())); }

// At a scale of 1.25, left 345 and width 21 give edges 431 and 458, so a width of 27, where 21
// scaled alone gives 26.
QRect Scaled(int left, int top, int width, int height) {
    const int x = Scaled(left);
    const int y = Scaled(top);
    return QRect(x, y, Scaled(left + width) - x, Scaled(top + height) - y);
}

QColor ColourOf(SystemColour colour) {
    const QPalette palette = QApplication::palette();
    return colour == SystemColour::ButtonFace ? palette.color(QPalette::Button) : palette.color(QPalette::Base);
}

void PaintBackground(QWidget& widget, SystemColour colour) {
    QPalette palette = widget.palette();
    // Both roles are set, since text fields paint with Base and plain widgets with Window.
    palette.setColor(QPalette::Window, ColourOf(colour));
    palette.setColor(QPalette::Base, ColourOf(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace velmora
