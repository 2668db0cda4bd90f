#pragma once
// How far a text reaches above and below its baseline as drawn: the fonts
// it takes (a fallback font for CJK or Arabic is taller than the window's),
// and the glyphs' own ink, which marks such as the hamza take above the
// font's ascent.
#include <QFont>
#include <QString>

namespace quilvern {

struct TextExtent {
    qreal Ascent = 0;  // the fonts' and the ink's, whichever reaches further
    qreal Descent = 0;
    qreal LineAscent = 0;  // the fonts' alone: what lines are spaced by
    qreal LineDescent = 0;
};

TextExtent ExtentOf(const QString& text, const QFont& font);

}  // namespace quilvern
