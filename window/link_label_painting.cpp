/*
 * Paints lines already laid out, with the painter's origin at the top left of the text's room.
 * Lines, visual orders, pieces, texts and runs are matched by index, so OrderLinesVisually must
 * have filled the layout's visual first. A line with a visual order is drawn from its stored glyph
 * runs, any other piece by piece as text. PaintEllipsis covers part of a line already drawn, so it
 * comes after PaintLines.
 */
#include "window/link_label_painting.h"

#include "window/link_label_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quilvern {

namespace {

// A piece's runs where Qt placed them, in the piece's colour (the pen); the
// underline measured in the piece's own style.
void PaintRuns(QPainter& painter, const VisualLine& visual, std::size_t piece, const QFont& font,
               const LaidOutPiece& laidOut, double baseline)
{
    const QTextLine line = visual.text.lineAt(0);
    // The runs' positions count from the top of Qt's line; taking off its ascent puts their
    // baseline on the label's.
    const QPointF origin(0, baseline - line.ascent());
    const bool underlined = laidOut.style.underline || laidOut.link >= 0;
    for (const QGlyphRun& run : visual.runs[piece]) {
        painter.drawGlyphRun(origin, run);
        if (!underlined) continue;
        const QFontMetricsF metrics(StyledFont(font, laidOut.style));
        const double y = baseline + metrics.underlinePos();
        const QRectF box = run.boundingRect();
        // At least one pixel thick, so that a thinner line width does not fade.
        painter.fillRect(QRectF(box.left(), y, box.width(), std::max(1.0, metrics.lineWidth())), painter.pen().color());
    }
}

void PaintLine(QPainter& painter, const LabelLayout& layout, std::size_t i, const QFont& font,
               const LinkLabelColours& colours, int pressedLink, double baseline)
{
    const VisualLine* visual = layout.visual[i].get();
    const LaidOutLine& line = layout.lines.lines[i];
    for (std::size_t j = 0; j < line.pieces.size(); ++j) {
        const LaidOutPiece& piece = line.pieces[j];
        // No link is tested first, so a negative pressedLink never colours plain text as pressed.
        painter.setPen(piece.link < 0 ? colours.text : piece.link == pressedLink ? colours.pressedLink : colours.link);
        if (visual) {
            PaintRuns(painter, *visual, j, font, piece, baseline);
            continue;
        }
        TextStyle style = piece.style;
        if (piece.link >= 0) style.underline = true;
        painter.setFont(StyledFont(font, style));
        painter.drawText(QPointF(piece.x, baseline), layout.texts[i][j]);
    }
}

}  // namespace

void PaintLines(QPainter& painter, const LabelLayout& layout, const QFont& font, const LinkLabelColours& colours,
                int pressedLink, const ShownLines& shown)
{
    const int lineHeight = std::max(1, layout.lines.lineHeight);
    const std::size_t count = layout.lines.lines.size();
    for (std::size_t i = shown.first; i < count && static_cast<int>(i - shown.first) < shown.count; ++i) {
        const int top = static_cast<int>(i - shown.first) * lineHeight;
        // A line that only partly fits is still drawn: in a room 50 high with lines of 20, the
        // tops are 0, 20 and 40.
        if (top >= shown.room.height()) break;
        PaintLine(painter, layout, i, font, colours, pressedLink, top + layout.ascent);
    }
}

void PaintEllipsis(QPainter& painter, const LabelLayout& layout, const QFont& font, const LinkLabelColours& colours,
                   const ShownLines& shown)
{
    const int lineHeight = std::max(1, layout.lines.lineHeight);
    // Rounded down to whole lines: 50 / 20 gives 2, the line at index 1. With no whole line, or
    // fewer lines than fit, there is nothing to mark.
    const std::size_t last = static_cast<std::size_t>(shown.room.height() / lineHeight);
    if (last == 0 || last > layout.lines.lines.size()) return;
    const LaidOutLine& line = layout.lines.lines[last - 1];
    const int top = static_cast<int>(last - 1) * lineHeight;
    const LaidOutPiece* end = line.pieces.empty() ? nullptr : &line.pieces.back();
    const QFont endFont = StyledFont(font, end ? end->style : TextStyle{});
    const QString ellipsis(QChar(0x2026));
    const double room = QFontMetricsF(endFont).horizontalAdvance(ellipsis);
    // At the line's end: on the left in a label laid out right to left.
    const int width = shown.room.width();
    // Kept inside the room, over the text if need be: with width 200, a line of 195 and an
    // ellipsis of 12, x is 188, or 0 right to left.
    const double x = shown.rightToLeft ? std::max(0.0, width - line.width - room) : std::min(line.width, width - room);
    const QRectF cover =
        shown.rightToLeft ? QRectF(0, top, x + room, lineHeight) : QRectF(x, top, width - x, lineHeight);
    painter.fillRect(cover, colours.background);
    painter.setFont(endFont);
    painter.setPen(end && end->link >= 0 ? colours.link : colours.text);
    painter.drawText(QPointF(x, top + layout.ascent), ellipsis);
}

void PaintFocusRing(QPainter& painter, const std::vector<QRect>& boxes, const QColor& colour)
{
    // Solid, so that it reads clearly.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is shrunk
    // by one.
    for (const QRect& box : boxes) painter.drawRect(box.adjusted(0, 0, -1, -1));
}

}  // namespace quilvern
