#include "window/value_label.h"

#include "text/text_direction.h"
#include "window/plain_tooltip.h"
#include "window/text_extent.h"

#include "window/link_label_colours.h"
#include "window/link_label_painting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quilvern {

namespace {

const QChar Ellipsis(0x2026);

// Only the start of a long value can be shown: enough characters for every
// line the label can hold, however narrow the characters are.
constexpr qsizetype MaxLaidOutCharacters = 4096;

// A paragraph's direction: that of its first letter with one of its own,
// the window's where it has none (digits and punctuation only).
bool ParagraphRunsRightToLeft(const QString& paragraph, bool windowRightToLeft)
{
    for (const char32_t c : paragraph.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirL: return false;
        case QChar::DirR:
        case QChar::DirAL: return true;
        default: break;
        }
    }
    return windowRightToLeft;
}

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

void ValueLabel::SetRow(const QRect& row)
{
    row_ = row;
    laidOutText_.clear();
    laidOutSize_ = {};
    setGeometry(row);
    UpdateLayout();
}

void ValueLabel::SetScrollable(bool scrollable)
{
    scrollable_ = scrollable;
    if (scrollable && !scrollBar_) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        // The label itself takes the keys; the bar is for the mouse.
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->hide();
        QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int line) {
            firstLine_ = line;
            update();
        });
    }
    laidOutText_.clear();
    laidOutSize_ = {};
    UpdateLayout();
}

bool ValueLabel::IsScrolling()
{
    UpdateLayout();
    return scrollable_ && narrowed_;
}

int ValueLabel::LaidOutLines()
{
    UpdateLayout();
    return static_cast<int>(lines_.size());
}

void ValueLabel::ScrollToLine(int line)
{
    UpdateLayout();
    if (scrollBar_) scrollBar_->setValue(line);
}

int ValueLabel::FirstLineTop()
{
    UpdateLayout();
    if (!(alignment() & Qt::AlignBottom)) return 0;
    const int available = textHeight_ >= 0 ? std::min(textHeight_, Row().height()) : Row().height();
    const int block = (static_cast<int>(lines_.size()) - 1) * pitch_ + QFontMetrics(font()).height();
    return std::max(0, available - block);
}

int ValueLabel::WholeLines() const
{
    const QRect row = row_.isNull() ? geometry() : row_;
    int height = textHeight_ >= 0 ? std::min(textHeight_, row.height()) : row.height();
    // A value that scrolls leaves its focus ring a pixel below its last line.
    if (scrollable_) height -= 2;
    return std::max(1, 1 + (height - QFontMetrics(font()).height()) / std::max(1, pitch_));
}

QStringList ValueLabel::ShownLines()
{
    UpdateLayout();
    if (!scrollable_) return lines_;
    return lines_.mid(firstLine_, WholeLines());
}

int ValueLabel::LineSpacing()
{
    UpdateLayout();
    return pitch_;
}

bool ValueLabel::IsCut()
{
    UpdateLayout();
    return cut_;
}

std::vector<bool> ValueLabel::ShownDirections()
{
    UpdateLayout();
    std::vector<bool> directions;
    const std::size_t first = scrollable_ ? static_cast<std::size_t>(firstLine_) : 0;
    const std::size_t count = scrollable_ ? static_cast<std::size_t>(WholeLines()) : directions_.size();
    for (std::size_t i = first; i < directions_.size() && i < first + count; ++i)
        directions.push_back(directions_[i].runsRightToLeft);
    return directions;
}

void ValueLabel::UpdateLayout()
{
    const QString value = text();
    const QRect row = row_.isNull() ? geometry() : row_;
    if (value == laidOutText_ && row.size() == laidOutSize_ && font() == laidOutFont_ && wordWrap() == laidOutWrap_)
        return;
    laidOutText_ = value;
    laidOutSize_ = row.size();
    laidOutFont_ = font();
    laidOutWrap_ = wordWrap();

    const QFontMetrics metrics(font());
    narrowed_ = false;
    LayOut(value, metrics.lineSpacing());
    // What the window's font itself takes, as whole pixels.
    const QFontMetricsF exact(font());
    const int fontAscent = static_cast<int>(std::ceil(exact.ascent()));
    const int fontDescent = static_cast<int>(std::ceil(exact.descent()));
    TextExtent shown{exact.ascent(), exact.descent()};
    const auto reach = [&](const QString& text) {
        const TextExtent extent = ExtentOf(text, font());
        shown = {std::max(shown.Ascent, extent.Ascent), std::max(shown.Descent, extent.Descent)};
    };
    if (scrollable_)
        reach(lines_.join(QLatin1Char(' ')));  // thousands of lines: one layout, not one each
    else
        for (const QString& line : lines_) reach(line);
    const int ascent = static_cast<int>(std::ceil(shown.Ascent));
    const int descent = static_cast<int>(std::ceil(shown.Descent));
    const int pitch = ascent > fontAscent || descent > fontDescent ? std::max(metrics.lineSpacing(), ascent + descent)
                                                                   : metrics.lineSpacing();
    if (pitch > metrics.lineSpacing()) LayOut(value, pitch);
    pitch_ = pitch;
    if (scrollable_ && static_cast<int>(lines_.size()) > WholeLines()) {
        // More than it holds: narrower, beside the scroll bar.
        narrowed_ = true;
        LayOut(value, pitch);
    }
    const int linesInView =
        scrollable_ ? std::min(static_cast<int>(lines_.size()), WholeLines()) : static_cast<int>(lines_.size());
    // A pixel to spare where the text reaches past the window's font: ink
    // that ends on a pixel's edge still shades the pixel beyond.
    above_ = ascent > fontAscent ? ascent - metrics.ascent() + 1 : 0;
    const int bottom =
        metrics.ascent() + (linesInView - 1) * pitch + (descent > fontDescent ? descent + 1 : metrics.descent());
    const int below = std::max(0, bottom - row.height());
    // A screenful at most: a long value's tooltip would not fit on a screen.
    constexpr qsizetype toolTipCharacters = 4096;
    setToolTip(!cut_                               ? QString()
               : value.size() <= toolTipCharacters ? PlainToolTip(value)
                                                   : PlainToolTip(value.left(toolTipCharacters) + Ellipsis));
    // Only a value with something to tell under the mouse, or to scroll,
    // takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents, !cut_ && !narrowed_);
    const QRect placed = row.adjusted(0, -above_, 0, below);
    if (!row_.isNull() && placed != geometry() && !placing_) {
        placing_ = true;
        setGeometry(placed);
        placing_ = false;
    }
    if (scrollable_) FitScrollBar();
    update();
}

void ValueLabel::FitScrollBar()
{
    const int range = std::max(0, static_cast<int>(lines_.size()) - WholeLines());
    scrollBar_->setVisible(narrowed_);
    scrollBar_->setRange(0, range);
    scrollBar_->setPageStep(WholeLines());
    scrollBar_->setSingleStep(1);
    firstLine_ = scrollBar_->value();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int top = above_;
    const int height = std::min(Row().height(), WholeLines() * pitch_ + QFontMetrics(font()).descent());
    scrollBar_->setGeometry(isRightToLeft() ? 0 : width() - barWidth, top, barWidth, std::max(height, 1));
    // Only a value with lines to scroll to is a stop of the Tab key.
    setFocusPolicy(narrowed_ ? Qt::TabFocus : Qt::NoFocus);
    if (!narrowed_ && hasFocus()) focusNextChild();
}

void ValueLabel::LayOut(const QString& value, int pitch)
{
    pitch_ = pitch;
    const QFontMetrics metrics(font());
    const QRect row = row_.isNull() ? geometry() : row_;
    const int barWidth = narrowed_ ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 : 0;
    const int width = row.width() - contentsMargins().left() - contentsMargins().right() - barWidth;
    const int height = textHeight_ >= 0 ? std::min(textHeight_, row.height()) : row.height();
    // Whole rows only: the first one's top at the row's top, each next one
    // a pitch lower; scrolled, as many as it is given.
    const int maxLines = scrollable_  ? static_cast<int>(ScrollableLines)
                         : wordWrap() ? std::max(1, 1 + (height - metrics.height()) / pitch)
                                      : 1;
    const QString start = value.left(scrollable_ ? ScrollableCharacters : MaxLaidOutCharacters);
    const QStringList paragraphs = start.split(QLatin1Char('\n'));
    lines_.clear();
    directions_.clear();
    cut_ = false;
    for (qsizetype p = 0; p < paragraphs.size() && !cut_; ++p) {
        const QString& paragraph = paragraphs[p];
        const bool lastParagraph = p + 1 == paragraphs.size() && start.size() == value.size();
        // One direction for the whole paragraph: its lines break, and are
        // drawn and cut, in it.
        const bool rightToLeft = OwnWords ? isRightToLeft() : ParagraphRunsRightToLeft(paragraph, isRightToLeft());
        const auto linesBefore = static_cast<std::size_t>(lines_.size());
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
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
        // Fixed until the next layout: each line's directions, for paintEvent.
        for (auto i = static_cast<qsizetype>(linesBefore); i < lines_.size(); ++i)
            directions_.push_back({HoldsRightToLeft(lines_[i].toStdString()), rightToLeft});
    }
}

namespace {

// A line runs in its paragraph's direction (a version in an Arabic window,
// an Arabic name in an English one), on the side the window starts from.
void DrawInItsDirection(QPainter& painter, const QString& text, bool runsRightToLeft, const QRect& area, int baseline,
                        bool rightToLeft)
{
    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setTextDirection(runsRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) layout.draw(&painter, QPointF(area.left(), baseline - line.ascent()));
}

}  // namespace

void ValueLabel::paintEvent(QPaintEvent*)
{
    UpdateLayout();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    int baseline = Baseline();
    if (alignment() & Qt::AlignBottom) {
        // The last line's bottom at the row's bottom.
        const QRect row = row_.isNull() ? geometry() : row_;
        const int available = textHeight_ >= 0 ? std::min(textHeight_, row.height()) : row.height();
        const int block = (static_cast<int>(lines_.size()) - 1) * pitch_ + QFontMetrics(font()).height();
        baseline += std::max(0, available - block);
    }
    const qsizetype first = scrollable_ ? firstLine_ : 0;
    const qsizetype last = scrollable_ ? std::min(lines_.size(), first + WholeLines()) : lines_.size();
    for (qsizetype i = first; i < last; ++i) {
        const QString& line = lines_[i];
        const LineDirections& directions = directions_[static_cast<std::size_t>(i)];
        if (isRightToLeft() || directions.holdsRightToLeft || directions.runsRightToLeft)
            DrawInItsDirection(painter, line, directions.runsRightToLeft, area, baseline, isRightToLeft());
        else
            painter.drawText(QPointF(area.left(), baseline), line);
        baseline += pitch_;
    }
    if (hasFocus()) {
        // Reached to be scrolled: a ring round the text in view.
        const int barWidth = scrollBar_ && scrollBar_->isVisible() ? scrollBar_->width() : 0;
        const QRect ring(isRightToLeft() ? barWidth : 0, 0, width() - barWidth, height());
        PaintFocusRing(painter, {ring}, FocusRingColourOn(palette(), palette().color(backgroundRole())));
    }
}

void ValueLabel::keyPressEvent(QKeyEvent* event)
{
    if (!scrollable_ || !scrollBar_->isVisible()) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: scrollBar_->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: scrollBar_->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: scrollBar_->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: scrollBar_->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: scrollBar_->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: QLabel::keyPressEvent(event); return;
    }
    event->accept();
}

void ValueLabel::wheelEvent(QWheelEvent* event)
{
    if (scrollable_ && scrollBar_->isVisible())
        QCoreApplication::sendEvent(scrollBar_, event);
    else
        QLabel::wheelEvent(event);
}

void ValueLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void ValueLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void ValueLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateLayout();
}

void ValueLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) UpdateLayout();
}

}  // namespace quilvern
