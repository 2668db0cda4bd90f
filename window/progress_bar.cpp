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
    const QRect text =
        fontMetrics().boundingRect(label, Qt::AlignCenter, option.text).intersected(rect()).adjusted(0, 0, 1, 0);
    const QColor choices[2] = {palette().color(QPalette::Active, QPalette::HighlightedText),
                               palette().color(QPalette::Active, QPalette::WindowText)};
    // Column by column: runs of columns that take the same colour are
    // drawn together, clipped to their columns.
    QColor runColour;
    int runStart = text.left();
    auto drawRun = [&](int end) {
        if (end <= runStart) return;
        painter.save();
        painter.setClipRect(QRect(runStart, rect().top(), end - runStart, rect().height()));
        painter.setPen(runColour);
        painter.drawText(label, Qt::AlignCenter, option.text);
        painter.restore();
    };
    std::vector<QColor> column;
    for (int x = text.left(); x <= text.right() + 1; ++x) {
        QColor colour;
        if (x <= text.right() && x >= 0 && x < beneath.width()) {
            column.clear();
            for (int y = std::max(0, text.top()); y <= std::min(text.bottom(), beneath.height() - 1); ++y)
                column.emplace_back(beneath.pixel(x, y));
            if (!column.empty()) colour = TextColourOver(column, choices);
        }
        if (colour != runColour || x > text.right()) {
            drawRun(x);
            runColour = colour;
            runStart = x;
        }
    }
}

}  // namespace quilvern
