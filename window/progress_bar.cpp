#include "window/progress_bar.h"

#include "richtext/text_contrast.h"
#include "window/readable_colour.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <vector>

namespace quilvern {

namespace {

// The groove and the fill, as the style draws them, without the text.
void DrawBar(QPainter& painter, const QStyle& style, const QStyleOptionProgressBar& option, const QWidget* widget)
{
    QStyleOptionProgressBar part = option;
    part.rect = style.subElementRect(QStyle::SE_ProgressBarGroove, &option, widget);
    style.drawControl(QStyle::CE_ProgressBarGroove, &part, &painter, widget);
    part.rect = style.subElementRect(QStyle::SE_ProgressBarContents, &option, widget);
    style.drawControl(QStyle::CE_ProgressBarContents, &part, &painter, widget);
}

// The lowest contrast of `colour` against these pixels, and the pixel.
std::pair<double, QColor> Weakest(const QColor& colour, const std::vector<QColor>& backgrounds)
{
    std::pair<double, QColor> weakest{21, backgrounds.front()};
    for (const QColor& background : backgrounds)
        if (const double contrast = ContrastOf(colour, background); contrast < weakest.first)
            weakest = {contrast, background};
    return weakest;
}

// The colour for text over these background pixels (a column of a fill
// drawn as a gradient holds several): the first of `choices` that reads on
// all of them, else black or white, whichever reads better on the faintest.
QColor TextColourOver(const std::vector<QColor>& backgrounds, const QColor (&choices)[2])
{
    for (const QColor& colour : choices)
        if (Weakest(colour, backgrounds).first >= TextContrast) return colour;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return Weakest(black, backgrounds).first >= Weakest(white, backgrounds).first ? black : white;
}

}  // namespace

void ProgressBar::paintEvent(QPaintEvent*)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    DrawBar(painter, *style(), option, this);
    if (!option.textVisible || option.text.isEmpty() || maximum() <= minimum()) return;

    // The same bar on the background behind it, to read the colours off.
    QImage beneath(size(), QImage::Format_RGB32);
    beneath.fill(BackgroundBehind(this));
    {
        QPainter sampling(&beneath);
        DrawBar(sampling, *style(), option, this);
    }
    const QRect label = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
    auto drawText = [&](QPainter& on) {
        on.setFont(font());
        on.setLayoutDirection(layoutDirection());
        on.drawText(label, Qt::AlignCenter, option.text);
    };
    // Where the glyphs' ink falls, drawn once as a mask: only the pixels
    // beneath the ink are what the text is read against (not the fill's
    // outline or the groove's frame a row above or below it).
    QImage ink(size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    {
        QPainter mask(&ink);
        mask.setPen(Qt::black);
        drawText(mask);
    }
    const QColor choices[2] = {palette().color(QPalette::Active, QPalette::HighlightedText),
                               palette().color(QPalette::Active, QPalette::WindowText)};
    // Column by column, then runs of columns that take the same colour
    // drawn together, clipped to their columns.
    auto beneathInk = [&](int x) {
        std::vector<QColor> column;
        for (int y = 0; y < ink.height(); ++y)
            if (qAlpha(ink.pixel(x, y)) > 0) column.emplace_back(beneath.pixel(x, y));
        return column;
    };
    std::vector<QColor> colours(static_cast<std::size_t>(ink.width()));
    for (int x = 0; x < ink.width(); ++x)
        if (const std::vector<QColor> column = beneathInk(x); !column.empty())
            colours[static_cast<std::size_t>(x)] = TextColourOver(column, choices);
    // A single column of another colour (the fill's one-pixel outline under
    // a stroke) would break the glyph: it keeps its neighbours' colour where
    // that still stands out from the line (3:1, as for a picture).
    for (std::size_t x = 1; x + 1 < colours.size(); ++x) {
        const QColor& around = colours[x - 1];
        if (around.isValid() && colours[x] != around && colours[x + 1] == around &&
            Weakest(around, beneathInk(static_cast<int>(x))).first >= 3)
            colours[x] = around;
    }
    QColor runColour;
    int runStart = 0;
    for (int x = 0; x <= ink.width(); ++x) {
        const QColor colour = x < ink.width() ? colours[static_cast<std::size_t>(x)] : QColor();
        if (colour == runColour && x < ink.width()) continue;
        if (x > runStart && runColour.isValid()) {
            painter.save();
            painter.setClipRect(QRect(runStart, 0, x - runStart, height()));
            painter.setPen(runColour);
            drawText(painter);
            painter.restore();
        }
        runColour = colour;
        runStart = x;
    }
}

}  // namespace quilvern
