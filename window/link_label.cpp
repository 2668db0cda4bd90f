/*
 * Keeps the markup in one or two documents, lays out the one meant for display and turns mouse,
 * key and focus events into link clicks. A new text, size, font or mode goes through Relayout,
 * which replaces the layout, fits the scroll bar or the height, works out which links Tab reaches
 * and asks for a repaint. Painting and hit testing both read that layout, shifted by the scroll
 * offset, so they agree on where a link is. Link numbers tie the documents, the layout and the
 * pressed and focused link together, so a change of text resets the last two to -1.
 */
#include "window/link_label.h"

#include "richtext/link_layout.h"
#include "richtext/link_markup.h"
#include "text/display_text.h"
#include "window/link_label_accessible.h"
#include "window/link_label_colours.h"
#include "window/link_label_keyboard.h"
#include "window/link_label_layout.h"
#include "window/link_label_painting.h"
#include "window/link_label_text.h"
#include "window/plain_tooltip.h"
#include "window/readable_colour.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace quilvern {

namespace {

// A tooltip shows at most a screenful of the text.
constexpr std::size_t ToolTipBytes = 4096;

}  // namespace

LinkLabel::LinkLabel(QWidget* parent)
    : QWidget(parent), document_(std::make_unique<LinkMarkupDocument>()), layout_(std::make_unique<LabelLayout>())
{
    InstallLinkLabelAccessibility();
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // appear on plain hovering.
    setMouseTracking(true);
    // Every pixel is painted, starting with the parent's background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Relayout();
}

// Defined here because the header only forward-declares the types its unique_ptr members delete;
// they are complete in this file.
LinkLabel::~LinkLabel() = default;

const LinkMarkupDocument& LinkLabel::Display() const
{
    return displayDocument_ ? *displayDocument_ : *document_;
}

void LinkLabel::SetMarkup(std::string markup)
{
    // Moved first: from here on the parameter is spent, and both documents are read from the
    // member.
    markup_ = std::move(markup);
    document_->SetMarkup(markup_);
    if (IsValidUtf8(markup_))
        displayDocument_.reset();
    else
        displayDocument_ = std::make_unique<LinkMarkupDocument>(DisplayUtf8(markup_));
    // The old numbers could name another link of the new text, or none.
    pressedLink_ = -1;
    focusedLink_ = -1;
    Relayout();
}

// Markup() goes on returning what SetMarkup was given; what is filled in lives only in the
// documents.
void LinkLabel::FillPlaceholder(int number, const std::string& markup)
{
    document_->FillPlaceholder(number, markup);  // throws before anything changes
    if (!displayDocument_ && !IsValidUtf8(markup)) {
        // Everything so far reads the same for display; this does not.
        displayDocument_ = std::make_unique<LinkMarkupDocument>(*document_);
    }
    if (displayDocument_) displayDocument_->FillPlaceholder(number, DisplayUtf8(markup));
    pressedLink_ = -1;
    focusedLink_ = -1;
    Relayout();
    // Drawn before returning, so the new text shows even if the caller keeps the event loop
    // waiting.
    repaint();
}

void LinkLabel::SetAutoHeight(bool autoHeight, int maxLines)
{
    // Both are set before Relayout, since LinesToLayOut and FitHeight read them.
    autoHeight_ = autoHeight;
    maxLines_ = maxLines;
    Relayout();
}

std::string LinkLabel::ShownText() const
{
    return layout_->lines.ShownText();
}

std::string LinkLabel::PlainText() const
{
    return PlainTextStart(std::string::npos);
}

std::string LinkLabel::PlainTextStart(std::size_t maxBytes) const
{
    std::string text;
    for (const ShownElement& element : Display().Elements()) {
        // Takes only the room left, so a huge element is not copied for a short tooltip: with
        // maxBytes 10 and 7 bytes gathered, at most 3 more. The min keeps the unsigned subtraction
        // from wrapping.
        if (element.kind == ShownElement::Kind::Text)
            text += std::string_view(element.text).substr(0, maxBytes - std::min(maxBytes, text.size()));
        else
            text += element.kind == ShownElement::Kind::LineBreak ? "\n" : "\n\n";
        if (text.size() >= maxBytes) {
            // Cut at a character: the display text is UTF-8.
            std::size_t end = maxBytes;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
            text.resize(end);
            return text + "\u2026";
        }
    }
    return text;
}

std::optional<QRect> LinkLabel::LinkRect(int linkNumber) const
{
    const std::vector<QRect> rects = LinkRects(linkNumber);
    if (rects.empty()) return std::nullopt;
    return rects.front();
}

std::vector<QRect> LinkLabel::LinkRects(int linkNumber) const
{
    std::vector<QRect> rects;
    for (const LayoutBox& box : layout_->lines.LinkBoxes(linkNumber))
        rects.emplace_back(box.x, box.y - ScrollOffset(), box.width, box.height);
    return rects;
}

int LinkLabel::LinkCount() const
{
    return document_->LinkCount();
}

std::string LinkLabel::LinkDisplayText(int linkNumber) const
{
    if (linkNumber < 0 || linkNumber >= Display().LinkCount()) return {};
    return Display().LinkText(linkNumber);
}

int LinkLabel::TextHeight() const
{
    return layout_->lines.Height();
}

void LinkLabel::ActivateLink(int linkNumber)
{
    if (linkNumber < 0 || linkNumber >= document_->LinkCount() || !OnLinkClick) return;
    // Copies: the handler may replace the text or the handler itself.
    const auto handler = OnLinkClick;
    // Taken from document_ and not from Display(), so the handler gets the bytes as they were
    // given.
    const std::string text = document_->LinkText(linkNumber);
    handler(linkNumber, text);
}

std::vector<int> LinkLabel::ReachableLinks() const
{
    // Links on the lines that show whole; scrolled, on every line laid out.
    std::vector<int> links;
    // One whole piece is enough, and the break lists a link once. In an unscrolled label 50 high,
    // a box from 40 to 60 does not count; in one 12 high, a box from 0 to 20 does, because the
    // limit is never less than the box's own height.
    for (int link = 0; link < document_->LinkCount(); ++link)
        for (const QRect& box : LinkRects(link))
            if (IsScrolling() || box.y() + ScrollOffset() + box.height() <= std::max(height(), box.height())) {
                links.push_back(link);
                break;
            }
    return links;
}

void LinkLabel::SetScrollable(bool scrollable)
{
    scrollable_ = scrollable;
    if (scrollable && !scrollBar_) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        // The label keeps the focus and handles the scrolling keys itself.
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->hide();
        // Scrolling changes only the offset, so a repaint is enough and the layout stays.
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    Relayout();
}

bool LinkLabel::IsScrolling() const
{
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // window is not shown yet, and layouts made then would go wrong.
    return scrollBar_ && !scrollBar_->isHidden();
}

int LinkLabel::FirstShownLine() const
{
    return IsScrolling() ? scrollBar_->value() : 0;
}

void LinkLabel::ScrollToLine(int line)
{
    // The bar holds the value within its range, so callers may ask for lines past either end.
    if (IsScrolling()) scrollBar_->setValue(line);
}

int LinkLabel::ScrollOffset() const
{
    // The bar counts lines, not pixels.
    return FirstShownLine() * layout_->lines.lineHeight;
}

int LinkLabel::LineHeight() const
{
    return layout_->lines.lineHeight;
}

int LinkLabel::WholeLines() const
{
    // Rounds down: a height of 50 with lines of 20 gives 2. The max avoids dividing by zero.
    return height() / std::max(1, layout_->lines.lineHeight);
}

QColor LinkLabel::LinkColour() const
{
    return LinkColourOn(palette(), BackgroundBehind(BackgroundSource()));
}

QColor LinkLabel::PressedLinkColour() const
{
    return PressedLinkColourOn(BackgroundBehind(BackgroundSource()));
}

const QWidget* LinkLabel::BackgroundSource() const
{
    return parentWidget() ? parentWidget() : this;
}

void LinkLabel::Relayout()
{
    // Laid out at full width first; FitScrollBar may replace this with a narrower layout, so the
    // lines are put in visual order only after it.
    layout_ = LayOutLabel(Display().Elements(), font(), isRightToLeft(), width(), LinesToLayOut());
    if (scrollable_ && scrollBar_) FitScrollBar();
    OrderLinesVisually(*layout_, font(), layoutDirection());
    // The resize in here can come back through resizeEvent into Relayout; the width is unchanged,
    // so the second pass finds the same height and does not resize again.
    if (autoHeight_) FitHeight();
    // Comes after the bar and the height are settled, since which links can be reached depends on
    // both.
    UpdateFocusPolicy();
    update();
}

std::size_t LinkLabel::LinesToLayOut() const
{
    // Measured from the font, since the layout for this text does not exist yet.
    const int lineHeight = QFontMetrics(font()).height();
    // The extra line shows that text was cut: a limit of 3 lays out up to 4 lines.
    if (autoHeight_ && maxLines_ > 0) return static_cast<std::size_t>(maxLines_) + 1;
    if (scrollable_) return ScrollableLines;
    // Rounds up, then adds one: a height of 50 with lines of 20 gives 3 + 1 = 4.
    if (!autoHeight_)
        return static_cast<std::size_t>((std::max(0, height()) + lineHeight - 1) / std::max(1, lineHeight)) + 1;
    return AllLines;
}

void LinkLabel::FitScrollBar()
{
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Decided at full width, so a text that fits without the bar does not lose room to it.
    const bool scroll = static_cast<int>(layout_->lines.lines.size()) > WholeLines();
    if (scroll)
        layout_ = LayOutLabel(Display().Elements(), font(), isRightToLeft(), std::max(1, width() - barWidth),
                              LinesToLayOut());
    // Counted again, since the narrower text may wrap into more lines. With 12 lines and 5 showing
    // whole, the range is 0 to 7.
    const int hidden = static_cast<int>(layout_->lines.lines.size()) - WholeLines();
    scrollBar_->setVisible(scroll && hidden > 0);
    scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
    // Also pulls the scroll position back when the text has become shorter.
    scrollBar_->setRange(0, std::max(0, hidden));
    scrollBar_->setPageStep(std::max(1, WholeLines()));
    scrollBar_->setSingleStep(1);
}

void LinkLabel::FitHeight()
{
    // Kept in locals, because the resize below may replace layout_.
    const int textHeight = layout_->lines.Height();
    const int shownHeight = maxLines_ > 0 ? std::min(textHeight, maxLines_ * layout_->lines.lineHeight) : textHeight;
    if (height() != shownHeight) resize(width(), shownHeight);
    // The empty string removes a tooltip left by an earlier, longer text.
    setToolTip(shownHeight < textHeight ? PlainToolTip(ToQString(PlainTextStart(ToolTipBytes))) : QString());
}

void LinkLabel::UpdateFocusPolicy()
{
    const std::vector<int> reachable = ReachableLinks();
    // A scrolling label without links still takes the focus, or the arrow and page keys would not
    // reach it.
    setFocusPolicy(reachable.empty() && !IsScrolling() ? Qt::NoFocus : Qt::TabFocus);
    // A focused link that can no longer be reached gives way to the first that can; -1 stays as it
    // is.
    if (focusedLink_ >= 0 && std::find(reachable.begin(), reachable.end(), focusedLink_) == reachable.end())
        focusedLink_ = reachable.empty() ? -1 : reachable.front();
}

int LinkLabel::LinkAt(const QPoint& point) const
{
    if (!rect().contains(point)) return -1;  // also text cut off below
    // The columns from the bar's left edge on belong to the bar.
    if (IsScrolling() && point.x() >= scrollBar_->x()) return -1;
    const int lineHeight = std::max(1, layout_->lines.lineHeight);
    // Matches what is painted: with a height of 50 and lines of 20, points from y 40 down hit no
    // link.
    if (!autoHeight_ && !IsScrolling() && point.y() / lineHeight >= std::max(1, WholeLines()))
        return -1;  // a line not shown whole
    return layout_->lines.LinkAt(point.x(), point.y() + ScrollOffset());
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* backgroundSource = BackgroundSource();
    LinkLabelColours colours;
    colours.background = backgroundSource->palette().color(backgroundSource->backgroundRole());
    painter.fillRect(rect(), colours.background);
    colours.text = palette().color(foregroundRole());
    // The colours' background is looked up once; the pressed colour, a
    // search, only while a link is pressed.
    const QColor behind = BackgroundBehind(backgroundSource);
    colours.link = LinkColourOn(palette(), behind);
    colours.pressedLink = pressedLink_ >= 0 ? PressedLinkColourOn(behind) : colours.link;
    // Whole lines only: a line that would show cut through its letters is
    // left out (a label one line high shows its line whatever its height).
    ShownLines shown;
    shown.first = static_cast<std::size_t>(FirstShownLine());
    shown.count = autoHeight_ ? static_cast<int>(layout_->lines.lines.size()) : std::max(1, WholeLines());
    shown.room = size();
    shown.rightToLeft = isRightToLeft();
    PaintLines(painter, *layout_, font(), colours, pressedLink_, shown);
    // The label is lower than its text when maxLines_ cut it.
    if (autoHeight_ && height() < layout_->lines.Height()) PaintEllipsis(painter, *layout_, font(), colours, shown);
    // FocusedLink() is -1 while the label lacks the focus, although focusedLink_ still remembers
    // the link.
    if (FocusedLink() >= 0) {
        PaintFocusRing(painter, LinkRects(focusedLink_), FocusRingColourOn(palette(), colours.background));
    } else if (hasFocus()) {
        // Reached to be scrolled, with no link in view: the text itself
        // shows that it has the focus.
        const int textWidth = IsScrolling() ? scrollBar_->x() : width();
        PaintFocusRing(painter, {QRect(0, 0, textWidth, height())}, FocusRingColourOn(palette(), colours.background));
    }
}

void LinkLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event)
{
    const bool overLink = LinkAt(event->position().toPoint()) >= 0;
    // The checks keep the cursor from being set anew on each move; WA_SetCursor tells whether the
    // label has one of its own to drop.
    if (overLink && cursor().shape() != Qt::PointingHandCursor)
        setCursor(Qt::PointingHandCursor);
    else if (!overLink && testAttribute(Qt::WA_SetCursor))
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    const int link = LinkAt(event->position().toPoint());
    if (link >= 0) {
        pressedLink_ = link;
        update();
    }
    QWidget::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The link under the pointer at release counts, not the one pressed.
    const int link = LinkAt(event->position().toPoint());
    if (pressedLink_ >= 0) {
        pressedLink_ = -1;
        update();
    }
    // The pressed state and the event are dealt with before the handler runs, since it may replace
    // the text.
    event->accept();
    if (link >= 0) ActivateLink(link);
}

void LinkLabel::wheelEvent(QWheelEvent* event)
{
    if (!IsScrolling()) {
        // The base class ignores the event, so a scroll area around the label can use it.
        QWidget::wheelEvent(event);
        return;
    }
    QCoreApplication::sendEvent(scrollBar_, event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    // Zero for keys that do not scroll, so Enter and Space go on to the link check.
    const int lines = IsScrolling() ? ScrolledLines(*event, WholeLines()) : 0;
    if (lines != 0) {
        ScrollToLine(FirstShownLine() + lines);
        event->accept();
        return;
    }
    if (FocusedLink() >= 0 && OpensLink(*event)) {
        event->accept();
        ActivateLink(focusedLink_);
        return;
    }
    QWidget::keyPressEvent(event);  // Escape and the rest go to the window
}

void LinkLabel::FocusLink(int linkNumber)
{
    focusedLink_ = linkNumber;
    if (IsScrolling() && linkNumber >= 0) {
        // Scrolled so that the focused link shows.
        const std::vector<QRect> boxes = LinkRects(linkNumber);
        if (!boxes.empty()) {
            // Adding the offset undoes the shift in LinkRects and gives the line within the whole
            // text.
            const int line = (boxes.front().y() + ScrollOffset()) / std::max(1, layout_->lines.lineHeight);
            if (line < FirstShownLine()) ScrollToLine(line);
            if (line >= FirstShownLine() + WholeLines()) ScrollToLine(line - WholeLines() + 1);
        }
    }
    update();
    if (QAccessible::isActive() && linkNumber >= 0) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        // The link number doubles as the child index of the label's accessible interface.
        focused.setChild(linkNumber);
        QAccessible::updateAccessibility(&focused);
    }
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    // -1 keeps the link focused earlier, if there was one.
    const int link = LinkFocusedOnEntry(ReachableLinks(), focusedLink_, event->reason());
    if (link >= 0) FocusLink(link);
    update();  // the ring, on a link or around the text
    QWidget::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool LinkLabel::focusNextPrevChild(bool next)
{
    // Tab goes from link to link before it leaves the label.
    const int link = hasFocus() ? NeighbourLink(ReachableLinks(), focusedLink_, next) : -1;
    if (link >= 0) {
        FocusLink(link);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void LinkLabel::changeEvent(QEvent* event)
{
    // A font changes widths and line heights and needs a new layout; a palette changes only
    // colours.
    if (event->type() == QEvent::FontChange)
        Relayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

}  // namespace quilvern
