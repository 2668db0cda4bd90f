#include "window/link_label_layout.h"

#include "text/code_points.h"
#include "text/text_direction.h"
#include "window/link_label_text.h"
#include "window/text_extent.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quilvern {

namespace {

int StyleIndex(TextStyle style)
{
    return (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0);
}

// How far the fonts of the text laid out reach above and below the baseline.
struct FontReach {
    qreal ascent = 0;
    qreal descent = 0;
    qreal inkAscent = 0;
};

// Reads a line's pieces for drawing; returns whether the line takes the
// visual order.
bool ReadLine(const LaidOutLine& line, const QFont& font, bool rightToLeft, std::vector<QString>& texts,
              FontReach& reach)
{
    texts.reserve(line.pieces.size());
    for (const LaidOutPiece& piece : line.pieces) {
        texts.push_back(ToQString(piece.text));
        // The window's font covers ASCII; other text may take a fallback
        // font, or marks above its ascent.
        if (AsciiRunLength(piece.text) == piece.text.size()) continue;
        rightToLeft = rightToLeft || HoldsRightToLeft(piece.text);
        const TextExtent extent = ExtentOf(texts.back(), StyledFont(font, piece.style));
        reach.ascent = std::max(reach.ascent, extent.LineAscent);
        reach.descent = std::max(reach.descent, extent.LineDescent);
        reach.inkAscent = std::max(reach.inkAscent, extent.Ascent);
    }
    return rightToLeft;
}

// Taller only where the fonts the text takes reach past the window's font;
// marks that reach above a font's ascent (the hamza, say) move the baseline
// down, not every line apart.
void SpaceLines(LabelLayout& layout, const QFont& font, const FontReach& reach)
{
    const QFontMetrics fontMetrics(font);
    const QFontMetricsF exact(font);
    const int reachAbove = static_cast<int>(std::ceil(reach.ascent));
    const int reachBelow = static_cast<int>(std::ceil(reach.descent));
    const bool taller = reachAbove > static_cast<int>(std::ceil(exact.ascent())) ||
                        reachBelow > static_cast<int>(std::ceil(exact.descent()));
    layout.ascent = std::max(taller ? reachAbove : fontMetrics.ascent(), static_cast<int>(std::ceil(reach.inkAscent)));
    const int lineHeight = fontMetrics.height();
    layout.lines.lineHeight =
        taller ? std::max(lineHeight, static_cast<int>(std::ceil(reach.ascent + reach.descent))) : lineHeight;
}

}  // namespace

std::unique_ptr<LabelLayout> LayOutLabel(const std::vector<ShownElement>& elements, const QFont& font, bool rightToLeft,
                                         int width, std::size_t maxLines)
{
    // Pieces are measured in fractional pixels, each as it is drawn.
    std::array<std::optional<QFontMetricsF>, 8> metrics;
    const MeasureText measure = [&](std::string_view text, TextStyle style) {
        auto& metric = metrics[static_cast<std::size_t>(StyleIndex(style))];
        if (!metric) metric.emplace(StyledFont(font, style));
        return metric->horizontalAdvance(ToQString(text));
    };
    auto layout = std::make_unique<LabelLayout>();
    layout->width = width;
    layout->lines = LayOutElements(elements, width, measure, QFontMetrics(font).height(), maxLines);
    layout->texts.reserve(layout->lines.lines.size());
    layout->inVisualOrder.reserve(layout->lines.lines.size());
    // Lines as high as the fonts of what they show (a CJK name in the
    // welcome text takes a taller fallback font), all alike.
    FontReach reach{QFontMetricsF(font).ascent(), QFontMetricsF(font).descent(), QFontMetricsF(font).ascent()};
    for (const LaidOutLine& line : layout->lines.lines)
        layout->inVisualOrder.push_back(ReadLine(line, font, rightToLeft, layout->texts.emplace_back(), reach));
    SpaceLines(*layout, font, reach);
    return layout;
}

void OrderLinesVisually(LabelLayout& layout, const QFont& font, Qt::LayoutDirection direction)
{
    for (std::size_t i = 0; i < layout.lines.lines.size(); ++i) {
        LaidOutLine& line = layout.lines.lines[i];
        layout.visual.push_back(
            layout.inVisualOrder[i] ? LayOutVisually(line, layout.texts[i], font, direction, layout.width) : nullptr);
        // Lines drawn as laid out have their links where LayOutElements put them.
        if (layout.visual.back()) PlaceLinksVisually(line, *layout.visual.back());
    }
}

}  // namespace quilvern
