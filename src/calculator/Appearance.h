// Fonts and system colours as the window elements are given them: a font by
// face name, point size and character set, a colour by its system name.
#pragma once

#include <QColor>
#include <QFont>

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

enum class SystemColour { ButtonFace, Window };

QColor ColourOf(SystemColour colour);
// Fills the widget's background with the colour (an opaque background).
void PaintBackground(QWidget& widget, SystemColour colour);

}  // namespace velmora
