#pragma once
// A plain-text label of the window that knows whether it grows with its text
// (captions placed without a size) or keeps the size it was given.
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

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (KeepsRightEdge && event->oldSize().isValid())
            move(x() + event->oldSize().width() - event->size().width(), y());
        QLabel::resizeEvent(event);
    }
};

}  // namespace quilvern
