// Fonts and system colours as the window elements are given them: a font by
// face name, point size and character set, a colour by its system name.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QWidget;

namespace velmora {

constexpr int kDefaultCharset = 1;
constexpr int kCyrillicCharset = 204;

struct FontSetting {
    const char* face;
    int points;
    int charset;
};

// The font of that face and size. Qt draws Unicode and takes each glyph from
// a font that has it; for the Cyrillic character set a face that has no
// Cyrillic letters is followed by an installed sans-serif face that has them,
// so Cyrillic captions are drawn in one consistent face.
QFont MakeFont(const FontSetting& setting);

// The window's layout is drawn for fonts at 96 dpi. Where the fonts are
// larger and the toolkit does not scale the window for them (high-dpi scaling
// off, or rounded down to 1), the captions would grow over the fixed fields:
// the whole layout is then scaled by the fonts' size against their size at
// 96 dpi, as a form drawn at 96 dpi is scaled on a desktop with larger
// fonts. 1 at 96 dpi and wherever the toolkit scales the window itself.
double LayoutScale();
// A length and a box of the 96-dpi layout, scaled; a box's edges are
// scaled, so that boxes that meet still meet.
int Scaled(int pixels);
QRect Scaled(int left, int top, int width, int height);

enum class SystemColour { ButtonFace, Window };

QColor ColourOf(SystemColour colour);
// Fills the widget's background with the colour (an opaque background).
void PaintBackground(QWidget& widget, SystemColour colour);

}  // namespace velmora
