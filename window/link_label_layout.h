#pragma once
// The link label's text laid out in its fonts: the lines (link_layout.h),
// measured in fractional pixels as each piece is drawn, as high as the fonts
// of what they show, and the lines that Qt orders visually.
#include "richtext/link_layout.h"
#include "richtext/link_markup.h"
#include "window/link_label_visual_line.h"

#include <QFont>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace quilvern {

struct LabelLayout {
    LinkLayout lines;
    std::vector<std::vector<QString>> texts;  // per line and piece, ready to draw
    // Lines in visual order (in a label laid out right to left, or holding
    // right-to-left text); null where the pieces are drawn one by one where
    // `lines` has them.
    std::vector<std::unique_ptr<VisualLine>> visual;
    // Which lines take the visual order, and the width they are laid out
    // to: known before `visual` is made and links are placed.
    std::vector<bool> inVisualOrder;
    int width = 0;
    int ascent = 0;  // of the shown lines' fonts
};

// Lays out at most `maxLines` lines `width` wide; `rightToLeft`: the label
// is laid out right to left.
std::unique_ptr<LabelLayout> LayOutLabel(const std::vector<ShownElement>& elements, const QFont& font, bool rightToLeft,
                                         int width, std::size_t maxLines);

// Makes the visual orders and places the links, only for the layout kept:
// a text that scrolls is laid out at the full width first.
void OrderLinesVisually(LabelLayout& layout, const QFont& font, Qt::LayoutDirection direction);

}  // namespace quilvern
