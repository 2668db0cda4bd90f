#pragma once
// A tooltip that shows a text as it is: Qt reads a tooltip that looks like
// markup as rich text, and texts from outside must never become markup.
#include <QString>

namespace quilvern {

QString PlainToolTip(const QString& text);

}  // namespace quilvern
