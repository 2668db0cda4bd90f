#include "window/caption_label.h"

#include "window/plain_tooltip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <QStyle>

namespace quilvern {

namespace {

// A one-line label shows line breaks as spaces.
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
    const QMargins margins = contentsMargins();
    const int wanted = TextWidth() + margins.left() + margins.right();
    resize(std::min(wanted, MaxWidth),
           sizeHint().height() > 0 ? fontMetrics().height() + margins.top() + margins.bottom() : height());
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

bool CaptionLabel::IsCut() const
{
    return MaxWidth > 0 && TextWidth() > contentsRect().width();
}

void CaptionLabel::paintEvent(QPaintEvent* event)
{
    if (MaxWidth <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown =
        IsCut() ? fontMetrics().elidedText(OneLine(text()), Qt::ElideRight, area.width()) : OneLine(text());
    style()->drawItemText(&painter, area, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace quilvern
