#include "window/link_label.h"

#include "richtext/link_layout.h"
#include "richtext/link_markup.h"
#include "text/display_text.h"
#include "richtext/text_contrast.h"
#include "window/link_label_accessible.h"
#include "window/plain_tooltip.h"
#include "window/readable_colour.h"
#include "window/text_extent.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quilvern {

namespace {

// A tooltip shows at most a screenful of the text.
constexpr std::size_t ToolTipBytes = 4096;
const QColor PressedRed(255, 0, 0);

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

int StyleIndex(TextStyle style)
{
    return (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0);
}

// The label's font with the styles of the enclosing tags added; a style the
// font has already is kept.
QFont StyledFont(QFont font, TextStyle style)
{
    if (style.bold) font.setBold(true);
    if (style.italic) font.setItalic(true);
    if (style.underline) font.setUnderline(true);
    return font;
}

QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

struct LinkLabel::Layout {
    LinkLayout lines;
    std::vector<std::vector<QString>> texts;  // per line and piece, ready to draw
};

LinkLabel::LinkLabel(QWidget* parent)
    : QWidget(parent), document_(std::make_unique<LinkMarkupDocument>()), layout_(std::make_unique<Layout>())
{
    InstallLinkLabelAccessibility();
    setMouseTracking(true);
    // Every pixel is painted, starting with the parent's background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Relayout();
}

LinkLabel::~LinkLabel() = default;

const LinkMarkupDocument& LinkLabel::Display() const
{
    return displayDocument_ ? *displayDocument_ : *document_;
}

void LinkLabel::SetCaption(const std::string& markup)
{
    caption_ = markup;
    document_->SetMarkup(markup);
    if (IsValidUtf8(markup))
        displayDocument_.reset();
    else
        displayDocument_ = std::make_unique<LinkMarkupDocument>(DisplayUtf8(markup));
    pressedLink_ = -1;
    focusedLink_ = -1;
    Relayout();
}

void LinkLabel::UpdateDynamicTag(int number, const std::string& markup)
{
    document_->UpdateDynamicTag(number, markup);  // throws before anything changes
    if (!displayDocument_ && !IsValidUtf8(markup)) {
        // Everything so far reads the same for display; this does not.
        displayDocument_ = std::make_unique<LinkMarkupDocument>(*document_);
    }
    if (displayDocument_) displayDocument_->UpdateDynamicTag(number, DisplayUtf8(markup));
    pressedLink_ = -1;
    focusedLink_ = -1;
    Relayout();
    repaint();
}

void LinkLabel::SetAutoHeight(bool autoHeight, int maxLines)
{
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
    const auto box = layout_->lines.LinkBox(linkNumber);
    if (!box) return std::nullopt;
    return QRect(box->x, box->y - ScrollOffset(), box->width, box->height);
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
    const std::string text = document_->LinkText(linkNumber);
    handler(linkNumber, text);
}

std::vector<int> LinkLabel::ReachableLinks() const
{
    // Links on the lines that show whole; scrolled, on every line laid out.
    std::vector<int> links;
    for (int link = 0; link < document_->LinkCount(); ++link)
        for (const LayoutBox& box : layout_->lines.LinkBoxes(link))
            if (IsScrolling() || box.y + box.height <= std::max(height(), box.height)) {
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
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->hide();
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    Relayout();
}

bool LinkLabel::IsScrolling() const
{
    return scrollBar_ && !scrollBar_->isHidden();
}

int LinkLabel::FirstShownLine() const
{
    return IsScrolling() ? scrollBar_->value() : 0;
}

void LinkLabel::ScrollToLine(int line)
{
    if (IsScrolling()) scrollBar_->setValue(line);
}

int LinkLabel::ScrollOffset() const
{
    return FirstShownLine() * layout_->lines.lineHeight;
}

int LinkLabel::LineHeight() const
{
    return layout_->lines.lineHeight;
}

int LinkLabel::WholeLines() const
{
    return height() / std::max(1, layout_->lines.lineHeight);
}

QColor LinkLabel::LinkColour() const
{
    const QWidget* backgroundSource = parentWidget() ? parentWidget() : this;
    return ReadableOn(palette().color(QPalette::Active, QPalette::Link), BackgroundBehind(backgroundSource),
                      TextContrast);
}

QColor LinkLabel::PressedLinkColour() const
{
    const QWidget* backgroundSource = parentWidget() ? parentWidget() : this;
    return ReadableOn(PressedRed, BackgroundBehind(backgroundSource), TextContrast);
}

void LinkLabel::Relayout()
{
    // Pieces are measured in fractional pixels, each as it is drawn.
    std::array<std::optional<QFontMetricsF>, 8> metrics;
    const MeasureText measure = [&](std::string_view text, TextStyle style) {
        auto& metric = metrics[static_cast<std::size_t>(StyleIndex(style))];
        if (!metric) metric.emplace(StyledFont(font(), style));
        return metric->horizontalAdvance(ToQString(text));
    };
    // Only the lines that show are laid out, and one more to tell whether
    // the text goes on: a 16 MiB text costs no more than a short one.
    const QFontMetrics fontMetrics(font());
    const int lineHeight = fontMetrics.height();
    std::size_t lines = AllLines;
    if (autoHeight_ && maxLines_ > 0)
        lines = static_cast<std::size_t>(maxLines_) + 1;
    else if (scrollable_)
        lines = ScrollableLines;
    else if (!autoHeight_)
        lines = static_cast<std::size_t>((std::max(0, height()) + lineHeight - 1) / std::max(1, lineHeight)) + 1;
    auto layOut = [&](int width) {
        auto layout = std::make_unique<Layout>();
        layout->lines = LayOutElements(Display().Elements(), width, measure, lineHeight, lines);
        layout->texts.reserve(layout->lines.lines.size());
        // Lines as high as the fonts of what they show (a CJK name in the
        // welcome text takes a taller fallback font), all alike.
        qreal ascent = QFontMetricsF(font()).ascent();
        qreal descent = QFontMetricsF(font()).descent();
        for (const LaidOutLine& line : layout->lines.lines) {
            auto& texts = layout->texts.emplace_back();
            texts.reserve(line.pieces.size());
            for (const LaidOutPiece& piece : line.pieces) {
                texts.push_back(ToQString(piece.text));
                // The window's font covers ASCII; other text may take a
                // fallback font, or marks above its ascent.
                if (IsAscii(piece.text)) continue;
                const TextExtent extent = ExtentOf(texts.back(), StyledFont(font(), piece.style));
                ascent = std::max(ascent, extent.Ascent);
                descent = std::max(descent, extent.Descent);
            }
        }
        // Taller only where the text reaches past the window's font.
        const QFontMetricsF exact(font());
        const int reachAbove = static_cast<int>(std::ceil(ascent));
        const int reachBelow = static_cast<int>(std::ceil(descent));
        const bool taller = reachAbove > static_cast<int>(std::ceil(exact.ascent())) ||
                            reachBelow > static_cast<int>(std::ceil(exact.descent()));
        ascent_ = taller ? reachAbove : fontMetrics.ascent();
        layout->lines.lineHeight = taller ? std::max(lineHeight, reachAbove + reachBelow) : lineHeight;
        return layout;
    };
    layout_ = layOut(width());
    if (scrollable_ && scrollBar_) {
        // Too tall for the label: narrower, beside a scroll bar.
        const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const bool scroll = static_cast<int>(layout_->lines.lines.size()) > WholeLines();
        if (scroll) layout_ = layOut(std::max(1, width() - barWidth));
        const int hidden = static_cast<int>(layout_->lines.lines.size()) - WholeLines();
        scrollBar_->setVisible(scroll && hidden > 0);
        scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
        scrollBar_->setRange(0, std::max(0, hidden));
        scrollBar_->setPageStep(std::max(1, WholeLines()));
        scrollBar_->setSingleStep(1);
    }
    const int textHeight = layout_->lines.Height();
    if (autoHeight_) {
        const int shownHeight =
            maxLines_ > 0 ? std::min(textHeight, maxLines_ * layout_->lines.lineHeight) : textHeight;
        if (height() != shownHeight) resize(width(), shownHeight);
        setToolTip(shownHeight < textHeight ? PlainToolTip(ToQString(PlainTextStart(ToolTipBytes))) : QString());
    }
    // Only a label with links shown, or with lines to scroll to, takes the
    // keyboard focus.
    const std::vector<int> reachable = ReachableLinks();
    setFocusPolicy(reachable.empty() && !IsScrolling() ? Qt::NoFocus : Qt::TabFocus);
    if (focusedLink_ >= 0 && std::find(reachable.begin(), reachable.end(), focusedLink_) == reachable.end())
        focusedLink_ = reachable.empty() ? -1 : reachable.front();
    update();
}

int LinkLabel::LinkAt(const QPoint& point) const
{
    if (!rect().contains(point)) return -1;  // also text cut off below
    if (IsScrolling() && point.x() >= scrollBar_->x()) return -1;
    const int line = point.y() / std::max(1, layout_->lines.lineHeight);
    if (!autoHeight_ && !IsScrolling() && line >= std::max(1, WholeLines())) return -1;  // a line not shown whole
    return layout_->lines.LinkAt(point.x(), point.y() + ScrollOffset());
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* backgroundSource = parentWidget() ? parentWidget() : this;
    const QColor background = backgroundSource->palette().color(backgroundSource->backgroundRole());
    painter.fillRect(rect(), background);

    const QColor textColor = palette().color(foregroundRole());
    const QColor linkColour = LinkColour();
    const QColor pressedColour = PressedLinkColour();
    const int lineHeight = std::max(1, layout_->lines.lineHeight);
    const auto& lines = layout_->lines.lines;
    // Whole lines only: a line that would show cut through its letters is
    // left out (a label one line high shows its line whatever its height).
    const int shownLines = autoHeight_ ? static_cast<int>(lines.size()) : std::max(1, WholeLines());
    const std::size_t first = static_cast<std::size_t>(FirstShownLine());
    for (std::size_t i = first; i < lines.size() && static_cast<int>(i - first) < shownLines; ++i) {
        const int top = static_cast<int>(i - first) * lineHeight;
        if (top >= height()) break;
        for (std::size_t j = 0; j < lines[i].pieces.size(); ++j) {
            const LaidOutPiece& piece = lines[i].pieces[j];
            TextStyle style = piece.style;
            if (piece.link >= 0) style.underline = true;
            painter.setFont(StyledFont(font(), style));
            painter.setPen(piece.link < 0 ? textColor : piece.link == pressedLink_ ? pressedColour : linkColour);
            painter.drawText(QPointF(piece.x, top + ascent_), layout_->texts[i][j]);
        }
    }
    if (autoHeight_ && height() < layout_->lines.Height()) {
        // A value row cut at its last line ends in an ellipsis.
        const std::size_t last = static_cast<std::size_t>(height() / lineHeight);
        if (last > 0 && last <= lines.size()) {
            const LaidOutLine& line = lines[last - 1];
            const int top = static_cast<int>(last - 1) * lineHeight;
            const LaidOutPiece* end = line.pieces.empty() ? nullptr : &line.pieces.back();
            TextStyle style = end ? end->style : TextStyle{};
            const QFont font = StyledFont(this->font(), style);
            const QString ellipsis(QChar(0x2026));
            const double room = QFontMetricsF(font).horizontalAdvance(ellipsis);
            const double x = std::min(line.width, width() - room);
            painter.fillRect(QRectF(x, top, width() - x, lineHeight), background);
            painter.setFont(font);
            painter.setPen(end && end->link >= 0 ? linkColour : textColor);
            painter.drawText(QPointF(x, top + ascent_), ellipsis);
        }
    }
    if (FocusedLink() >= 0) {
        // A clear ring: solid, in the palette's highlight colour as far as it
        // stands out from the background.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(
            QPen(ReadableOn(palette().color(QPalette::Active, QPalette::Highlight), background, GraphicContrast), 1));
        painter.setBrush(Qt::NoBrush);
        for (const QRect& box : LinkRects(focusedLink_)) painter.drawRect(box.adjusted(0, 0, -1, -1));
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
    const int link = LinkAt(event->position().toPoint());
    if (pressedLink_ >= 0) {
        pressedLink_ = -1;
        update();
    }
    event->accept();
    if (link >= 0) ActivateLink(link);
}

void LinkLabel::wheelEvent(QWheelEvent* event)
{
    if (!IsScrolling()) {
        QWidget::wheelEvent(event);
        return;
    }
    QCoreApplication::sendEvent(scrollBar_, event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (IsScrolling() && event->modifiers() == Qt::NoModifier) {
        const int lines = key == Qt::Key_Down       ? 1
                          : key == Qt::Key_Up       ? -1
                          : key == Qt::Key_PageDown ? WholeLines()
                          : key == Qt::Key_PageUp   ? -WholeLines()
                                                    : 0;
        if (lines != 0) {
            ScrollToLine(FirstShownLine() + lines);
            event->accept();
            return;
        }
    }
    if (FocusedLink() >= 0 && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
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
            const int line = (boxes.front().y() + ScrollOffset()) / std::max(1, layout_->lines.lineHeight);
            if (line < FirstShownLine()) ScrollToLine(line);
            if (line >= FirstShownLine() + WholeLines()) ScrollToLine(line - WholeLines() + 1);
        }
    }
    update();
    if (QAccessible::isActive() && linkNumber >= 0) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(linkNumber);
        QAccessible::updateAccessibility(&focused);
    }
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    const std::vector<int> reachable = ReachableLinks();
    if (!reachable.empty()) {
        if (event->reason() == Qt::BacktabFocusReason)
            FocusLink(reachable.back());
        else if (event->reason() == Qt::TabFocusReason || focusedLink_ < 0)
            FocusLink(reachable.front());
    }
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
    const std::vector<int> reachable = ReachableLinks();
    const auto at = std::find(reachable.begin(), reachable.end(), focusedLink_);
    if (hasFocus() && at != reachable.end()) {
        if (next && at + 1 != reachable.end()) {
            FocusLink(*(at + 1));
            return true;
        }
        if (!next && at != reachable.begin()) {
            FocusLink(*(at - 1));
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void LinkLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        Relayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

}  // namespace quilvern
