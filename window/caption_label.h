#pragma once
// A plain-text label of the window that knows whether it grows with its text
// (captions placed without a size) or keeps the size it was given. One that
// grows stops at MaxWidth: it is then one line (line breaks show as
// spaces), ending in "…" where it is cut, with the whole text as its
// tooltip; text() and the accessible name stay the whole text.
#include <QLabel>

namespace quilvern {

class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool GrowsWithText = false;
    int MaxWidth = 0;  // 0: no limit

    // Takes the size of its text, up to MaxWidth; call after the text or
    // the font changed.
    void FitText();
    // Whether the text ends in "…" because it is wider than the label.
    bool IsCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int TextWidth() const;
};

}  // namespace quilvern
