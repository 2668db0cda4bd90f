#pragma once
// Colours the window derives from the palette (values, links, marks) are
// moved, where the theme leaves them too faint, until they read against the
// background they are drawn on.
#include <QColor>

class QWidget;

namespace quilvern {

// `colour`, or the nearest colour with at least `minimum` contrast against
// `background` (4.5 for text, 3 for pictures).
QColor ReadableOn(const QColor& colour, const QColor& background, double minimum);
double ContrastOf(const QColor& first, const QColor& second);

// The colour a widget is drawn on: its own background where it fills it,
// else that of the nearest parent that does, else the window's.
QColor BackgroundBehind(const QWidget* widget);

}  // namespace quilvern
