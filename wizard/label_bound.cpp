/*
 * Turns a label's pixel size and line height into a DisplayBound, measuring the parent panel
 * instead when the label grows. A limit that would not hold for the label's alignment or wrapping
 * is left at its default.
 */
#include "label_bound.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

DisplayBound LabelDisplayBound(const QLabel& label, bool growsWithText)
{
    QSize area = label.size();
    if (growsWithText && label.parentWidget()) area = label.parentWidget()->size();
    const auto width = static_cast<std::size_t>(std::max(1, area.width()));
    const int lineSpacing = std::max(1, QFontMetrics(label.font()).lineSpacing());
    // A height of 50 with a line spacing of 13 gives 3 + 1 = 4 lines.
    const auto lines = static_cast<std::size_t>(std::max(0, area.height()) / lineSpacing + 1);
    const bool showsFirstLines =
        growsWithText || (label.alignment() & Qt::AlignVertical_Mask) == Qt::AlignTop;

    DisplayBound bound;
    if (label.wordWrap()) {
        if (!showsFirstLines) return bound;
        bound.Lines = lines;
        bound.CharactersPerLine = lines * width;  // one long line may fill them all
        return bound;
    }
    bound.CharactersPerLine = width;
    if (showsFirstLines) bound.Lines = lines;
    return bound;
}
