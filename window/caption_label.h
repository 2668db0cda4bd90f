#pragma once
// A plain-text label of the window that knows whether it grows with its text
// (captions placed without a size) or keeps the size it was given.
#include <QLabel>

namespace quilvern {

class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool GrowsWithText = false;
};

}  // namespace quilvern
