/*
 * Computes row heights and gaps from a font's fractional metrics.
 */
#include "window/row_metrics.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace quilvern {

int RowHeight(const QFont& font, int lines)
{
    const QFontMetricsF metrics(font);
    // Height 15.2 and spacing 15.6 at three lines: 16 + 31 = 47.
    return static_cast<int>(std::ceil(metrics.height())) +
           static_cast<int>(std::floor((lines - 1) * metrics.lineSpacing()));
}

int RowGap(const QFont& font)
{
    return RowHeight(font, 1) / 4;
}

}  // namespace quilvern
