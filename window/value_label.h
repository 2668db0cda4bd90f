#pragma once
// A value row of the information area (and the message line): a
// fixed-size label that shows as many whole lines of its value as fit (at
// the top, or at the bottom when so aligned), ending in "…" when some is
// cut, with the whole value as its tooltip (plain text). text() stays the whole value,
// and nothing is drawn outside the label, so a long value never covers
// another control.
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

class QScrollBar;

#include <vector>

namespace quilvern {

class ValueLabel : public QLabel {
public:
    explicit ValueLabel(QWidget* parent = nullptr);

    // The wizard's own words (the message line), which take the window's
    // direction whatever names they hold; a value runs each paragraph in the
    // direction of its first letter that has one, the window's where none
    // has.
    bool OwnWords = false;

    // The row the value stands in. Its first line sits on the row's
    // baseline (that of the caption beside it, in the window's font); where
    // the fonts the text needs (a fallback for CJK, say) are taller, the
    // label reaches above and below the row instead of cutting the glyphs.
    void SetRow(const QRect& row);
    QRect Row() const { return row_.isNull() ? geometry() : row_; }
    // Where the first line drawn starts, from the row's top (lower than 0
    // in a label aligned to the bottom that shows fewer lines than it holds).
    int FirstLineTop();
    // The first line's baseline, from the label's top.
    int Baseline() const { return above_ + QFontMetrics(font()).ascent(); }

    // Rows are drawn only where they end within this height from the top
    // (a control that covers the rest would leave half a row showing).
    void SetTextHeight(int height);

    // A value that may run long (the change notes): every line it is given
    // shows, beside a scroll bar where they are more than the label holds;
    // then the label is a Tab stop with a focus ring, and the arrow, page,
    // Home and End keys and the wheel scroll it. Only its first
    // ScrollableCharacters are laid out: a value that goes on ends there in
    // "…", with its start as the tooltip.
    void SetScrollable(bool scrollable);
    bool Scrollable() const { return scrollable_; }
    static constexpr qsizetype ScrollableCharacters = 65536;
    static constexpr qsizetype ScrollableLines = 4096;
    bool IsScrolling();
    // The first line in view, and the lines laid out in all.
    int FirstShownLine() const { return firstLine_; }
    int LaidOutLines();
    void ScrollToLine(int line);

    // The lines drawn (word-wrapped labels may show several; scrolled, those
    // in view), and how far
    // apart: as far as the fonts of the value need (Chinese and Japanese
    // lines are higher than the built-in font's).
    QStringList ShownLines();
    int LineSpacing();
    // Whether some of the value does not show.
    bool IsCut();
    // Per line shown: whether it runs right to left (its paragraph's
    // direction).
    std::vector<bool> ShownDirections();

    // Lays the text out again when it, the font or the size has changed:
    // the tooltip and whether the label takes the mouse follow. The queries
    // above do it first; a caller that only wants the tooltip right now
    // calls this.
    void UpdateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whole lines the label holds at the present pitch.
    int WholeLines() const;
    // The scroll bar and the focus policy after a layout.
    void FitScrollBar();

    // The rows that fit with this distance between baselines.
    void LayOut(const QString& value, int pitch);

    QString laidOutText_;
    QSize laidOutSize_;
    QFont laidOutFont_;
    bool laidOutWrap_ = false;
    int textHeight_ = -1;
    QRect row_;
    int above_ = 0;  // how far the label reaches above its row
    int pitch_ = 0;  // between baselines
    bool placing_ = false;
    QStringList lines_;
    // Per line of lines_: whether it holds right-to-left text, and whether
    // its paragraph runs in that direction.
    struct LineDirections {
        bool holdsRightToLeft = false;
        bool runsRightToLeft = false;
    };
    std::vector<LineDirections> directions_;
    bool cut_ = false;
    bool scrollable_ = false;
    bool narrowed_ = false;  // laid out beside the scroll bar
    int firstLine_ = 0;
    QScrollBar* scrollBar_ = nullptr;
};

}  // namespace quilvern
