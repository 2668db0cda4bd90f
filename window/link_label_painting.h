#pragma once
// Drawing the link label's laid-out lines: each piece in its font and
// colour (in visual order, each run where Qt placed it), the ellipsis where
// a value row is cut, and the focused link's ring.
#include "window/link_label_layout.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <vector>

class QFont;
class QPainter;

namespace quilvern {

struct LinkLabelColours {
    QColor background;
    QColor text;
    QColor link;
    QColor pressedLink;
};

// Which of the layout's lines show, and in how much room.
struct ShownLines {
    std::size_t first = 0;
    int count = 0;
    QSize room;
    bool rightToLeft = false;  // the label is laid out right to left
};

void PaintLines(QPainter& painter, const LabelLayout& layout, const QFont& font, const LinkLabelColours& colours,
                int pressedLink, const ShownLines& shown);

// The last line that shows whole ends in an ellipsis (a value row cut there).
void PaintEllipsis(QPainter& painter, const LabelLayout& layout, const QFont& font, const LinkLabelColours& colours,
                   const ShownLines& shown);

void PaintFocusRing(QPainter& painter, const std::vector<QRect>& boxes, const QColor& colour);

}  // namespace quilvern
