#include "window/link_label.h"

#include "richtext/link_layout.h"
#include "richtext/link_markup.h"
#include "richtext/text_contrast.h"
#include "text/code_points.h"
#include "text/display_text.h"
#include "text/text_direction.h"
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
#include <QGlyphRun>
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
#include <utility>
#include <vector>

namespace quilvern {

namespace {

// A tooltip shows at most a screenful of the text.
constexpr std::size_t ToolTipBytes = 4096;
const QColor PressedRed(255, 0, 0);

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

// A piece's place in a line that Qt lays out in visual order.
struct PieceRange {
    int start = 0;
    int length = 0;
};

// A line in visual order: Qt's layout of it, the pieces' places in it and
// each piece's glyph runs (several where a wrap breaks a link in the other
// direction), fetched once, not on each paint.
struct VisualLine {
    QTextLayout text;
    std::vector<PieceRange> pieces;
    std::vector<QList<QGlyphRun>> runs;
};

std::unique_ptr<VisualLine> LayOutVisually(const LaidOutLine& line, const std::vector<QString>& texts,
                                           const QFont& font, Qt::LayoutDirection direction, int width)
{
    auto visual = std::make_unique<VisualLine>();
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (std::size_t j = 0; j < line.pieces.size(); ++j) {
        const LaidOutPiece& piece = line.pieces[j];
        // An address or a path runs in its own direction, as one whole,
        // whatever the sentence around it.
        const QString shown = piece.link >= 0 ? ToQString(Embedded(piece.text)) : texts[j];
        const auto start = static_cast<int>(text.size());
        text += shown;
        // The piece's own text, without the embedding's controls around it.
        const int controls = piece.link >= 0 ? 1 : 0;
        visual->pieces.push_back({start + controls, static_cast<int>(shown.size()) - 2 * controls});
        QTextCharFormat format;
        if (piece.style.bold) format.setFontWeight(QFont::Bold);
        if (piece.style.italic) format.setFontItalic(true);
        // Underlines are drawn with the runs (paintEvent): a glyph run's own
        // lies below the line it belongs to.
        formats.append({start, static_cast<int>(shown.size()), format});
    }
    visual->text.setText(text);
    visual->text.setFont(font);
    visual->text.setFormats(formats);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    visual->text.setTextOption(option);
    visual->text.beginLayout();
    QTextLine laidOut = visual->text.createLine();
    if (laidOut.isValid()) {
        laidOut.setLineWidth(width);
        laidOut.setPosition(QPointF(0, 0));
    }
    visual->text.endLayout();
    visual->runs.reserve(visual->pieces.size());
    for (const PieceRange& piece : visual->pieces)
        visual->runs.push_back(visual->text.glyphRuns(piece.start, piece.length));
    return visual;
}

}  // namespace

struct LinkLabel::Layout {
    LinkLayout lines;
    std::vector<std::vector<QString>> texts;  // per line and piece, ready to draw
    // Lines in visual order (in a label laid out right to left, or holding
    // right-to-left text); null where the pieces are drawn one by one where
    // `lines` has them.
    std::vector<std::unique_ptr<VisualLine>> visual;
    // Which lines take the visual order, and the width they are laid out
    // to: known before `visual` and `links` are made.
    std::vector<bool> inVisualOrder;
    int width = 0;
    // Where the pieces of links are drawn, line by line (before scrolling).
    struct PlacedLink {
        std::size_t line = 0;
        int link = -1;
        double left = 0;
        double right = 0;
    };
    std::vector<PlacedLink> links;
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

void LinkLabel::SetCaption(std::string markup)
{
    caption_ = std::move(markup);
    document_->SetMarkup(caption_);
    if (IsValidUtf8(caption_))
        displayDocument_.reset();
    else
        displayDocument_ = std::make_unique<LinkMarkupDocument>(DisplayUtf8(caption_));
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
    const std::vector<QRect> rects = LinkRects(linkNumber);
    if (rects.empty()) return std::nullopt;
    return rects.front();
}

std::vector<QRect> LinkLabel::LinkRects(int linkNumber) const
{
    // Whole pixels around each piece.
    std::vector<QRect> rects;
    if (linkNumber < 0) return rects;
    const int lineHeight = layout_->lines.lineHeight;
    for (const Layout::PlacedLink& placed : layout_->links) {
        if (placed.link != linkNumber) continue;
        const int left = static_cast<int>(std::floor(placed.left));
        const int right = static_cast<int>(std::ceil(placed.right));
        rects.emplace_back(left, static_cast<int>(placed.line) * lineHeight - ScrollOffset(), right - left, lineHeight);
    }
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
    return LinkColourOn(BackgroundBehind(BackgroundSource()));
}

QColor LinkLabel::PressedLinkColour() const
{
    return PressedLinkColourOn(BackgroundBehind(BackgroundSource()));
}

const QWidget* LinkLabel::BackgroundSource() const
{
    return parentWidget() ? parentWidget() : this;
}

QColor LinkLabel::LinkColourOn(const QColor& behind) const
{
    return ReadableOn(palette().color(QPalette::Active, QPalette::Link), behind, TextContrast);
}

QColor LinkLabel::PressedLinkColourOn(const QColor& behind)
{
    return ReadableOn(PressedRed, behind, TextContrast);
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
    // Where a laid-out line's links are drawn: as laid out, or where Qt
    // places them in the line's visual order.
    auto placeLinks = [](Layout& layout, std::size_t i, std::unique_ptr<VisualLine> visualLine) {
        const LaidOutLine& line = layout.lines.lines[i];
        layout.visual.push_back(std::move(visualLine));
        const VisualLine* visual = layout.visual.back().get();
        for (std::size_t j = 0; j < line.pieces.size(); ++j) {
            const LaidOutPiece& piece = line.pieces[j];
            if (piece.link < 0) continue;
            if (!visual) {
                layout.links.push_back({i, piece.link, piece.x, piece.x + piece.width});
                continue;
            }
            // A piece may show in several runs (a link in the other direction
            // broken by a wrap).
            for (const QGlyphRun& run : visual->runs[j]) {
                const QRectF box = run.boundingRect();
                if (box.width() <= 0) continue;
                // Runs that touch (Qt splits a run where the script changes)
                // are one box.
                Layout::PlacedLink* last = layout.links.empty() ? nullptr : &layout.links.back();
                if (last && last->link == piece.link && last->line == i &&
                    (std::abs(last->right - box.left()) < 0.5 || std::abs(box.right() - last->left) < 0.5)) {
                    last->left = std::min(last->left, box.left());
                    last->right = std::max(last->right, box.right());
                } else {
                    layout.links.push_back({i, piece.link, box.left(), box.right()});
                }
            }
        }
    };
    auto layOut = [&](int width) {
        auto layout = std::make_unique<Layout>();
        layout->width = width;
        layout->lines = LayOutElements(Display().Elements(), width, measure, lineHeight, lines);
        layout->texts.reserve(layout->lines.lines.size());
        layout->inVisualOrder.reserve(layout->lines.lines.size());
        // Lines as high as the fonts of what they show (a CJK name in the
        // welcome text takes a taller fallback font), all alike.
        qreal ascent = QFontMetricsF(font()).ascent();
        qreal descent = QFontMetricsF(font()).descent();
        qreal inkAscent = ascent;
        for (std::size_t i = 0; i < layout->lines.lines.size(); ++i) {
            const LaidOutLine& line = layout->lines.lines[i];
            auto& texts = layout->texts.emplace_back();
            texts.reserve(line.pieces.size());
            bool rightToLeft = isRightToLeft();
            for (const LaidOutPiece& piece : line.pieces) {
                texts.push_back(ToQString(piece.text));
                // The window's font covers ASCII; other text may take a
                // fallback font, or marks above its ascent.
                if (AsciiRunLength(piece.text) == piece.text.size()) continue;
                rightToLeft = rightToLeft || HoldsRightToLeft(piece.text);
                const TextExtent extent = ExtentOf(texts.back(), StyledFont(font(), piece.style));
                ascent = std::max(ascent, extent.LineAscent);
                descent = std::max(descent, extent.LineDescent);
                inkAscent = std::max(inkAscent, extent.Ascent);
            }
            layout->inVisualOrder.push_back(rightToLeft);
        }
        // Taller only where the fonts the text takes reach past the window's
        // font; marks that reach above a font's ascent (the hamza, say) move
        // the baseline down, not every line apart.
        const QFontMetricsF exact(font());
        const int reachAbove = static_cast<int>(std::ceil(ascent));
        const int reachBelow = static_cast<int>(std::ceil(descent));
        const bool taller = reachAbove > static_cast<int>(std::ceil(exact.ascent())) ||
                            reachBelow > static_cast<int>(std::ceil(exact.descent()));
        ascent_ = std::max(taller ? reachAbove : fontMetrics.ascent(), static_cast<int>(std::ceil(inkAscent)));
        layout->lines.lineHeight =
            taller ? std::max(lineHeight, static_cast<int>(std::ceil(ascent + descent))) : lineHeight;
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
    // Visual orders and link places only for the layout kept: a text that
    // scrolls was laid out at the full width first.
    Layout& kept = *layout_;
    for (std::size_t i = 0; i < kept.lines.lines.size(); ++i)
        placeLinks(kept, i,
                   kept.inVisualOrder[i]
                       ? LayOutVisually(kept.lines.lines[i], kept.texts[i], font(), layoutDirection(), kept.width)
                       : nullptr);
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
    const int lineHeight = std::max(1, layout_->lines.lineHeight);
    if (!autoHeight_ && !IsScrolling() && point.y() / lineHeight >= std::max(1, WholeLines()))
        return -1;  // a line not shown whole
    const auto line = static_cast<std::size_t>((point.y() + ScrollOffset()) / lineHeight);
    for (const Layout::PlacedLink& placed : layout_->links)
        if (placed.line == line && point.x() >= placed.left && point.x() < placed.right) return placed.link;
    return -1;
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* backgroundSource = BackgroundSource();
    const QColor background = backgroundSource->palette().color(backgroundSource->backgroundRole());
    painter.fillRect(rect(), background);

    const QColor textColor = palette().color(foregroundRole());
    // The colours' background is looked up once; the pressed colour, a
    // search, only while a link is pressed.
    const QColor behind = BackgroundBehind(backgroundSource);
    const QColor linkColour = LinkColourOn(behind);
    const QColor pressedColour = pressedLink_ >= 0 ? PressedLinkColourOn(behind) : linkColour;
    const int lineHeight = std::max(1, layout_->lines.lineHeight);
    const auto& lines = layout_->lines.lines;
    // Whole lines only: a line that would show cut through its letters is
    // left out (a label one line high shows its line whatever its height).
    const int shownLines = autoHeight_ ? static_cast<int>(lines.size()) : std::max(1, WholeLines());
    const std::size_t first = static_cast<std::size_t>(FirstShownLine());
    for (std::size_t i = first; i < lines.size() && static_cast<int>(i - first) < shownLines; ++i) {
        const int top = static_cast<int>(i - first) * lineHeight;
        if (top >= height()) break;
        const VisualLine* visual = layout_->visual[i].get();
        const double baseline = top + ascent_;
        for (std::size_t j = 0; j < lines[i].pieces.size(); ++j) {
            const LaidOutPiece& piece = lines[i].pieces[j];
            painter.setPen(piece.link < 0 ? textColor : piece.link == pressedLink_ ? pressedColour : linkColour);
            if (visual) {
                // Each piece's runs where Qt placed them, in the piece's colour.
                const QTextLine line = visual->text.lineAt(0);
                const QPointF origin(0, baseline - line.ascent());
                const bool underlined = piece.style.underline || piece.link >= 0;
                for (const QGlyphRun& run : visual->runs[j]) {
                    painter.drawGlyphRun(origin, run);
                    if (!underlined) continue;
                    const QFontMetricsF metrics(StyledFont(font(), piece.style));
                    const double y = baseline + metrics.underlinePos();
                    const QRectF box = run.boundingRect();
                    painter.fillRect(QRectF(box.left(), y, box.width(), std::max(1.0, metrics.lineWidth())),
                                     painter.pen().color());
                }
                continue;
            }
            TextStyle style = piece.style;
            if (piece.link >= 0) style.underline = true;
            painter.setFont(StyledFont(font(), style));
            painter.drawText(QPointF(piece.x, baseline), layout_->texts[i][j]);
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
            // At the line's end: on the left in a label laid out right to left.
            const bool rightToLeft = isRightToLeft();
            const double x =
                rightToLeft ? std::max(0.0, width() - line.width - room) : std::min(line.width, width() - room);
            const QRectF cover =
                rightToLeft ? QRectF(0, top, x + room, lineHeight) : QRectF(x, top, width() - x, lineHeight);
            painter.fillRect(cover, background);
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
