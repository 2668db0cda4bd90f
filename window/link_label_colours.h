#pragma once
// What the link label draws its links and their focus ring in, against the
// colour behind it: the palette's colours, moved where the theme leaves them
// too faint; pressed links red.
#include <QColor>

class QPalette;

namespace quilvern {

QColor LinkColourOn(const QPalette& palette, const QColor& behind);
QColor PressedLinkColourOn(const QColor& behind);
// A clear ring: the palette's highlight colour as far as it stands out from
// the background.
QColor FocusRingColourOn(const QPalette& palette, const QColor& background);

}  // namespace quilvern
