#pragma once
// The download's progress bar. Styles draw its percentage in one colour
// per part of the bar, and not always on the part it stands on (Fusion in a
// window laid out right to left puts the highlighted text's colour on the
// empty trough: white on white); the adwaita-qt styles draw it beside the
// bar in a faint colour. This bar lets the style draw the bar alone and
// draws the percentage itself, each column of it in a colour that reads
// against what is really drawn beneath it.
#include <QProgressBar>

namespace quilvern {

class ProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quilvern
