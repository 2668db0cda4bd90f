/*
 * Measures a text by laying it out as a single line, then extending that line's ascent and descent
 * wherever a glyph's ink reaches further.
 */
#include "window/text_extent.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace quilvern {

TextExtent ExtentOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text does not wrap, since only this first line is measured.
    if (line.isValid()) line.setLineWidth(1e9);
    layout.endLayout();
    if (!line.isValid()) return {};
    TextExtent extent{line.ascent(), line.descent(), line.ascent(), line.descent()};
    const qreal baseline = line.ascent();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = raw.boundingRect(glyphs[i]);
            if (ink.isEmpty()) continue;
            // Here y grows downwards: with baseline and position at 10, an ink top of -12 gives an
            // ascent of 12.
            extent.Ascent = std::max(extent.Ascent, baseline - (positions[i].y() + ink.top()));
            extent.Descent = std::max(extent.Descent, positions[i].y() + ink.bottom() - baseline);
        }
    }
    return extent;
}

}  // namespace quilvern
