#include "window/value_label.h"

#include "text/code_points.h"
#include "text/text_direction.h"
#include "window/plain_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilvern {

namespace {

const QChar Ellipsis(0x2026);

// Only the start of a long value can be shown: enough characters for every
// line the label can hold, however narrow the characters are.
constexpr qsizetype MaxLaidOutCharacters = 4096;

}  // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ValueLabel::SetTextHeight(int height)
{
    textHeight_ = height;
    laidOutText_.clear();
    laidOutSize_ = {};
    update();
}

QStringList ValueLabel::ShownLines()
{
    Refresh();
    return lines_;
}

int ValueLabel::LineSpacing()
{
    Refresh();
    return lineSpacing_;
}

bool ValueLabel::IsCut()
{
    Refresh();
    return cut_;
}

void ValueLabel::Refresh()
{
    const QString value = text();
    if (value == laidOutText_ && size() == laidOutSize_ && font() == laidOutFont_ && wordWrap() == laidOutWrap_) return;
    laidOutText_ = value;
    laidOutSize_ = size();
    laidOutFont_ = font();
    laidOutWrap_ = wordWrap();

    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    const int height = textHeight_ >= 0 ? std::min(textHeight_, contentsRect().height()) : contentsRect().height();
    const QString start = value.left(MaxLaidOutCharacters);
    lineSpacing_ = metrics.lineSpacing();
    if (HoldsNonEuropeanScripts(start.toStdString())) {
        // Characters the built-in font lacks come from fonts with higher lines.
        QTextLayout sample(start, font());
        sample.beginLayout();
        QTextLine line = sample.createLine();
        line.setLineWidth(1e6);
        sample.endLayout();
        lineSpacing_ = std::max(lineSpacing_, static_cast<int>(std::ceil(line.height())));
    }
    const int maxLines = wordWrap() ? std::max(1, height / lineSpacing_) : 1;
    const QStringList paragraphs = start.split(QLatin1Char('\n'));
    lines_.clear();
    cut_ = false;
    for (qsizetype p = 0; p < paragraphs.size() && !cut_; ++p) {
        const QString& paragraph = paragraphs[p];
        const bool lastParagraph = p + 1 == paragraphs.size() && start.size() == value.size();
        QTextLayout layout(paragraph, font());
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(wordWrap() ? width : std::numeric_limits<int>::max() / 2);
            const bool atLastRow = static_cast<int>(lines_.size()) + 1 == maxLines;
            const QString rest = paragraph.mid(line.textStart());
            const bool moreAfter = line.textStart() + line.textLength() < paragraph.size() || !lastParagraph;
            if (atLastRow && moreAfter) {
                // The last row that fits: it ends with the ellipsis.
                const QString shown = metrics.elidedText(rest + Ellipsis, Qt::ElideRight, width);
                lines_.push_back(shown.endsWith(Ellipsis) ? shown : shown + Ellipsis);
                cut_ = true;
                break;
            }
            QString row = paragraph.mid(line.textStart(), line.textLength());
            if (!wordWrap() || metrics.horizontalAdvance(row.trimmed()) > width) {
                // One row only, or a run too long to wrap: cut at the edge.
                const QString shown = metrics.elidedText(row, Qt::ElideRight, width);
                if (shown != row) cut_ = true;
                row = shown;
            }
            lines_.push_back(row);
        }
        layout.endLayout();
    }
    setToolTip(cut_ ? PlainToolTip(value) : QString());
    // Only a value with something to tell under the mouse takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents, !cut_);
}

void ValueLabel::paintEvent(QPaintEvent*)
{
    Refresh();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    // A value runs in its own direction (a version in an Arabic window, an
    // Arabic name in an English one), on the side the window starts from.
    const Qt::Alignment side = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    auto flags = [side](Qt::Alignment vertical, const QString& line) {
        const int direction =
            StartsRightToLeft(line.toStdString()) ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        return static_cast<int>((side | vertical).toInt()) | direction;
    };
    if (!wordWrap()) {
        const QString line = lines_.value(0);
        painter.drawText(area, flags(Qt::AlignVCenter, line), line);
        return;
    }
    int top = area.top();
    for (const QString& line : lines_) {
        painter.drawText(QRect(area.left(), top, area.width(), lineSpacing_), flags(Qt::AlignTop, line), line);
        top += lineSpacing_;
    }
}

void ValueLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Refresh();
}

void ValueLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Refresh();
}

}  // namespace quilvern
