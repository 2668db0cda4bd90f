/*
 * Turns a label's size in pixels into an upper bound on the text worth preparing for it.
 */
#include "window/label_bound.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace quilvern {

DisplayBound LabelDisplayBound(const QLabel& label, bool growsWithText)
{
    QSize area = label.size();
    if (growsWithText && label.parentWidget()) area = label.parentWidget()->size();
    const auto width = static_cast<std::size_t>(std::max(1, area.width()));
    const int lineSpacing = std::max(1, QFontMetrics(label.font()).lineSpacing());
    // Height 50 at spacing 20 gives 2 + 1 = 3 lines; with wrapping and width 200, one line may
    // then hold 600 characters.
    const auto lines = static_cast<std::size_t>(std::max(0, area.height()) / lineSpacing + 1);

    DisplayBound bound;
    bound.Lines = lines;
    // One long line may fill every wrapped line.
    bound.CharactersPerLine = label.wordWrap() ? lines * width : width;
    return bound;
}

}  // namespace quilvern
