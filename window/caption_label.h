#pragma once
// A plain-text label of the window that knows whether it grows with its text
// (captions placed without a size) or keeps the size it was given. One that
// grows stops at MaxWidth: there it wraps onto at most MaxLines lines (line
// breaks show as spaces), and only what does not fit on those ends in "…",
// with the whole text as its tooltip; text() and the accessible name stay
// the whole text. Its lines run in the window's direction, whatever names
// they hold.
#include <QLabel>
#include <QResizeEvent>
#include <QStringList>

namespace quilvern {

class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool GrowsWithText = false;
    // In a window laid out right to left a caption that grows keeps its
    // right edge where it was placed, and grows to the left.
    bool KeepsRightEdge = false;
    int MaxWidth = 0;  // 0: no limit
    int MaxLines = 1;
    // Where the parent ends for it (0: no limit): lines that would reach
    // below move the label up.
    int BottomLimit = 0;

    // Takes the size of its text, up to MaxWidth and MaxLines; call after
    // the text or the font changed.
    void FitText();
    // Whether the text ends in "…" because it does not fit the label.
    bool IsCut() const;
    // The lines drawn, as they are drawn ("…" included).
    QStringList ShownLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (KeepsRightEdge && event->oldSize().isValid())
            move(x() + event->oldSize().width() - event->size().width(), y());
        QLabel::resizeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override;

private:
    struct Wrapped {
        QStringList lines;
        int pitch = 0;  // between the lines' tops
        bool cut = false;
    };
    // The text laid out within `width`.
    Wrapped WrapWithin(int width) const;
    int TextWidth() const;
    int placedTop_ = -1;
};

}  // namespace quilvern
