#pragma once
// A plain-text label of the window that knows whether it grows with its text
// (captions placed without a size) or keeps the size it was given. One that
// grows stops at MaxWidth: it is then one line (line breaks show as
// spaces), ending in "…" where it is cut, with the whole text as its
// tooltip; text() and the accessible name stay the whole text.
#include <QLabel>
#include <QResizeEvent>

namespace quilvern {

class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool GrowsWithText = false;
    // In a window laid out right to left a caption that grows keeps its
    // right edge where it was placed, and grows to the left.
    bool KeepsRightEdge = false;
    int MaxWidth = 0;  // 0: no limit

    // Takes the size of its text, up to MaxWidth; call after the text or
    // the font changed.
    void FitText();
    // Whether the text ends in "…" because it is wider than the label.
    bool IsCut() const;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (KeepsRightEdge && event->oldSize().isValid())
            move(x() + event->oldSize().width() - event->size().width(), y());
        QLabel::resizeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override;

private:
    int TextWidth() const;
};

}  // namespace quilvern
