#include "window/caption_label.h"

#include "window/plain_tooltip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quilvern {

namespace {

const QChar Ellipsis(0x2026);

// A caption shows line breaks as spaces.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

void CaptionLabel::FitText()
{
    if (MaxWidth <= 0) {
        adjustSize();
        return;
    }
    if (placedTop_ < 0) placedTop_ = y();
    const QMargins margins = contentsMargins();
    const int wanted = TextWidth() + margins.left() + margins.right();
    const int width = std::min(wanted, MaxWidth);
    const Wrapped wrapped = WrapWithin(width - margins.left() - margins.right());
    const int lines = static_cast<int>(std::max<qsizetype>(1, wrapped.lines.size()));
    const int textHeight = lines > 1 ? lines * wrapped.pitch : fontMetrics().height();
    resize(width, sizeHint().height() > 0 ? textHeight + margins.top() + margins.bottom() : height());
    if (BottomLimit > 0) move(x(), std::min(placedTop_, BottomLimit - height()));
    const bool cut = IsCut();
    setToolTip(cut ? PlainToolTip(text()) : QString());
    // A cut text takes the mouse, for its tooltip; others let it through to
    // what lies beneath.
    if (cut) setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

int CaptionLabel::TextWidth() const
{
    // Fractional, as drawn: a width rounded down would cut the last letter.
    return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(OneLine(text()))));
}

CaptionLabel::Wrapped CaptionLabel::WrapWithin(int width) const
{
    Wrapped wrapped;
    const QString shown = OneLine(text());
    const QFontMetrics metrics(font());
    wrapped.pitch = metrics.lineSpacing();
    if (MaxWidth <= 0 || TextWidth() <= width) {
        wrapped.lines = {shown};
        return wrapped;
    }
    if (MaxLines <= 1) {
        wrapped.lines = {metrics.elidedText(shown, Qt::ElideRight, width)};
        wrapped.cut = true;
        return wrapped;
    }
    // Broken as the window's direction reads it, in the fonts each script
    // resolves to (a fallback font's lines are higher).
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        wrapped.pitch = std::max(wrapped.pitch, static_cast<int>(std::ceil(line.height())));
        if (wrapped.lines.size() + 1 == MaxLines && line.textStart() + line.textLength() < shown.size()) {
            // The last line that fits ends with the ellipsis.
            const QString rest = shown.mid(line.textStart());
            const QString last = metrics.elidedText(rest + Ellipsis, Qt::ElideRight, width);
            wrapped.lines.push_back(last.endsWith(Ellipsis) ? last : last + Ellipsis);
            wrapped.cut = true;
            break;
        }
        wrapped.lines.push_back(shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return wrapped;
}

bool CaptionLabel::IsCut() const
{
    if (MaxWidth <= 0) return false;
    const Wrapped wrapped = WrapWithin(contentsRect().width());
    if (wrapped.cut) return true;
    // A word wider than the line.
    const QFontMetricsF metrics(font());
    return std::any_of(wrapped.lines.begin(), wrapped.lines.end(), [&](const QString& line) {
        return std::ceil(metrics.horizontalAdvance(line)) > contentsRect().width();
    });
}

QStringList CaptionLabel::ShownLines() const
{
    return WrapWithin(contentsRect().width()).lines;
}

void CaptionLabel::paintEvent(QPaintEvent* event)
{
    if (MaxWidth <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const Wrapped wrapped = WrapWithin(area.width());
    const auto alignment = static_cast<int>(QStyle::visualAlignment(layoutDirection(), this->alignment()));
    QRect line = wrapped.lines.size() > 1 ? QRect(area.left(), area.top(), area.width(), wrapped.pitch) : area;
    for (const QString& text : wrapped.lines) {
        // Each line in the window's direction (the painter's), cut at the
        // edge where a single word is too wide.
        const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, area.width());
        style()->drawItemText(&painter, line, alignment, palette(), isEnabled(), shown, foregroundRole());
        line.translate(0, wrapped.pitch);
    }
}

}  // namespace quilvern
