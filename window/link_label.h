#pragma once
// The rich link label: markup with <b>, <i>, <u>, <link>, <br>, <p> and
// numbered <dynamic> place holders, wrapped at spaces, links clickable.
// The markup reading, line layout and link places live in richtext/
// (link_markup, link_layout); the layout in the label's fonts, painting,
// link colours and keys in link_label_*; this widget keeps the state and
// turns mouse and key events into link clicks. Tab reaches each link in
// turn; Enter or Space opens the focused one.
#include "window/accessible_links.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScrollBar;

namespace quilvern {

class LinkMarkupDocument;
struct LabelLayout;

class LinkLabel : public QWidget, public AccessibleLinks {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    ~LinkLabel() override;

    // Replaces the markup; place holders are numbered again from 0. The
    // markup is kept as given (moved in: it may be megabytes).
    void SetMarkup(std::string markup);
    const std::string& Markup() const { return markup_; }

    // Shows markup in place of the place holder with that number and repaints
    // at once. Raises std::runtime_error("TJvCustomLinkLabel.UpdateDynamicTag:
    // Tag not found") for a number the text does not hold.
    void FillPlaceholder(int number, const std::string& markup);

    // Takes the height of its text after each layout (the web site row), up to
    // `maxLines` lines when that is above 0: a value row grows no further
    // over the rows below; what is cut shows as the tooltip (whole, or its
    // first 4 KiB, a screenful, with "…").
    void SetAutoHeight(bool autoHeight, int maxLines = 0);

    // A fixed-height label that scrolls: a text taller than the label shows
    // a scroll bar instead of being cut off, so every line and link stays
    // reachable (the wheel, Tab to a link, the arrow and page keys). Only the
    // first ScrollableLines lines are laid out, so a huge text stays cheap.
    void SetScrollable(bool scrollable);
    static constexpr int ScrollableLines = 150;
    bool IsScrolling() const;
    // The first line shown (0 unless scrolled).
    int FirstShownLine() const;
    void ScrollToLine(int line);
    // Height of each line: that of the fonts the shown text is drawn in,
    // fallbacks (CJK, say) included.
    int LineHeight() const;
    // What links are drawn in: the palette's link colour, moved where the
    // theme leaves it too faint against the background; pressed links red.
    QColor LinkColour() const;
    QColor PressedLinkColour() const;

    // Raised on release of any mouse button over link text, or on Enter or
    // Space on a focused link, with the link's number (counted from 0) and
    // its exact text.
    std::function<void(int linkNumber, const std::string& linkText)> OnLinkClick;

    // The links as shown: how many, each one's text (for display), where it
    // is drawn, which has the keyboard focus (-1: none), and opening one.
    int LinkCount() const override;
    std::string LinkDisplayText(int linkNumber) const override;
    std::vector<QRect> LinkRects(int linkNumber) const override;
    int FocusedLink() const override { return hasFocus() ? focusedLink_ : -1; }
    void ActivateLink(int linkNumber) override;
    // Height the laid-out text takes: only the lines the label can show are
    // laid out, and one more when the text goes on past them.
    int TextHeight() const;

    // What is laid out (see TextHeight), line by line joined with "\n" (for
    // tests and checks): a text that fits, whole.
    std::string ShownText() const;
    // The text as a reader hears it, whole: wrapped lines run on, <br> is one
    // line break and <p> two. Links past the lines laid out have no place.
    std::string PlainText() const override;
    // Where link number n is drawn (its first piece), in widget coordinates
    // (scrolled: where it is drawn now, which may be outside the label).
    std::optional<QRect> LinkRect(int linkNumber) const;
    // True while a pressed link is drawn in its pressed colour.
    bool IsLinkPressed() const { return pressedLink_ >= 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Relayout();
    // Only the lines that show are laid out, and one more to tell whether
    // the text goes on: a 16 MiB text costs no more than a short one.
    std::size_t LinesToLayOut() const;
    // Too tall for the label: narrower, beside a scroll bar.
    void FitScrollBar();
    // Takes the text's height, up to maxLines_ lines (the rest as the tooltip).
    void FitHeight();
    // Only a label with links shown, or with lines to scroll to, takes the
    // keyboard focus.
    void UpdateFocusPolicy();
    // PlainText, cut after maxBytes bytes with an ellipsis.
    std::string PlainTextStart(std::size_t maxBytes) const;
    int LinkAt(const QPoint& point) const;
    // Links with a piece inside the label, in order: the ones Tab reaches.
    std::vector<int> ReachableLinks() const;
    void FocusLink(int linkNumber);
    // The layout's offset from the top while scrolled.
    int ScrollOffset() const;
    // Lines that show whole.
    int WholeLines() const;
    // The widget whose background the label is drawn on.
    const QWidget* BackgroundSource() const;

    std::string markup_;
    // The text as given, for link texts, and as converted for display, for
    // what is laid out; the conversion keeps every ASCII byte, so both read
    // into the same elements and link numbers. Text that is UTF-8 already
    // reads the same for display, and has no second copy.
    const LinkMarkupDocument& Display() const;
    std::unique_ptr<LinkMarkupDocument> document_;
    std::unique_ptr<LinkMarkupDocument> displayDocument_;
    std::unique_ptr<LabelLayout> layout_;
    bool autoHeight_ = false;
    int maxLines_ = 0;
    bool scrollable_ = false;
    QScrollBar* scrollBar_ = nullptr;
    int pressedLink_ = -1;
    int focusedLink_ = -1;
};

}  // namespace quilvern
