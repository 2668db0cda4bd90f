/*
 * Wraps escaped text in a paragraph that keeps spaces and line breaks.
 */
#include "window/plain_tooltip.h"

namespace quilvern {

QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace quilvern
