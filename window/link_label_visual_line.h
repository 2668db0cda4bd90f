#pragma once
// A line of the link label in visual order (a label laid out right to left,
// or a line holding right-to-left text): Qt lays it out as one, and its
// pieces are drawn, and their links found, where Qt places them.
#include "richtext/link_layout.h"

#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QFont;

namespace quilvern {

// Qt's layout of the line, the pieces' places in it and each piece's glyph
// runs (several where a wrap breaks a link in the other direction), fetched
// once, not on each paint.
struct VisualLine {
    struct PieceRange {
        int start = 0;
        int length = 0;
    };
    QTextLayout text;
    std::vector<PieceRange> pieces;
    std::vector<QList<QGlyphRun>> runs;
};

// `texts` are the line's pieces ready to draw; `width` that of the label.
std::unique_ptr<VisualLine> LayOutVisually(const LaidOutLine& line, const std::vector<QString>& texts,
                                           const QFont& font, Qt::LayoutDirection direction, int width);

// Puts the line's links where their runs are drawn.
void PlaceLinksVisually(LaidOutLine& line, const VisualLine& visual);

}  // namespace quilvern
